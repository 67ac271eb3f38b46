#pragma once

#include "AttachmentFiles.h"
#include "Ofd_BookMark.h"

#include <memory>

class QLabel;
class QPushButton;
class QStandardItemModel;
namespace ofdSession {
class DocumentSession;
}

// The attachments panel: name, format, size and creation date of every attachment the
// document lists. A double click opens an attachment with the desktop's application for
// it (a read-only copy in the document's private folder); the context menu also saves it
// elsewhere and shows the e-invoice data an attachment holds.
class Ofd_AttachmentPanel : public Ofd_BookMark {
    Q_OBJECT
public:
    explicit Ofd_AttachmentPanel(QWidget* parent = nullptr);

    void SetDocument(std::shared_ptr<ofdSession::DocumentSession> session);
    // Says why there is nothing to list, or nothing when there is.
    QString Message() const;
    const QVector<AttachmentFiles::Entry>& Entries() const { return m_entries; }

public slots:
    void openAttachment(int row);
    void saveAttachment(int row);
    void showInvoice(int row);

signals:
    // An attachment was handed to the desktop (for tests: the path of its copy).
    void attachmentOpened(QString path);

private:
    void showContextMenu(const QPoint& point);
    int currentRow() const;

    std::shared_ptr<ofdSession::DocumentSession> m_session;
    QVector<AttachmentFiles::Entry> m_entries;
    QStandardItemModel* m_model;
    QLabel* m_message;
    QPushButton* m_invoiceButton;
};
