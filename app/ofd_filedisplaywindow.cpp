/*
 * Shows one OFD document as a toolbar over a side panel and a scroll area with one label per page.
 * Page images come from an Ofd_Document. request() folds each need into one pending request by
 * rank, and startUpdatePages submits it when the document is idle, retrying on a timer otherwise.
 * Open, Rotate and Zoom raise m_generation, and any size or image result carrying an older
 * generation is dropped. A scroll position set by code is held in m_scrollTarget and taken again
 * as the layout grows, until the user scrolls. The window also saves, starts stamping and lists
 * signatures on a separate job.
 */
#include "ofd_filedisplaywindow.h"

#include "DocumentSession.h"
#include "Logger.h"
#include "Ofd_Global.h"
#include "Ofd_LeftToolBar.h"
#include "Ofd_Messages.h"
#include "Ofd_PictureLable.h"
#include "Ofd_PinInputFrame.h"
#include "Ofd_SealPreviewFrame.h"
#include "Ofd_SignThread.h"
#include "Ofd_StampCursor.h"
#include "Ofd_StampPagesFrame.h"
#include "Ofd_ToolBarSelf.h"
#include "PageGeometry.h"
#include "StampWorkflow.h"
#include "Units.h"
#include "ViewRules.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

using ofdPublic::Logger;

// How strongly a request of each type outranks another waiting one.
int Rank(Ofd_Document::RequstType type)
{
    // A new request replaces the pending one when its rank is equal or higher. For example, a
    // pending Zoom (3) stays when PageChanged (1) arrives, but a later Rotate (3) takes its place.
    // None and any other type rank 0, so every request replaces it.
    switch (type) {
    case Ofd_Document::Open:
        return 4;
    case Ofd_Document::Rotate:
    case Ofd_Document::Zoom:
        return 3;
    case Ofd_Document::Refresh:
        return 2;
    case Ofd_Document::PageChanged:
        return 1;
    default:
        return 0;
    }
}

// Adding 0.001 before truncating keeps a ratio such as 1.1f, stored as 1.0999999, at 110 rather
// than 109.
int Percent(float ratio) { return static_cast<int>(ratio * 100.0f + 0.001f); }

}  // namespace

void Ofd_ScrollArea::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One zoom step per notch; touchpads send smaller deltas that add up.
        m_zoomDelta += event->angleDelta().y();
        // Three touchpad deltas of 40 add up to 120 and emit one step. A delta of 240 emits two
        // steps. A remainder, such as 30 out of 150, carries over to the next event.
        while (std::abs(m_zoomDelta) >= 120) {
            emit zoomWheel(m_zoomDelta > 0 ? 1 : -1);
            m_zoomDelta -= m_zoomDelta > 0 ? 120 : -120;
        }
        // The event is accepted so that the scroll area does not also scroll on a Ctrl+wheel.
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
    // Sent after the scroll has been applied; the window connects it to updatePageNum so the
    // current page follows the wheel.
    emit mouseWheel();
}

ofd_filedisplaywindow::ofd_filedisplaywindow(const QString& path, QWidget* parent) : QWidget(parent)
{
    setObjectName("ofd_filedisplaywindow");
    // The order matters: connectToolBar uses the widgets buildLayout makes, and loadDocument
    // closes the side panel made there.
    buildLayout();
    connectToolBar();
    addShortcuts();
    loadDocument(path);
}

ofd_filedisplaywindow::~ofd_filedisplaywindow()
{
    // Hiding the children while this window is being destroyed moves the focus out of the
    // zoom box, which may then report a zoom; nothing may reach this window any more.
    m_toolBar->disconnect(this);
    m_scrollArea->disconnect(this);
    m_scrollArea->verticalScrollBar()->disconnect(this);
    // Raises the signature job number so a list still being made is ignored, and releases this
    // window's share of the progress dialog.
    dropSignatureList();
    deletePageLabels();
    // The document is handed to Ofd_Document::Retire, not deleted here; main() calls
    // Ofd_Document::WaitForRetired once every window is gone.
    Ofd_Document::Retire(m_document);
}

void ofd_filedisplaywindow::buildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolBar = new Ofd_ToolBarSelf(this);
    column->addWidget(m_toolBar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    m_leftToolBar = new Ofd_LeftToolBar(this);
    // The side panel gets stretch 1 against the scroll area's 40, so nearly all extra width goes
    // to the pages.
    row->addWidget(m_leftToolBar, 1);
    connect(m_leftToolBar, &Ofd_LeftToolBar::signalToolBarClicked, this, &ofd_filedisplaywindow::leftToolbarPreesed);
    connect(m_leftToolBar, &Ofd_LeftToolBar::jumpToPage, this, &ofd_filedisplaywindow::gotoPageByPageId);

    m_scrollArea = new Ofd_ScrollArea(this);
    m_scrollArea->setObjectName("scrollArea");
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setAlignment(Qt::AlignCenter);
    m_scrollArea->setStyleSheet("QScrollArea{                              background-color: rgb(235, 235, 235);"
                                "                              border:1px solid #D0D8D8 ;                          }");
    m_pagesWidget = new QWidget;
    m_pagesWidget->setObjectName("scrollAreaWidgetContents");
    m_pagesWidget->setStyleSheet("QWidget#scrollAreaWidgetContents{                          background-color: "
                                 "rgb(235, 235, 235);                      }");
    auto* centring = new QHBoxLayout(m_pagesWidget);
    centring->setContentsMargins(0, 0, 0, 0);
    m_pagesLayout = new QVBoxLayout;
    m_pagesLayout->setSpacing(kPageSpacing);
    m_pagesLayout->setContentsMargins(0, 0, 0, 0);
    // The stretches on both sides keep the column of pages centred when it is narrower than the
    // view.
    centring->addStretch(1);
    centring->addLayout(m_pagesLayout);
    centring->addStretch(1);
    m_scrollArea->setWidget(m_pagesWidget);
    row->addWidget(m_scrollArea, 40);

    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ofd_filedisplaywindow::scrollBarValueChanged);
    // As labels are laid out the range grows, and the held scroll target is applied again each
    // time.
    connect(bar, &QScrollBar::rangeChanged, this, &ofd_filedisplaywindow::applyScrollTarget);
    // Wheel, keys, arrows and dragging: the user scrolls from here on.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_scrollTarget = -1; });
    connect(m_scrollArea, &Ofd_ScrollArea::mouseWheel, this, &ofd_filedisplaywindow::updatePageNum);
    connect(m_scrollArea, &Ofd_ScrollArea::zoomWheel, this, [this](int direction) {
        // Goes through the toolbar's own zoom actions, so a wheel step behaves like the buttons.
        direction > 0 ? m_toolBar->on_actZoomIn_Triggered() : m_toolBar->on_actZoomOut_Triggered();
    });
}

void ofd_filedisplaywindow::connectToolBar()
{
    Ofd_ToolBarSelf* bar = m_toolBar;
    connect(bar, &Ofd_ToolBarSelf::actOpenTriggered, this, &ofd_filedisplaywindow::openFile);
    connect(bar, &Ofd_ToolBarSelf::actFitPageTriggered, this, &ofd_filedisplaywindow::fitPage);
    connect(bar, &Ofd_ToolBarSelf::actFitWidthTriggered, this, &ofd_filedisplaywindow::fitWidth);
    connect(bar, &Ofd_ToolBarSelf::actClockwiseRotationTriggered, this, &ofd_filedisplaywindow::clockwiseRotation);
    connect(bar, &Ofd_ToolBarSelf::actContrarotateTriggered, this, &ofd_filedisplaywindow::contrarotate);
    connect(bar, &Ofd_ToolBarSelf::actZoomInTriggered, this, &ofd_filedisplaywindow::zoomIn);
    connect(bar, &Ofd_ToolBarSelf::actZoomOutTriggered, this, &ofd_filedisplaywindow::zoomOut);
    connect(bar, &Ofd_ToolBarSelf::zoomInOut, this, &ofd_filedisplaywindow::zoomOutIn);
    connect(bar, &Ofd_ToolBarSelf::actPageUpTriggered, this, &ofd_filedisplaywindow::pageUp);
    connect(bar, &Ofd_ToolBarSelf::actPageDownTriggered, this, &ofd_filedisplaywindow::pageDown);
    connect(bar, &Ofd_ToolBarSelf::pageIndexChanged, this, &ofd_filedisplaywindow::pageIndexChanged);
    // A lambda is needed because gotoPageByIndex has a second, defaulted step argument that a
    // direct connection from a one-argument signal cannot fill.
    connect(bar, &Ofd_ToolBarSelf::edtCurrPageReturnPressed, this, [this](int index) { gotoPageByIndex(index); });
    connect(bar, &Ofd_ToolBarSelf::actStampSettingPreesed, this, &ofd_filedisplaywindow::stampSettingPreesed);
    connect(bar, &Ofd_ToolBarSelf::actStampPagesPreesed, this, &ofd_filedisplaywindow::stampPagesPreesed);
    connect(bar, &Ofd_ToolBarSelf::acSaveToPreesed, this, &ofd_filedisplaywindow::saveToPreesed);
    connect(bar, &Ofd_ToolBarSelf::acSavePreesed, this, &ofd_filedisplaywindow::savePreesed);
    connect(this, &ofd_filedisplaywindow::updateToolBarRadioComboBox, bar, &Ofd_ToolBarSelf::on_setRadioValue);
    connect(this, &ofd_filedisplaywindow::setCurrPageNum, bar, &Ofd_ToolBarSelf::on_setEdtCurrPage);
    connect(this, &ofd_filedisplaywindow::setTatolPageNum, bar, &Ofd_ToolBarSelf::on_setLabTatolPages);
}

void ofd_filedisplaywindow::addShortcuts()
{
    const auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        // WidgetWithChildrenShortcut limits each shortcut to the window that has the focus, so
        // several open windows do not all react.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // pageUp moves to the next page and pageDown to the previous one, so PageDown and Space go
    // forward and PageUp goes back.
    add(QKeySequence(Qt::Key_PageDown), [this] { pageUp(); });
    add(QKeySequence(Qt::Key_Space), [this] { pageUp(); });
    add(QKeySequence(Qt::Key_PageUp), [this] { pageDown(); });
    add(QKeySequence(Qt::Key_Home), [this] { gotoPageByIndex(1); });
    add(QKeySequence(Qt::Key_End), [this] { gotoPageByIndex(m_totalPages); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Equal), [this] { m_toolBar->on_actZoomIn_Triggered(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Plus), [this] { m_toolBar->on_actZoomIn_Triggered(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Minus), [this] { m_toolBar->on_actZoomOut_Triggered(); });
    // Ctrl+0 sets 100 percent directly instead of stepping.
    add(QKeySequence(Qt::CTRL + Qt::Key_0), [this] { zoomOutIn(100); });
}

void ofd_filedisplaywindow::loadDocument(const QString& path)
{
    // Retires the old document before the new one is made, so two documents never feed this window
    // at once.
    Ofd_Document::Retire(m_document);
    dropSignatureList();
    m_leftToolBar->closeLeftToolBar();
    m_filePath = path;
    m_loaded = false;
    m_firstPageShown = false;
    m_totalPages = 0;
    m_openTimer.start();
    m_document = new Ofd_Document(this);
    connect(m_document, &Ofd_Document::opened, this, &ofd_filedisplaywindow::documentOpened);
    connect(m_document, &Ofd_Document::pageSizes, this, &ofd_filedisplaywindow::setPageSizes);
    connect(m_document, &Ofd_Document::pageReady, this, &ofd_filedisplaywindow::updatePageImageByIndex);
    connect(m_document, &Ofd_Document::removePage, this, &ofd_filedisplaywindow::removePageContent);
    connect(m_document, &Ofd_Document::showMsg, this, &ofd_filedisplaywindow::showMsg);
    connect(m_document, &Ofd_Document::openStared, this, &ofd_filedisplaywindow::openStarted);
    connect(m_document, &Ofd_Document::openFinished, this, &ofd_filedisplaywindow::openFinished);
    m_pendingType = Ofd_Document::None;
    // Because Open ranks highest, this replaces whatever was pending. It also drops the labels and
    // raises the generation, so late results from the retired document are ignored.
    request(Ofd_Document::Open);
}

bool ofd_filedisplaywindow::getIsDocumentChanged() const
{
    // False when no document or session exists yet, for example while the first open is still
    // running.
    const auto session = m_document ? m_document->session() : nullptr;
    return session && session->IsModified();
}

QString ofd_filedisplaywindow::getOpenFileNames(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, "请选择", Ofd_Global::GetLastOpenFileDir(), "OFD(*.ofd)",
                                                      nullptr, QFileDialog::ReadOnly);
    if (!path.isEmpty())
        Ofd_Global::SetLastOpenFileDir(QFileInfo(path).absolutePath());
    return path;
}

// ---- requests ----

void ofd_filedisplaywindow::request(Ofd_Document::RequstType type)
{
    // Open, Rotate and Zoom change every page's size, so all labels and sizes go and the
    // generation rises. setPageSizes, updatePageImageByIndex and removePageContent then ignore
    // anything carrying an older number.
    if (type == Ofd_Document::Open || type == Ofd_Document::Rotate || type == Ofd_Document::Zoom) {
        deletePageLabels();
        m_pageSizes.clear();
        ++m_generation;
        // After a zoom or rotation the view returns to the current page when it arrives. After an
        // open it stays at the top.
        m_scrollToCurrent = type != Ofd_Document::Open;
    }
    if (Rank(type) >= Rank(m_pendingType))
        m_pendingType = type;
    if (type == Ofd_Document::PageChanged)
        restartTimer(100);  // wait until the user pauses scrolling
    else
        startUpdatePages();
}

void ofd_filedisplaywindow::startUpdatePages()
{
    if (!m_document || m_pendingType == Ofd_Document::None)
        return;
    // While a job runs, it is asked to break off and the submit is retried in 60 ms; the pending
    // type is kept until then.
    if (m_document->isBusy()) {
        m_document->setUserBreak(true);
        restartTimer(60);
        return;
    }
    // A pending retry is cancelled because this submit covers it.
    if (m_retryTimerId != -1) {
        killTimer(m_retryTimerId);
        m_retryTimerId = -1;
    }
    // Until documentOpened sets m_loaded there is nothing to render, so every request but Open is
    // dropped rather than kept.
    if (m_pendingType != Ofd_Document::Open && !m_loaded) {
        m_pendingType = Ofd_Document::None;
        return;
    }
    // The view state is copied at submit time, so the job uses the latest zoom, angle, page and
    // generation even if the request is older.
    m_document->setRequestType(m_pendingType);
    m_pendingType = Ofd_Document::None;
    m_document->setDocumentLoc(m_filePath);
    m_document->setUserBreak(false);
    m_document->setNextAngle(m_angle);
    m_document->setNextRadio(m_zoomRatio);
    m_document->setCurrPage(m_currentPage);
    m_document->setGeneration(m_generation);
    m_document->setDevicePixelRatio(devicePixelRatioF());
    m_document->submit();
}

void ofd_filedisplaywindow::restartTimer(int ms)
{
    // Only one retry timer runs. Each PageChanged within 100 ms pushes the submit back, so a fast
    // scroll renders once it stops.
    if (m_retryTimerId != -1)
        killTimer(m_retryTimerId);
    m_retryTimerId = startTimer(ms);
}

void ofd_filedisplaywindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_retryTimerId)
        return;
    // The timer is killed at once so that it fires a single time.
    killTimer(m_retryTimerId);
    m_retryTimerId = -1;
    startUpdatePages();
}

// ---- controller results ----

void ofd_filedisplaywindow::documentOpened(int totalPages)
{
    m_loaded = true;
    m_totalPages = totalPages;
    emit setTatolPageNum(totalPages);
    Ofd_Global::AddRecentFile(m_filePath);
    // Only the visible window becomes the global session; showEvent sets it for a window shown
    // later.
    if (isVisible())
        Ofd_Global::m_OfdReander = m_document->session();
}

void ofd_filedisplaywindow::setPageSizes(int generation, const QVector<QSize>& sizes)
{
    // Sizes from an older generation are ignored, so a late answer to a replaced zoom cannot size
    // the new labels.
    if (generation == m_generation)
        m_pageSizes = sizes;
}

void ofd_filedisplaywindow::updatePageImageByIndex(int generation, int index, Ofd_page page)
{
    // Page numbers start at 1 and must fall within the sizes of the current generation.
    if (generation != m_generation || index < 1 || index > m_pageSizes.size())
        return;
    if (index == m_currentPage) {
        emit updateToolBarRadioComboBox(Percent(m_zoomRatio));
        emit setTatolPageNum(m_totalPages);
    }
    // Labels are made when the first page of a generation arrives, since its sizes are known by
    // then.
    if (m_labels.isEmpty())
        createPageLabels();
    // Scrolls only once per generation, at the moment the current page exists, so later pages do
    // not pull the view back.
    if (index == m_currentPage && m_scrollToCurrent) {
        m_scrollToCurrent = false;
        scrollToPage(m_currentPage);
    }
    Ofd_PictureLable* label = m_labels[index - 1];
    label->setFixedSize(m_pageSizes[index - 1]);
    label->setPixmap(QPixmap::fromImage(page.GetPageContent()));
    // Seals are cleared before they are added, so a page drawn again does not show its seals
    // twice.
    label->ClearSealInfos();
    for (const Seal_Info& seal : page.GetSealInfos())
        label->AddSealInfo(seal);
    label->updateSeals();

    // The time is logged and documentShown is emitted once per load, for the first page shown.
    if (!m_firstPageShown) {
        m_firstPageShown = true;
        Logger::GetObj()->Info(QString("首页已显示，用时%1毫秒：%2").arg(m_openTimer.elapsed()).arg(m_filePath));
        emit documentShown();
    }
}

void ofd_filedisplaywindow::removePageContent(int generation, int index, QSize)
{
    // Only the image is cleared; the label keeps its size so the layout and scroll position stay
    // put.
    if (generation == m_generation && index >= 1 && index <= m_labels.size())
        m_labels[index - 1]->clear();
}

void ofd_filedisplaywindow::showMsg(QString msg, int errorCode)
{
    // The progress bar is hidden first so it does not sit over the warning. An error code of -1
    // also asks for the tab to be closed.
    Ofd_Global::hideProgressDlg();
    Ofd_Messages::Warning(this, msg);
    if (errorCode == -1)
        emit closeTab();
}

void ofd_filedisplaywindow::openStarted() { Ofd_Global::showProgressDlg(); }

void ofd_filedisplaywindow::openFinished() { Ofd_Global::hideProgressDlg(); }

// ---- page labels and scrolling ----

void ofd_filedisplaywindow::createPageLabels()
{
    deletePageLabels();
    for (int page = 1; page <= m_pageSizes.size(); ++page) {
        auto* label = new Ofd_PictureLable;
        label->setStyleSheet("QWidget{                                  background-color: rgb(245, 245, 245);"
                             "                              }");
        // The label's object name is its page number, counted from 1.
        label->setObjectName(QString::number(page));
        label->setFixedSize(m_pageSizes[page - 1]);
        label->setPageView(m_document->session(), m_zoomRatio, m_angle);
        connect(label, &Ofd_PictureLable::addSignature, this, &ofd_filedisplaywindow::addSignature);
        // The labels are made without a parent; adding one to the layout gives it one.
        m_pagesLayout->addWidget(label);
        m_labels.append(label);
    }
}

void ofd_filedisplaywindow::deletePageLabels()
{
    // Deleting a label also takes it out of the layout.
    qDeleteAll(m_labels);
    m_labels.clear();
}

QVector<int> ofd_filedisplaywindow::pageHeights() const
{
    QVector<int> heights;
    for (const QSize& size : m_pageSizes)
        heights.append(size.height());
    return heights;
}

void ofd_filedisplaywindow::scrollToPage(int page, int step)
{
    // The target is the page's top offset from ViewRules plus `step` pixels, held so that it
    // survives the layout changes that follow.
    m_scrollTarget = ViewRules::OffsetOfPage(pageHeights(), kPageSpacing, page) + step;
    applyScrollTarget();
}

// Page labels are laid out after they were made, and the scroll range changes meanwhile:
// the position the window scrolled to is taken again whenever the range or value moves.
void ofd_filedisplaywindow::applyScrollTarget()
{
    // A target of -1 means that the user is scrolling and no position is held.
    if (m_scrollTarget < 0)
        return;
    // The flag keeps the valueChanged that setValue sends from being taken as a user scroll.
    m_programmaticScroll = true;
    m_scrollArea->verticalScrollBar()->setValue(m_scrollTarget);
    m_programmaticScroll = false;
}

void ofd_filedisplaywindow::makeCurrent(int page)
{
    // Ignores page numbers below 1, such as one found in an empty document, and the page that is
    // already current.
    if (page < 1 || page == m_currentPage)
        return;
    m_currentPage = page;
    emit setCurrPageNum(page);
}

void ofd_filedisplaywindow::scrollBarValueChanged(int)
{
    if (m_programmaticScroll)
        return;
    // While a target is held, any value change (for example one clamped by a range that is still
    // growing) puts the target back. Otherwise the current page follows the scroll position.
    if (m_scrollTarget >= 0)
        applyScrollTarget();
    else
        updatePageNum();
}

void ofd_filedisplaywindow::updatePageNum()
{
    makeCurrent(ViewRules::PageAtOffset(pageHeights(), kPageSpacing, m_scrollArea->verticalScrollBar()->value()));
}

void ofd_filedisplaywindow::pageIndexChanged(int index)
{
    m_currentPage = index;
    // Requests are only made once labels exist. They are debounced for 100 ms in request().
    if (!m_labels.isEmpty())
        request(Ofd_Document::PageChanged);
}

void ofd_filedisplaywindow::pageUp()
{
    if (m_currentPage < m_totalPages)
        gotoPageByIndex(m_currentPage + 1);
}

void ofd_filedisplaywindow::pageDown()
{
    if (m_currentPage > 1)
        gotoPageByIndex(m_currentPage - 1);
}

void ofd_filedisplaywindow::gotoPageByIndex(int index, int step)
{
    if (m_totalPages < 1)
        return;
    // Out-of-range pages are pulled into range. For example, 0 becomes 1, and 99 in a twelve-page
    // document becomes 12.
    index = qBound(1, index, m_totalPages);
    scrollToPage(index, step);
    makeCurrent(index);
}

// ---- zoom and rotation ----

void ofd_filedisplaywindow::setZoomRatio(float ratio)
{
    // Ratios are clamped and compared in whole percent, so 1.001 against 1.0 neither redraws nor
    // sends a request.
    ratio = ViewRules::ClampRatio(ratio);
    if (Percent(ratio) == Percent(m_zoomRatio))
        return;
    m_zoomRatio = ratio;
    emit updateToolBarRadioComboBox(Percent(m_zoomRatio));
    if (Ofd_StampCursor::IsActive())
        startStamping();  // the cursor keeps the seal's size on the page
    request(Ofd_Document::Zoom);
}

void ofd_filedisplaywindow::setAngle(int angle)
{
    m_angle = angle;
    request(Ofd_Document::Rotate);
}

void ofd_filedisplaywindow::fitPage()
{
    // Uses the current page's size at the present ratio. QVector::value gives a default QSize when
    // no sizes are known yet.
    const QSize page = m_pageSizes.value(m_currentPage - 1);
    setZoomRatio(ViewRules::FitRatio(m_zoomRatio, m_scrollArea->height(), page.height()));
}

void ofd_filedisplaywindow::fitWidth()
{
    const QSize page = m_pageSizes.value(m_currentPage - 1);
    setZoomRatio(ViewRules::FitRatio(m_zoomRatio, m_scrollArea->width() - 40, page.width()));
}

// Steps from the current whole percent through ViewRules' zoom steps.
void ofd_filedisplaywindow::zoomIn() { setZoomRatio(ViewRules::ZoomInPercent(Percent(m_zoomRatio)) / 100.0f); }

void ofd_filedisplaywindow::zoomOut() { setZoomRatio(ViewRules::ZoomOutPercent(Percent(m_zoomRatio)) / 100.0f); }

void ofd_filedisplaywindow::zoomOutIn(int radio) { setZoomRatio(radio / 100.0f); }

void ofd_filedisplaywindow::clockwiseRotation() { setAngle(ViewRules::RotateClockwise(m_angle)); }

void ofd_filedisplaywindow::contrarotate() { setAngle(ViewRules::RotateCounterClockwise(m_angle)); }

// ---- open, save, stamp ----

void ofd_filedisplaywindow::openFile()
{
    if (getIsDocumentChanged()) {
        const auto answer =
            Ofd_Messages::Question(this, "文件:" + m_filePath + "已被修改,是否保存修改?", true);
        // Cancel stops the open, and so does Yes when saving then fails. No opens without saving.
        if (answer == Ofd_Messages::Cancel || (answer == Ofd_Messages::Yes && !savePreesed()))
            return;
    }
    const QString path = getOpenFileNames(Ofd_Global::m_MainDialog);
    // When m_openElsewhere is set and returns true, the path is handled there and this window
    // keeps its document.
    if (path.isEmpty() || (m_openElsewhere && m_openElsewhere(path)))
        return;
    // The view is reset before loading, so the new document starts at page 1, the start ratio and
    // no rotation.
    m_currentPage = 1;
    m_zoomRatio = ViewRules::kStartRatio;
    m_angle = 0;
    emit setCurrPageNum(1);
    emit setTitleNane(QFileInfo(path).fileName());
    loadDocument(path);
}

bool ofd_filedisplaywindow::savePreesed()
{
    qDebug() << "ofd_filedisplaywindow::savePreesed";
    const auto session = m_document ? m_document->session() : nullptr;
    // Returns false without a session; openFile relies on this to stop.
    if (!session)
        return false;
    std::string error;
    if (!session->Save(error)) {
        Logger::GetObj()->Error("保存失败：" + m_filePath);
        Ofd_Messages::Critical(this, "错误", "文件保存失败：" + m_filePath + "\n" + QString::fromStdString(error));
        return false;
    }
    return true;
}

void ofd_filedisplaywindow::saveToPreesed()
{
    const QString path = QFileDialog::getSaveFileName(this, "保存文件", m_filePath, "ofd文件(*.ofd)");
    if (!path.isEmpty())
        saveAs(path.endsWith(".ofd", Qt::CaseInsensitive) ? path : path + ".ofd");
}

bool ofd_filedisplaywindow::saveAs(const QString& path)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session)
        return false;
    std::string error;
    if (!session->SaveAs(QFile::encodeName(path).toStdString(), error)) {
        Logger::GetObj()->Error("另存失败：" + path);
        Ofd_Messages::Critical(this, "错误", "文件保存失败：" + path + "\n" + QString::fromStdString(error));
        return false;
    }
    // The saved file is the document from now on, as the session saves to it.
    m_filePath = path;
    emit setTitleNane(QFileInfo(path).fileName());
    Ofd_Global::AddRecentFile(path);
    return true;
}

// With a seal chosen and the key logged in: stamping mode at once, or the seal preview to
// change its size; otherwise the PIN dialog first.
void ofd_filedisplaywindow::stampSettingPreesed(bool changeCursor)
{
    // Does nothing unless the client is installed and a document has been opened.
    if (!Ofd_Global::m_isInstallQvraClient || !m_loaded)
        return;
    const auto& workflow = Ofd_Global::m_Ukey;
    if (Ofd_Global::m_SelectedSeal && workflow && workflow->IsLoggedIn()) {
        if (changeCursor) {
            startStamping();
            return;
        }
        // A new preview frame, parented to this window, is made for each call.
        auto* preview = new Ofd_SealPreviewFrame(this);
        for (const ofdSession::KeySeal& seal : workflow->Seals())
            preview->AddSeal(seal);
        preview->ShowSealByIndex(Ofd_Global::m_SelectedSealIndex);
        preview->show();
        return;
    }
    auto* pin = new Ofd_PinInputFrame(this);
    pin->setIsChangeCursor(changeCursor);
    // The preview only exists after the PIN is accepted, so its stamping request is connected when
    // the PIN frame reports it.
    connect(pin, &Ofd_PinInputFrame::previewShown, this, [this](Ofd_SealPreviewFrame* preview) {
        connect(preview, &Ofd_SealPreviewFrame::stampingRequested, this, &ofd_filedisplaywindow::startStamping);
    });
    pin->show();
}

void ofd_filedisplaywindow::stampPagesPreesed(bool acrossPages)
{
    if (!Ofd_Global::m_isInstallQvraClient || !m_loaded)
        return;
    auto* pages = new Ofd_StampPagesFrame(acrossPages ? Ofd_StampPlan::AcrossPages : Ofd_StampPlan::SeveralPages,
                                          m_totalPages, this);
    connect(pages, &Ofd_StampPagesFrame::planChosen, this, [this](const Ofd_StampPlan& plan) {
        // The chosen plan is stored globally before stamping starts, where the stamping that
        // follows can read it.
        Ofd_Global::m_StampPlan = plan;
        stampSettingPreesed(true);
    });
    pages->show();
}

void ofd_filedisplaywindow::startStamping()
{
    if (Ofd_Global::m_SelectedSeal)
        Ofd_StampCursor::Begin(*Ofd_Global::m_SelectedSeal, Ofd_Global::m_SealWidth, m_zoomRatio);
}

// ---- events ----

void ofd_filedisplaywindow::showEvent(QShowEvent* event)
{
    // Makes this window's session the global one whenever it is shown, for example on switching
    // tabs.
    if (m_document && m_document->session())
        Ofd_Global::m_OfdReander = m_document->session();
    QWidget::showEvent(event);
}

void ofd_filedisplaywindow::mousePressEvent(QMouseEvent* event)
{
    m_toolBar->closeActQuitStamp();
    QWidget::mousePressEvent(event);
}

// ---- side panel ----

void ofd_filedisplaywindow::leftToolbarPreesed(QString name)
{
    const auto session = m_document ? m_document->session() : nullptr;
    // The panel name is matched by part: "Sign" lists signatures, "Attach" lists attachments, and
    // anything else shows outlines.
    if (name.contains("Sign"))
        startSignatureList();
    else if (name.contains("Attach"))
        m_leftToolBar->leftToolbarSetAttachments(session);
    else
        m_leftToolBar->leftToolbarSetOutlines(m_document ? m_document->GetOutLines() : QString(), false);
}

void ofd_filedisplaywindow::startSignatureList()
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session) {
        m_leftToolBar->leftToolbarSetOutlines(QString(), true);
        return;
    }
    // Verification runs on a job of its own; a list still being made is not waited for,
    // its result is dropped.
    const int job = ++m_signJob;
    auto* thread = new Ofd_SignThread(Ofd_SignThread::SealList, session);
    connect(thread, &Ofd_SignThread::showSealOutlines, this, [this, job](QString text) {
        if (job == m_signJob)
            showSealOutlines(text);
    });
    // The progress bar is shown once for each pending list, so the single hide in showSealOutlines
    // or dropSignatureList keeps shows and hides paired.
    if (!m_signJobPending)
        Ofd_Global::showProgressDlg();
    m_signJobPending = true;
    thread->Launch();
}

void ofd_filedisplaywindow::dropSignatureList()
{
    // Raising the number makes any list still being made fail the job check when it finishes.
    ++m_signJob;
    if (m_signJobPending)
        Ofd_Global::hideProgressDlg();
    m_signJobPending = false;
}

void ofd_filedisplaywindow::showSealOutlines(QString text)
{
    m_leftToolBar->leftToolbarSetOutlines(text, true);
    m_signJobPending = false;
    Ofd_Global::hideProgressDlg();
}

void ofd_filedisplaywindow::addSignature(int index)
{
    m_currentPage = index;
    // The page is drawn again after a signature is added, and the list is remade if the signature
    // panel is open.
    request(Ofd_Document::Refresh);
    if (m_leftToolBar->signaturePanel())
        startSignatureList();
}

void ofd_filedisplaywindow::gotoPageByPageId(int pageId, QString type, int step)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session || type == "Signature")  // a signature shown on no page
        return;
    // FindPage counts from 0, so 1 is added. A result below 0 ends up as page 1.
    const int page = qMax(1, session->Document()->FindPage(std::to_string(pageId)) + 1);
    if (type == "Fit") {
        gotoPageByIndex(page);
        fitPage();
    } else if (type == "Seal") {
        // For a seal, `step` is the seal's top in millimetres, turned into a pixel offset within
        // the page.
        gotoPageByIndex(page, sealOffset(page, step));
    } else {
        gotoPageByIndex(page);
    }
}

int ofd_filedisplaywindow::sealOffset(int page, int topMm) const
{
    const auto session = m_document->session();
    const auto document = session->Document();
    QRectF boxMm(0, topMm, 0, 0);
    // Looks for a stamp on this page whose top, truncated to whole millimetres, equals topMm, and
    // the last match wins. With none, a zero-size box at topMm is used.
    for (const ofdBase::Signature& signature : document->GetSignatureList())
        for (const ofdBase::StampAnnot& stamp : signature.GetSignedInfo().GetStampAnnots()) {
            const ofdBase::ST_Box& box = stamp.GetBoundary();
            if (document->FindPage(stamp.GetPageRef().ToString()) == page - 1
                && static_cast<int>(box.GetRawLY()) == topMm)
                boxMm = QRectF(box.GetRawLX(), box.GetRawLY(), box.GetRawWidth(), box.GetRawHeight());
        }
    // The box goes from millimetres to image pixels at the shown ratio and angle. For example, a
    // top at 300 px gives an offset of 280, and a top at 10 px gives 0.
    const ofdRender::PageGeometry geometry(session->PageBox(page - 1), m_zoomRatio * ofdBase::kViewerZoomFactor, m_angle);
    // A little room above the seal, so that it does not touch the top of the view.
    return qMax(0, static_cast<int>(geometry.ToImage(boxMm).top()) - 20);
}
