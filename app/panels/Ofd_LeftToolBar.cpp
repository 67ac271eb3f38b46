/*
 * Keeps the side panel's button strip and at most one open list panel side by side in one
 * horizontal layout. A button press goes to toolBarClicked, which closes whatever is open and,
 * unless that same panel was the open one, makes a new panel, wires its signals to this frame's
 * own, and announces it. Outside code then fills the new panel through the set… slots, which do
 * nothing while their panel is closed. The four panel pointers double as the open/closed state:
 * each one is non-null exactly while its panel is shown. The mouse handlers track a press on the
 * frame's right margin and resize the open panel while it is dragged.
 */
#include "Ofd_LeftToolBar.h"

#include "Ofd_AttachmentPanel.h"
#include "Ofd_BookMark.h"
#include "Ofd_Lable.h"
#include "OutlineModel.h"
#include "SignatureListModel.h"
#include "Ofd_ThumbnailPanel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

constexpr int kPanelMinimumWidth = 200;
constexpr int kPanelMaximumWidth = 600;
// The strip of the frame's own right of the open panel that the pointer drags it by.
constexpr int kEdgeWidth = 3;

}  // namespace

Ofd_LeftToolBar::Ofd_LeftToolBar(QWidget* parent) : QFrame(parent)
{
    setObjectName("leftToolBar");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMouseTracking(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setSpacing(0);
    // The right margin of kEdgeWidth pixels leaves a bare strip of this frame next to the panel.
    // That strip is the part region() treats as the drag edge.
    m_layout->setContentsMargins(0, 0, kEdgeWidth, 0);
    setStyleSheet("QFrame#leftToolBar{background-color: #D0D8D8;}");

    m_strip = new QWidget(this);
    m_strip->setObjectName("widget_toolBar");
    m_strip->setMaximumWidth(200);
    m_strip->setAttribute(Qt::WA_StyledBackground, true);
    m_strip->setStyleSheet("QWidget#widget_toolBar{background-color: white;}");
    m_strip->setMouseTracking(true);
    auto* buttons = new QVBoxLayout(m_strip);
    buttons->setSpacing(20);
    buttons->setContentsMargins(7, 20, 7, 7);

    // The group's name only keeps these buttons apart from the labels of other windows.
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // A single CJK character picked at random is used as the group name shared by all four
    // buttons.
    const QString group = QString(QChar(0x4e00 + static_cast<int>(random.bounded(0x5000))));
    m_labOutline = addButton(group, "labOutlineMark", "icon-outline.png", "icon-outline-hover.png", "大纲");
    m_labAttach = addButton(group, "labAttach", "attach_1_1.png", "attach_1_3.png", "附件");
    m_labSign = addButton(group, "labSign", "sign_1_1.png", "sign_1_3.png", "数字签名");
    m_labThumbnails = addButton(group, "labThumbnails", "thumbnails_1_1.png", "thumbnails_1_3.png", "缩略图");
    buttons->addStretch(1);
    m_layout->addWidget(m_strip);
}

Ofd_Lable* Ofd_LeftToolBar::addButton(const QString& groupName, const char* name, const QString& normal,
                                      const QString& hover, const QString& toolTip)
{
    auto* label = new Ofd_Lable(groupName, m_strip);
    label->setObjectName(name);
    label->setPixNomal(QPixmap(":/images/res/" + normal));
    label->setPixHover(QPixmap(":/images/res/" + hover));
    label->setPixmap(QPixmap(":/images/res/" + normal));
    label->setToolTip(toolTip);
    label->setCursor(Qt::PointingHandCursor);
    m_strip->layout()->addWidget(label);
    connect(label, qOverload<QString>(&Ofd_Lable::mousePressed), this, &Ofd_LeftToolBar::toolBarClicked);
    return label;
}

void Ofd_LeftToolBar::toolBarClicked(QString name)
{
    // The name is matched against the buttons' object names. Any other name is ignored, with no
    // panel closed.
    const bool thumbnails = name == m_labThumbnails->objectName();
    const bool outline = name == m_labOutline->objectName();
    const bool sign = name == m_labSign->objectName();
    const bool attach = name == m_labAttach->objectName();
    if (!thumbnails && !outline && !sign && !attach)
        return;
    // True when the pressed button's own panel is the open one. In that case the press only closes
    // it, so a second press on the same button toggles its panel off.
    const bool wasOpen =
        (thumbnails && m_thumbnails) || (outline && m_outline) || (sign && m_sealOutline) || (attach && m_attachments);
    closeOpenPanel();
    if (wasOpen)
        return;
    // Each new panel has its pointer set before showPanel emits signalToolBarClicked, so a
    // receiver that calls setOutlines or another set… slot at once finds the panel open.
    if (thumbnails) {
        m_thumbnails = new Ofd_ThumbnailPanel;
        connect(m_thumbnails, &Ofd_BookMark::wiggetClosed, this, &Ofd_LeftToolBar::thumbnailsClosed);
        connect(m_thumbnails, &Ofd_ThumbnailPanel::pageChosen, this, &Ofd_LeftToolBar::showPage);
        showPanel(m_thumbnails, "缩略图", name);
    } else if (outline) {
        m_outline = new Ofd_BookMark;
        connect(m_outline, &Ofd_BookMark::wiggetClosed, this, &Ofd_LeftToolBar::outlineClosed);
        showPanel(m_outline, "大纲", name);
    } else if (sign) {
        m_sealOutline = new Ofd_BookMark;
        connect(m_sealOutline, &Ofd_BookMark::wiggetClosed, this, &Ofd_LeftToolBar::sealOutlineClosed);
        showPanel(m_sealOutline, "数字签名", name);
    } else {
        m_attachments = new Ofd_AttachmentPanel;
        connect(m_attachments, &Ofd_BookMark::wiggetClosed, this, &Ofd_LeftToolBar::attachmentsClosed);
        showPanel(m_attachments, "附件", name);
    }
}

void Ofd_LeftToolBar::showPanel(Ofd_BookMark* panel, const QString& title, const QString& name)
{
    connect(panel, &Ofd_BookMark::jumpTo, this, &Ofd_LeftToolBar::jumpTo);
    connect(panel, &Ofd_BookMark::detailsRequested, this, &Ofd_LeftToolBar::signatureDetailsRequested);
    // Every panel opens as wide as the last one was, so that the page beside it stays put.
    panel->setFixedWidth(m_panelWidth);
    panel->SetTitle(title);
    m_layout->addWidget(panel);
    panel->show();  // at once: its contents may be there before the next event
    emit signalToolBarClicked(name);
}

void Ofd_LeftToolBar::closeOpenPanel()
{
    if (m_thumbnails)
        thumbnailsClosed();
    if (m_outline)
        outlineClosed();
    if (m_sealOutline)
        sealOutlineClosed();
    if (m_attachments)
        attachmentsClosed();
}

void Ofd_LeftToolBar::setOutlines(const ofdBase::OFDReader& document)
{
    if (m_outline)
        m_outline->SetModel(new OutlineModel(document), false, "此文档没有大纲");
}

void Ofd_LeftToolBar::setSignatures(const ofdBase::OFDReader& document,
                                    const std::vector<ofdSession::SignatureReport>& reports)
{
    if (m_sealOutline)
        m_sealOutline->SetModel(new SignatureListModel(document, reports), true, "此文档没有签章");
}

void Ofd_LeftToolBar::openSignaturePanel()
{
    if (m_sealOutline)
        return;
    // The button is checked by hand here because no press on it happened. Since m_sealOutline is
    // null at this point, toolBarClicked opens the panel rather than toggling it.
    m_labSign->setIsChecked(true);
    toolBarClicked(m_labSign->objectName());
}

void Ofd_LeftToolBar::leftToolbarSetThumbnails(std::shared_ptr<const ofdSession::DocumentSession> session)
{
    if (!m_thumbnails)
        return;
    m_thumbnails->SetDocument(std::move(session));
    // Applies the page remembered from setCurrentPage, which may have changed while the panel was
    // closed.
    m_thumbnails->SetCurrentPage(m_currentPage);
}

void Ofd_LeftToolBar::setCurrentPage(int page)
{
    // The page is stored even while thumbnails are closed, so a panel opened later can mark it.
    m_currentPage = page;
    if (m_thumbnails)
        m_thumbnails->SetCurrentPage(page);
}

void Ofd_LeftToolBar::leftToolbarSetAttachments(std::shared_ptr<ofdSession::DocumentSession> session)
{
    if (m_attachments)
        m_attachments->SetDocument(std::move(session));
}

namespace {

// Takes the panel out of the side panel and deletes it once the event that closed it (a
// press on its own close button, maybe) is over; its strip button is unchecked.
template <typename Panel>
void ClosePanel(Panel*& panel, Ofd_Lable* button)
{
    // The button is unchecked even when its panel is already closed.
    button->setIsChecked(false);
    if (!panel)
        return;
    panel->hide();
    // Removing the parent takes the panel out of the layout at once. The pointer is cleared right
    // away, so the panel counts as closed before its deferred deletion happens.
    panel->setParent(nullptr);
    panel->deleteLater();
    panel = nullptr;
}

}  // namespace

void Ofd_LeftToolBar::outlineClosed() { ClosePanel(m_outline, m_labOutline); }

void Ofd_LeftToolBar::sealOutlineClosed() { ClosePanel(m_sealOutline, m_labSign); }

void Ofd_LeftToolBar::attachmentsClosed() { ClosePanel(m_attachments, m_labAttach); }

void Ofd_LeftToolBar::thumbnailsClosed() { ClosePanel(m_thumbnails, m_labThumbnails); }

void Ofd_LeftToolBar::closeLeftToolBar() { closeOpenPanel(); }

QList<QFrame*> Ofd_LeftToolBar::openPanels() const
{
    QList<QFrame*> panels;
    for (QFrame* panel : {static_cast<QFrame*>(m_outline), static_cast<QFrame*>(m_sealOutline),
                          static_cast<QFrame*>(m_attachments), static_cast<QFrame*>(m_thumbnails)})
        if (panel)
            panels.append(panel);
    return panels;
}

void Ofd_LeftToolBar::region(const QPoint& globalPos)
{
    // Global x of the frame's last pixel column. When that is 500, pointer positions 498 to 500
    // (kEdgeWidth pixels) count as the edge.
    const int edge = mapToGlobal(QPoint(width() - 1, height() - 1)).x();
    if (globalPos.x() >= edge - (kEdgeWidth - 1) && globalPos.x() <= edge) {
        m_edgeMode = Resizing;
        setCursor(Qt::SizeHorCursor);
    } else {
        m_edgeMode = Normal;
        setCursor(Qt::ArrowCursor);
    }
}

void Ofd_LeftToolBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QFrame::mousePressEvent(event);
}

void Ofd_LeftToolBar::mouseMoveEvent(QMouseEvent* event)
{
    // With no panel open there is nothing to resize, and the cursor is not updated.
    const QList<QFrame*> panels = openPanels();
    if (panels.isEmpty())
        return;
    if (!m_pressed) {
        region(event->globalPos());
    } else if (m_edgeMode == Resizing) {
        for (QFrame* panel : panels) {
            // Width is measured from the panel's left edge to the pointer, clamped to the range
            // 200 to 600. With the panel's left at 100, a pointer at 350 gives 250, and a pointer
            // at 850 gives 600.
            m_panelWidth = qBound(kPanelMinimumWidth, event->globalPos().x() - panel->mapToGlobal(QPoint(0, 0)).x(),
                                  kPanelMaximumWidth);
            panel->setFixedWidth(m_panelWidth);
        }
    }
    QFrame::mouseMoveEvent(event);
}

void Ofd_LeftToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        // The edge mode is left as it is, so the next move without a button held sets it again
        // through region().
        if (m_edgeMode != Normal) {
            releaseMouse();
            setCursor(Qt::ArrowCursor);
        }
    }
    QFrame::mouseReleaseEvent(event);
}
