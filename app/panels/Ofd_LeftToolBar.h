#pragma once

#include "PanelTarget.h"
#include "SignatureReport.h"

#include <QFrame>
#include <QPoint>

#include <memory>
#include <vector>

class QHBoxLayout;
class Ofd_AttachmentPanel;
class Ofd_BookMark;
class Ofd_Lable;
class Ofd_ThumbnailPanel;
namespace ofdSession {
class DocumentSession;
}

// The side panel: a strip of four buttons (outline, attachments, signatures, thumbnails) and beside it
// at most one open list panel. Opening a panel closes the other; its contents are asked for
// afresh each time it opens. The open panel is widened by dragging the strip's right edge.
class Ofd_LeftToolBar : public QFrame {
    Q_OBJECT
public:
    explicit Ofd_LeftToolBar(QWidget* parent = nullptr);

    Ofd_Lable* thumbnailButton() const { return m_labThumbnails; }
    Ofd_Lable* outlineButton() const { return m_labOutline; }
    Ofd_Lable* attachButton() const { return m_labAttach; }
    Ofd_Lable* signButton() const { return m_labSign; }
    Ofd_BookMark* outlinePanel() const { return m_outline; }
    Ofd_BookMark* signaturePanel() const { return m_sealOutline; }
    Ofd_AttachmentPanel* attachmentPanel() const { return m_attachments; }
    Ofd_ThumbnailPanel* thumbnailPanel() const { return m_thumbnails; }
    // Updates the edge mode and the cursor for the pointer at `globalPos`.
    void region(const QPoint& globalPos);

signals:
    void signalToolBarClicked(QString name);
    void jumpTo(PanelTarget target);
    void signatureDetailsRequested(int signatureNumber);
    // A thumbnail was clicked: page `page`, counted from 1.
    void showPage(int page);

public slots:
    void toolBarClicked(QString name);
    // Fill the outline or the signature panel; nothing when that panel is not open.
    void setOutlines(const ofdBase::OFDReader& document);
    void setSignatures(const ofdBase::OFDReader& document, const std::vector<ofdSession::SignatureReport>& reports);
    // Opens the signature panel unless it is open (its contents are asked for as usual).
    void openSignaturePanel();
    // Fills the attachments panel with the document's attachments, when it is open.
    void leftToolbarSetAttachments(std::shared_ptr<ofdSession::DocumentSession> session);
    // Fills the thumbnails panel with the document's pages, when it is open.
    void leftToolbarSetThumbnails(std::shared_ptr<const ofdSession::DocumentSession> session);
    // Marks the current page (counted from 1) in the thumbnails panel, when it is open.
    void setCurrentPage(int page);
    void thumbnailsClosed();
    void outlineClosed();
    void sealOutlineClosed();
    void attachmentsClosed();
    void closeLeftToolBar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum EdgeMode { Normal = 8, Resizing = 3 };

    Ofd_Lable* addButton(const QString& groupName, const char* name, const QString& normal, const QString& hover,
                         const QString& toolTip);
    // Closes the open panel, whichever it is.
    void closeOpenPanel();
    void showPanel(Ofd_BookMark* panel, const QString& title, const QString& name);
    QList<QFrame*> openPanels() const;

    QHBoxLayout* m_layout;
    QWidget* m_strip;
    Ofd_Lable* m_labThumbnails;
    Ofd_Lable* m_labOutline;
    Ofd_Lable* m_labAttach;
    Ofd_Lable* m_labSign;
    Ofd_BookMark* m_outline = nullptr;
    Ofd_BookMark* m_sealOutline = nullptr;
    Ofd_AttachmentPanel* m_attachments = nullptr;
    Ofd_ThumbnailPanel* m_thumbnails = nullptr;
    int m_currentPage = 1;
    // Of whichever panel is open; set by dragging the edge.
    int m_panelWidth = 260;
    bool m_pressed = false;
    int m_edgeMode = Normal;
};
