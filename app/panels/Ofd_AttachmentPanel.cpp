/*
 * Lists a document's attachments in the panel's tree view and acts on them. SetDocument rebuilds
 * m_entries from the session and mirrors them one row each into a four-column model, so a model
 * row number is also an index into m_entries. Every action takes such a row and checks it against
 * m_entries before use. Opening goes through a read-only copy in the session's private folder and
 * saving through an atomic write to a chosen file; rows holding e-invoice data also enable the
 * invoice dialog.
 */
#include "Ofd_AttachmentPanel.h"

#include "Ofd_FileDialogs.h"

#include "DocumentSession.h"
#include "Ofd_Global.h"
#include "Ofd_InvoiceInfo.h"
#include "Ofd_Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

Ofd_AttachmentPanel::Ofd_AttachmentPanel(QWidget* parent)
    : Ofd_BookMark(parent), m_model(new QStandardItemModel(0, 4, this))
{
    m_model->setHorizontalHeaderLabels({"名称", "格式", "大小", "创建日期"});
    QTreeView* view = treeView();
    view->setModel(m_model);
    view->setRootIsDecorated(false);
    // The base hides the header; the four columns need it.
    view->header()->show();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_message = new QLabel(this);
    m_message->setObjectName("labMessage");
    m_message->setWordWrap(true);
    m_message->setContentsMargins(10, 10, 10, 10);
    m_message->hide();
    m_invoiceButton = new QPushButton("发票信息", this);
    m_invoiceButton->setObjectName("btnInvoice");
    m_invoiceButton->setEnabled(false);
    // The base's constructor gives the panel a QVBoxLayout, so the label and button go below the
    // tree view.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(m_message);
    column->addWidget(m_invoiceButton);

    connect(view, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { openAttachment(index.row()); });
    connect(view, &QTreeView::customContextMenuRequested, this, &Ofd_AttachmentPanel::showContextMenu);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
        // QVector::value gives a default Entry for a row out of range; that entry has no invoice,
        // so the button stays disabled.
        m_invoiceButton->setEnabled(index.isValid() && m_entries.value(index.row()).invoice.has_value());
    });
    connect(m_invoiceButton, &QPushButton::clicked, this, [this] { showInvoice(currentRow()); });
}

void Ofd_AttachmentPanel::SetDocument(std::shared_ptr<ofdSession::DocumentSession> session)
{
    m_session = std::move(session);
    // Rows and entries are cleared first, so a null session leaves an empty list.
    m_model->removeRows(0, m_model->rowCount());
    m_entries.clear();
    if (m_session)
        m_entries = AttachmentFiles::Entries(*m_session->Document());
    for (const AttachmentFiles::Entry& entry : m_entries) {
        QList<QStandardItem*> row;
        for (const QString& text : {entry.name, entry.format, entry.size, entry.created}) {
            row.append(new QStandardItem(text));
            // The tooltip shows text that a narrow column cuts off.
            row.last()->setToolTip(text);
        }
        row[0]->setIcon(QIcon(entry.invoice ? ":/images/res/invoice.png" : ":/images/res/attachment.png"));
        m_model->appendRow(row);
    }
    for (int column = 0; column < m_model->columnCount(); ++column)
        treeView()->resizeColumnToContents(column);
    // Sizes the columns first, then widens the panel to fit them.
    widenToContents();
    const QString message = Message();
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QString Ofd_AttachmentPanel::Message() const
{
    if (!m_session)
        return "文档尚未打开";
    if (m_session->Document()->AttachmentListUnreadable())
        return m_entries.isEmpty() ? "附件列表无法读取，文档中的附件无法显示。" : "附件列表无法完整读取。";
    return m_entries.isEmpty() ? "本文档没有附件。" : QString();
}

// -1 when there is no current row, which showInvoice rejects.
int Ofd_AttachmentPanel::currentRow() const { return treeView()->currentIndex().row(); }

void Ofd_AttachmentPanel::showContextMenu(const QPoint& point)
{
    // A click below the last row gives an invalid index and row -1, so no menu opens.
    const int row = treeView()->indexAt(point).row();
    if (row < 0 || row >= m_entries.size())
        return;
    QMenu menu(this);
    connect(menu.addAction("打开"), &QAction::triggered, this, [this, row] { openAttachment(row); });
    connect(menu.addAction("另存为…"), &QAction::triggered, this, [this, row] { saveAttachment(row); });
    // The invoice action is offered only for rows with invoice data.
    if (m_entries[row].invoice)
        connect(menu.addAction("发票信息"), &QAction::triggered, this, [this, row] { showInvoice(row); });
    menu.exec(treeView()->viewport()->mapToGlobal(point));
}

void Ofd_AttachmentPanel::openAttachment(int row)
{
    if (!m_session || row < 0 || row >= m_entries.size())
        return;
    QString error;
    // Folder numbers start at 1, so row 0 is copied into attachments/1.
    const QString path = AttachmentFiles::ExtractReadOnly(m_entries[row], row + 1,
                                                          QString::fromStdString(m_session->PrivateFolder()), error);
    if (path.isEmpty()) {
        Ofd_Messages::Warning(this, "附件无法打开：" + m_entries[row].name + "\n" + error);
        return;
    }
    // The copy stays in the private folder whether or not an application opens it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Ofd_Messages::Warning(this, "没有可以打开此附件的应用程序：" + m_entries[row].name);
    // Emitted once the copy exists, even when the desktop found no application.
    emit attachmentOpened(path);
}

void Ofd_AttachmentPanel::saveAttachment(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    const AttachmentFiles::Entry& entry = m_entries[row];
    // The stored file's own name is the fallback when the attachment's name is unusable.
    const QString suggested = Ofd_Global::GetLastOpenFileDir() + "/"
                            + AttachmentFiles::CopyName(entry, QFileInfo(entry.file).fileName());
    const QString target = Ofd_FileDialogs::SaveFile(this, "另存为", suggested);
    // An empty target from the dialog ends without saving. Saving needs no session, since the
    // entry holds the file path.
    if (target.isEmpty())
        return;
    QString error;
    if (!AttachmentFiles::SaveCopy(entry, target, error))
        Ofd_Messages::Critical(this, "错误", "附件保存失败：" + target + "\n" + error);
}

void Ofd_AttachmentPanel::showInvoice(int row)
{
    // Rejects out-of-range rows, including currentRow's -1, and rows without invoice data. The
    // dialog is parented to the panel and shown without blocking.
    if (row < 0 || row >= m_entries.size() || !m_entries[row].invoice)
        return;
    (new Ofd_InvoiceInfo(*m_entries[row].invoice, this))->show();
}
