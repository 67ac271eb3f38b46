#include "ofd_filedisplaywindow.h"

#include "Ctm.h"
#include "DocumentSession.h"
#include "Logger.h"
#include "Ofd_FileDialogs.h"
#include "Ofd_FindBar.h"
#include "Ofd_FindController.h"
#include "Ofd_Global.h"
#include "Ofd_StampingState.h"
#include "Ofd_Lable.h"
#include "Ofd_LeftToolBar.h"
#include "Ofd_Messages.h"
#include "Ofd_PictureLable.h"
#include "Ofd_Print.h"
#include "Ofd_PinInputFrame.h"
#include "PageImages.h"
#include "Ofd_PropertiesDialog.h"
#include "Ofd_SealPreviewFrame.h"
#include "Ofd_SignThread.h"
#include "Ofd_SignatureVerificationinfo.h"
#include "Ofd_TrustEvents.h"
#include "Ofd_VerdictBar.h"
#include "Ofd_StampCursor.h"
#include "Ofd_StampPagesFrame.h"
#include "Ofd_TextSelector.h"
#include "Ofd_ToolBarSelf.h"
#include "PageGeometry.h"
#include "StampWorkflow.h"
#include "Units.h"
#include "ViewRules.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QShortcut>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

using ofdPublic::Logger;

// How strongly a request of each type outranks another waiting one.
int Rank(Ofd_Document::RequstType type)
{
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

int Percent(float ratio) { return static_cast<int>(ratio * 100.0f + 0.001f); }

// `path` with the suffix .pdf, in place of .ofd where it has that.
QString PdfPath(const QString& path)
{
    if (path.endsWith(".pdf", Qt::CaseInsensitive))
        return path;
    return (path.endsWith(".ofd", Qt::CaseInsensitive) ? path.chopped(4) : path) + ".pdf";
}

const char* const kPdfFilter = "PDF文件(*.pdf)";

}  // namespace

void Ofd_ScrollArea::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One zoom step per notch; touchpads send smaller deltas that add up.
        m_zoomDelta += event->angleDelta().y();
        while (std::abs(m_zoomDelta) >= 120) {
            emit zoomWheel(m_zoomDelta > 0 ? 1 : -1);
            m_zoomDelta -= m_zoomDelta > 0 ? 120 : -120;
        }
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
    emit mouseWheel();
}

ofd_filedisplaywindow::ofd_filedisplaywindow(const QString& path, QWidget* parent) : QWidget(parent)
{
    setObjectName("ofd_filedisplaywindow");
    m_jobs = new Ofd_DocumentJobs(this);
    connect(m_jobs, &Ofd_DocumentJobs::progress, this, [this](Ofd_DocumentJobs::Kind, int done, int total) {
        outputProgress(done, total);
    });
    connect(m_jobs, &Ofd_DocumentJobs::finished, this,
            [this](Ofd_DocumentJobs::Kind kind, bool ok, bool cancelled, const QString& error) {
                if (kind == Ofd_DocumentJobs::ExportPdf || kind == Ofd_DocumentJobs::ExportImages
                    || kind == Ofd_DocumentJobs::Print)
                    outputEnded(ok, cancelled, error);
            });
    buildLayout();
    connectToolBar();
    connectTextTools();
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
    m_jobs->disconnect(this);
    dropVerification();
    deletePageLabels();
    Ofd_Document::Retire(m_document);
}

void ofd_filedisplaywindow::buildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolBar = new Ofd_ToolBarSelf(this);
    column->addWidget(m_toolBar);
    m_findBar = new Ofd_FindBar(this);
    column->addWidget(m_findBar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    m_leftToolBar = new Ofd_LeftToolBar(this);
    row->addWidget(m_leftToolBar, 1);
    connect(m_leftToolBar, &Ofd_LeftToolBar::signalToolBarClicked, this, &ofd_filedisplaywindow::leftToolbarPreesed);
    connect(m_leftToolBar, &Ofd_LeftToolBar::jumpTo, this, &ofd_filedisplaywindow::gotoTarget);
    connect(m_leftToolBar, &Ofd_LeftToolBar::signatureDetailsRequested, this, [this](int number) {
        Ofd_SignatureVerificationinfo::Open(this, m_document ? m_document->session() : nullptr, number);
    });
    connect(&Ofd_TrustEvents::instance(), &Ofd_TrustEvents::trustChanged, this, [this] {
        if (m_loaded)
            startVerification();
    });

    connect(m_leftToolBar, &Ofd_LeftToolBar::showPage, this, [this](int page) { gotoPageByIndex(page); });
    connect(this, &ofd_filedisplaywindow::setCurrPageNum, m_leftToolBar, &Ofd_LeftToolBar::setCurrentPage);

    auto* documentColumn = new QVBoxLayout;
    documentColumn->setContentsMargins(0, 0, 0, 0);
    documentColumn->setSpacing(0);
    m_verdictBar = new Ofd_VerdictBar(this);
    connect(m_verdictBar, &Ofd_VerdictBar::clicked, m_leftToolBar, &Ofd_LeftToolBar::openSignaturePanel);
    documentColumn->addWidget(m_verdictBar);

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
    centring->addStretch(1);
    centring->addLayout(m_pagesLayout);
    centring->addStretch(1);
    m_scrollArea->setWidget(m_pagesWidget);
    documentColumn->addWidget(m_scrollArea, 1);
    row->addLayout(documentColumn, 40);

    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ofd_filedisplaywindow::scrollBarValueChanged);
    connect(bar, &QScrollBar::rangeChanged, this, &ofd_filedisplaywindow::applyScrollTarget);
    // Wheel, keys, arrows and dragging: the user scrolls from here on.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_scrollTarget = -1; });
    connect(m_scrollArea, &Ofd_ScrollArea::mouseWheel, this, &ofd_filedisplaywindow::updatePageNum);
    connect(m_scrollArea, &Ofd_ScrollArea::zoomWheel, this, [this](int direction) {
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
    connect(bar, &Ofd_ToolBarSelf::edtCurrPageReturnPressed, this, [this](int index) { gotoPageByIndex(index); });
    connect(bar, &Ofd_ToolBarSelf::actStampSettingPreesed, this, &ofd_filedisplaywindow::stampSettingPreesed);
    connect(bar, &Ofd_ToolBarSelf::actStampPagesPreesed, this, &ofd_filedisplaywindow::stampPagesPreesed);
    connect(bar, &Ofd_ToolBarSelf::acSaveToPreesed, this, &ofd_filedisplaywindow::saveToPreesed);
    connect(bar, &Ofd_ToolBarSelf::acSavePreesed, this, &ofd_filedisplaywindow::savePreesed);
    connect(bar, &Ofd_ToolBarSelf::actPrintTriggered, this, &ofd_filedisplaywindow::printPreesed);
    connect(bar, &Ofd_ToolBarSelf::actFindTriggered, this, &ofd_filedisplaywindow::openFindBar);
    connect(bar, &Ofd_ToolBarSelf::actPointerToggled, this, &ofd_filedisplaywindow::setSelectTool);
    connect(this, &ofd_filedisplaywindow::updateToolBarRadioComboBox, bar, &Ofd_ToolBarSelf::on_setRadioValue);
    connect(this, &ofd_filedisplaywindow::setCurrPageNum, bar, &Ofd_ToolBarSelf::on_setEdtCurrPage);
    connect(this, &ofd_filedisplaywindow::setTatolPageNum, bar, &Ofd_ToolBarSelf::on_setLabTatolPages);
}

void ofd_filedisplaywindow::addShortcuts()
{
    const auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_PageDown), [this] { pageUp(); });
    add(QKeySequence(Qt::Key_Space), [this] { pageUp(); });
    add(QKeySequence(Qt::Key_PageUp), [this] { pageDown(); });
    add(QKeySequence(Qt::Key_Home), [this] { gotoPageByIndex(1); });
    add(QKeySequence(Qt::Key_End), [this] { gotoPageByIndex(m_totalPages); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Equal), [this] { m_toolBar->on_actZoomIn_Triggered(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Plus), [this] { m_toolBar->on_actZoomIn_Triggered(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Minus), [this] { m_toolBar->on_actZoomOut_Triggered(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_0), [this] { zoomOutIn(100); });
    add(QKeySequence::Find, [this] { openFindBar(); });
    add(QKeySequence(Qt::Key_F3), [this] { findNext(); });
    add(QKeySequence(Qt::SHIFT + Qt::Key_F3), [this] { findPrevious(); });
    add(QKeySequence::Copy, [this] { copySelection(); });
    add(QKeySequence::SelectAll, [this] { selectPageText(); });
    add(QKeySequence::Print, [this] { printPreesed(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_D), [this] { showProperties(); });
}

void ofd_filedisplaywindow::connectTextTools()
{
    m_finder = new Ofd_FindController(this);
    m_selector = new Ofd_TextSelector(this);
    connect(m_findBar, &Ofd_FindBar::findRequested, this,
            [this](const QString& query, bool matchCase) { m_finder->find(query, matchCase, m_currentPage - 1); });
    connect(m_findBar, &Ofd_FindBar::nextRequested, m_finder, &Ofd_FindController::next);
    connect(m_findBar, &Ofd_FindBar::previousRequested, m_finder, &Ofd_FindController::previous);
    connect(m_findBar, &Ofd_FindBar::closed, this, [this] {
        m_finder->clear();
        m_scrollArea->setFocus();
    });
    connect(m_finder, &Ofd_FindController::countChanged, m_findBar, &Ofd_FindBar::setCount);
    connect(m_finder, &Ofd_FindController::pageMarksChanged, this, [this](int page) { refreshMarks(page + 1); });
    connect(m_finder, &Ofd_FindController::allMarksChanged, this, [this] {
        for (int page = 1; page <= m_labels.size(); ++page)
            refreshMarks(page);
    });
    connect(m_finder, &Ofd_FindController::currentMatchChanged, this, &ofd_filedisplaywindow::showMatch);
    connect(m_selector, &Ofd_TextSelector::selectionChanged, this, [this](int page) { refreshMarks(page + 1); });
}

void ofd_filedisplaywindow::loadDocument(const QString& path)
{
    Ofd_Document::Retire(m_document);
    dropVerification();
    m_verdicts.clear();
    m_verdictBar->hide();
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
    m_finder->setDocument({});
    m_selector->setDocument({});
    request(Ofd_Document::Open);
}

bool ofd_filedisplaywindow::getIsDocumentChanged() const
{
    const auto session = m_document ? m_document->session() : nullptr;
    return session && session->IsModified();
}

QString ofd_filedisplaywindow::getOpenFileNames(QWidget* parent)
{
    const QString path = Ofd_FileDialogs::OpenFile(parent, "请选择", Ofd_Global::GetLastOpenFileDir(), "OFD(*.ofd)");
    if (!path.isEmpty())
        Ofd_Global::SetLastOpenFileDir(QFileInfo(path).absolutePath());
    return path;
}

// ---- requests ----

void ofd_filedisplaywindow::request(Ofd_Document::RequstType type)
{
    if (type == Ofd_Document::Open || type == Ofd_Document::Rotate || type == Ofd_Document::Zoom) {
        deletePageLabels();
        m_pageSizes.clear();
        ++m_generation;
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
    if (m_document->isBusy()) {
        m_document->setUserBreak(true);
        restartTimer(60);
        return;
    }
    if (m_retryTimerId != -1) {
        killTimer(m_retryTimerId);
        m_retryTimerId = -1;
    }
    if (m_pendingType != Ofd_Document::Open && !m_loaded) {
        m_pendingType = Ofd_Document::None;
        return;
    }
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
    if (m_retryTimerId != -1)
        killTimer(m_retryTimerId);
    m_retryTimerId = startTimer(ms);
}

void ofd_filedisplaywindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_retryTimerId)
        return;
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
    m_finder->setDocument(m_document->session());
    m_selector->setDocument(m_document->session());
    if (m_findBar->isVisible() && !m_findBar->query().isEmpty())
        m_finder->find(m_findBar->query(), m_findBar->matchCase(), 0);
    Ofd_Global::AddRecentFile(m_filePath);
    if (isVisible())
        Ofd_Global::m_OfdReander = m_document->session();
    startVerification();
}

void ofd_filedisplaywindow::setPageSizes(int generation, const QVector<QSize>& sizes)
{
    if (generation == m_generation)
        m_pageSizes = sizes;
}

void ofd_filedisplaywindow::updatePageImageByIndex(int generation, int index, Ofd_page page)
{
    if (generation != m_generation || index < 1 || index > m_pageSizes.size())
        return;
    if (index == m_currentPage) {
        emit updateToolBarRadioComboBox(Percent(m_zoomRatio));
        emit setTatolPageNum(m_totalPages);
    }
    if (m_labels.isEmpty())
        createPageLabels();
    if (index == m_currentPage && m_scrollToCurrent) {
        m_scrollToCurrent = false;
        scrollToPage(m_currentPage);
    }
    Ofd_PictureLable* label = m_labels[index - 1];
    label->setFixedSize(m_pageSizes[index - 1]);
    if (label->setPageImage(page.GetPageContent())) {
        label->ClearSealInfos();
        for (const Seal_Info& seal : page.GetSealInfos())
            label->AddSealInfo(seal);
        label->updateSeals();
    }

    if (!m_firstPageShown) {
        m_firstPageShown = true;
        Logger::GetObj()->Info(QString("首页已显示，用时%1毫秒：%2").arg(m_openTimer.elapsed()).arg(m_filePath));
        emit documentShown();
    }
}

void ofd_filedisplaywindow::removePageContent(int generation, int index, QSize)
{
    if (generation == m_generation && index >= 1 && index <= m_labels.size())
        m_labels[index - 1]->clear();
}

void ofd_filedisplaywindow::showMsg(QString msg, int errorCode)
{
    openFinished();
    // A document that could not be opened shows no page number or zoom behind the message.
    if (errorCode == -1) {
        m_toolBar->hide();
        m_leftToolBar->hide();
    }
    Ofd_Messages::Warning(this, msg);
    if (errorCode == -1)
        emit closeTab();
}

void ofd_filedisplaywindow::openStarted()
{
    m_opening = true;
    Ofd_Global::showProgressDlg();
}

// The controller ends every request so; only the end of opening hides the busy indicator,
// which a stamp or a signature check may be showing meanwhile.
void ofd_filedisplaywindow::openFinished()
{
    if (std::exchange(m_opening, false))
        Ofd_Global::hideProgressDlg();
}

// ---- page labels and scrolling ----

void ofd_filedisplaywindow::createPageLabels()
{
    deletePageLabels();
    for (int page = 1; page <= m_pageSizes.size(); ++page) {
        auto* label = new Ofd_PictureLable;
        label->setStyleSheet("QWidget{                                  background-color: rgb(245, 245, 245);"
                             "                              }");
        label->setObjectName(QString::number(page));
        label->setFixedSize(m_pageSizes[page - 1]);
        label->setPageView(m_document->session(), m_zoomRatio, m_angle);
        label->setSelecting(m_selectTool);
        label->setVerdicts(m_verdicts);
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& at) { showPageMenu(label, at); });
        connect(label, &Ofd_PictureLable::textGesture, this,
                [this](int page, const TextGesture& gesture) { m_selector->select(page - 1, gesture); });
        connect(label, &Ofd_PictureLable::addSignature, this, &ofd_filedisplaywindow::addSignature);
        m_pagesLayout->addWidget(label);
        m_labels.append(label);
        refreshMarks(page);
    }
}

void ofd_filedisplaywindow::deletePageLabels()
{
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
    m_scrollTarget = ViewRules::OffsetOfPage(pageHeights(), kPageSpacing, page) + step;
    applyScrollTarget();
}

// Page labels are laid out after they were made, and the scroll range changes meanwhile:
// the position the window scrolled to is taken again whenever the range or value moves.
void ofd_filedisplaywindow::applyScrollTarget()
{
    if (m_scrollTarget < 0)
        return;
    m_programmaticScroll = true;
    m_scrollArea->verticalScrollBar()->setValue(m_scrollTarget);
    m_programmaticScroll = false;
}

void ofd_filedisplaywindow::makeCurrent(int page)
{
    if (page < 1 || page == m_currentPage)
        return;
    m_currentPage = page;
    emit setCurrPageNum(page);
}

void ofd_filedisplaywindow::scrollBarValueChanged(int)
{
    if (m_programmaticScroll)
        return;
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
    index = qBound(1, index, m_totalPages);
    scrollToPage(index, step);
    makeCurrent(index);
}

// ---- zoom and rotation ----

void ofd_filedisplaywindow::setZoomRatio(float ratio)
{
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
    const QSize page = m_pageSizes.value(m_currentPage - 1);
    setZoomRatio(ViewRules::FitRatio(m_zoomRatio, m_scrollArea->height(), page.height()));
}

void ofd_filedisplaywindow::fitWidth()
{
    const QSize page = m_pageSizes.value(m_currentPage - 1);
    setZoomRatio(ViewRules::FitRatio(m_zoomRatio, m_scrollArea->width() - 40, page.width()));
}

void ofd_filedisplaywindow::zoomIn() { setZoomRatio(ViewRules::ZoomInPercent(Percent(m_zoomRatio)) / 100.0f); }

void ofd_filedisplaywindow::zoomOut() { setZoomRatio(ViewRules::ZoomOutPercent(Percent(m_zoomRatio)) / 100.0f); }

void ofd_filedisplaywindow::zoomOutIn(int radio) { setZoomRatio(radio / 100.0f); }

void ofd_filedisplaywindow::clockwiseRotation() { setAngle(ViewRules::RotateClockwise(m_angle)); }

void ofd_filedisplaywindow::contrarotate() { setAngle(ViewRules::RotateCounterClockwise(m_angle)); }

// ---- open, save, stamp ----

void ofd_filedisplaywindow::openFile()
{
    if (getIsDocumentChanged()) {
        const auto answer = Ofd_Messages::AskToSave(this, m_filePath);
        if (answer == Ofd_Messages::Cancel || (answer == Ofd_Messages::Yes && !savePreesed()))
            return;
    }
    const QString path = getOpenFileNames(Ofd_Global::m_MainDialog);
    if (path.isEmpty() || (m_openElsewhere && m_openElsewhere(path)))
        return;
    m_currentPage = 1;
    m_zoomRatio = ViewRules::kStartRatio;
    m_angle = 0;
    emit setCurrPageNum(1);
    emit setTitleNane(QFileInfo(path).fileName());
    loadDocument(path);
}

bool ofd_filedisplaywindow::savePreesed()
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session)
        return false;
    if (!session->IsModified())
        return true;
    Logger::GetObj()->Info("保存：" + m_filePath);
    return writeDocument(Ofd_DocumentJobs::Save, "正在保存", [session](std::string& error) { return session->Save(error); });
}

void ofd_filedisplaywindow::undoPreesed()
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session || !session->CanUndo() || m_jobs->isBusy())
        return;
    Logger::GetObj()->Info("撤销签章：" + m_filePath);
    if (!writeDocument(Ofd_DocumentJobs::Undo, "正在撤销", [session](std::string& error) { return session->Undo(error); }))
        return;
    request(Ofd_Document::Refresh);
    startVerification();
}

bool ofd_filedisplaywindow::writeDocument(Ofd_DocumentJobs::Kind kind, const QString& what,
                                          const std::function<bool(std::string& error)>& write)
{
    // Shown only when the job takes a while; the window keeps drawing meanwhile.
    QProgressDialog busy(what + "…", QString(), 0, 0, this);
    busy.setWindowTitle("提示");
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(300);
    busy.setValue(0);
    QString error;
    const bool ok = m_jobs->runAndWait(
        kind,
        [write](const std::atomic<bool>*, const Ofd_OutputThread::Progress&, QString& why) {
            std::string reason;
            const bool written = write(reason);
            why = QString::fromStdString(reason);
            return written;
        },
        error);
    busy.reset();
    if (!ok) {
        Logger::GetObj()->Error(what + "失败：" + error);
        Ofd_Messages::Critical(this, "错误", error);
    }
    emit modifiedChanged(getIsDocumentChanged());
    return ok;
}

// Saves under another name, or as a PDF file when that type or name is chosen.
void ofd_filedisplaywindow::saveToPreesed()
{
    QString filter;
    const QString path = Ofd_FileDialogs::SaveFile(this, "保存文件", m_filePath,
                                                      QString("ofd文件(*.ofd);;") + kPdfFilter, &filter);
    if (path.isEmpty())
        return;
    if (filter == kPdfFilter || path.endsWith(".pdf", Qt::CaseInsensitive))
        exportPdf(PdfPath(path));
    else
        saveAs(path.endsWith(".ofd", Qt::CaseInsensitive) ? path : path + ".ofd");
}

bool ofd_filedisplaywindow::saveAs(const QString& path)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session)
        return false;
    const std::string file = QFile::encodeName(path).toStdString();
    Logger::GetObj()->Info("另存为：" + path);
    if (!writeDocument(Ofd_DocumentJobs::SaveAs, "正在保存",
                       [session, file](std::string& error) { return session->SaveAs(file, error); }))
        return false;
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
    if (!Ofd_Global::m_isInstallQvraClient || !m_loaded)
        return;
    const auto& workflow = Ofd_StampingState::m_Ukey;
    if (Ofd_StampingState::m_SelectedSeal && workflow && workflow->IsLoggedIn()) {
        if (changeCursor) {
            startStamping();
            return;
        }
        auto* preview = new Ofd_SealPreviewFrame(this);
        for (const ofdSession::KeySeal& seal : workflow->Seals())
            preview->AddSeal(seal);
        preview->ShowSealByIndex(Ofd_StampingState::m_SelectedSealIndex);
        preview->show();
        return;
    }
    auto* pin = new Ofd_PinInputFrame(this);
    pin->setIsChangeCursor(changeCursor);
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
        Ofd_StampingState::m_StampPlan = plan;
        stampSettingPreesed(true);
    });
    pages->show();
}

void ofd_filedisplaywindow::startStamping()
{
    if (Ofd_StampingState::m_SelectedSeal)
        Ofd_StampCursor::Begin(*Ofd_StampingState::m_SelectedSeal, Ofd_StampingState::m_SealWidth, m_zoomRatio);
}

// ---- events ----

void ofd_filedisplaywindow::showEvent(QShowEvent* event)
{
    if (m_document && m_document->session())
        Ofd_Global::m_OfdReander = m_document->session();
    QWidget::showEvent(event);
}

void ofd_filedisplaywindow::mousePressEvent(QMouseEvent* event)
{
    m_toolBar->closeActQuitStamp();
    QWidget::mousePressEvent(event);
}

// ---- find, select, copy ----

void ofd_filedisplaywindow::openFindBar() { m_findBar->open(); }

void ofd_filedisplaywindow::findNext()
{
    if (!m_findBar->isVisible() || m_findBar->query().isEmpty())
        openFindBar();
    else
        m_finder->next();
}

void ofd_filedisplaywindow::findPrevious()
{
    if (!m_findBar->isVisible() || m_findBar->query().isEmpty())
        openFindBar();
    else
        m_finder->previous();
}

void ofd_filedisplaywindow::refreshMarks(int page)
{
    if (page < 1 || page > m_labels.size())
        return;
    const int index = page - 1;
    const FindResults& found = m_finder->results();
    m_labels[index]->setMarks(found.BoxesOn(index), found.CurrentBoxesOn(index),
                              m_selector->page() == index ? m_selector->selection().boxes : std::vector<QRectF>());
}

// Brings a match into view: the page scrolls only when the match is not in view already.
void ofd_filedisplaywindow::showMatch(int page, const QRectF& boxMm)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session || page < 0 || page >= m_pageSizes.size())
        return;
    const ofdRender::PageGeometry geometry(session->PageBox(page), m_zoomRatio * ofdBase::kViewerZoomFactor, m_angle);
    const QRectF box = geometry.ToImage(boxMm);
    const QScrollBar* vertical = m_scrollArea->verticalScrollBar();
    const int viewHeight = m_scrollArea->viewport()->height();
    const int top = ViewRules::OffsetOfPage(pageHeights(), kPageSpacing, page + 1) + static_cast<int>(box.top());
    if (top < vertical->value() || top + box.height() > vertical->value() + viewHeight)
        gotoPageByIndex(page + 1, qMax(0, static_cast<int>(box.top()) - viewHeight / 3));
    else
        makeCurrent(page + 1);

    QScrollBar* horizontal = m_scrollArea->horizontalScrollBar();
    if (page < m_labels.size()) {
        const int viewWidth = m_scrollArea->viewport()->width();
        const int left = m_labels[page]->x() + static_cast<int>(box.left());
        if (left < horizontal->value() || left + box.width() > horizontal->value() + viewWidth)
            horizontal->setValue(left - viewWidth / 3);
    }
}

void ofd_filedisplaywindow::setSelectTool(bool on)
{
    m_selectTool = on;
    m_toolBar->setPointerChecked(on);
    for (Ofd_PictureLable* label : m_labels)
        label->setSelecting(on);
}

void ofd_filedisplaywindow::copySelection() { m_selector->copy(); }

void ofd_filedisplaywindow::selectPageText()
{
    if (m_loaded)
        m_selector->selectPage(m_currentPage - 1);
}

void ofd_filedisplaywindow::showPageMenu(Ofd_PictureLable* label, const QPoint& at)
{
    QMenu menu(this);
    QAction* copy = menu.addAction("复制", this, &ofd_filedisplaywindow::copySelection, QKeySequence::Copy);
    copy->setEnabled(!m_selector->selection().IsEmpty());
    const int page = label->objectName().toInt();
    menu.addAction("全选本页", this, [this, page] { m_selector->selectPage(page - 1); }, QKeySequence::SelectAll);
    QAction* tool = menu.addAction("选择工具", this, [this](bool on) { setSelectTool(on); });
    tool->setCheckable(true);
    tool->setChecked(m_selectTool);
    menu.addSeparator();
    menu.addAction("查找", this, &ofd_filedisplaywindow::openFindBar, QKeySequence::Find);
    menu.addSeparator();
    menu.addAction("打印", this, &ofd_filedisplaywindow::printPreesed, QKeySequence::Print);
    menu.addAction("另存为PDF", this, &ofd_filedisplaywindow::saveAsPdfPreesed);
    menu.addAction("导出图片", this, &ofd_filedisplaywindow::exportImagesPreesed);
    menu.addSeparator();
    menu.addAction("文档属性", this, &ofd_filedisplaywindow::showProperties, QKeySequence(Qt::CTRL + Qt::Key_D));
    for (QAction* action : menu.actions())
        action->setShortcutVisibleInContextMenu(true);
    menu.exec(label->mapToGlobal(at));
}

// ---- print and export ----

void ofd_filedisplaywindow::printPreesed()
{
    if (!m_loaded || m_jobs->isBusy())
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QFileInfo(m_filePath).fileName());
    if (Ofd_Print::AskPrintSettings(*printer, m_currentPage, m_totalPages, this))
        print(printer);
}

void ofd_filedisplaywindow::print(std::shared_ptr<QPrinter> printer)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session || m_jobs->isBusy())
        return;
    const std::vector<int> pages = Ofd_Print::PrintOrder(*printer, m_currentPage, m_totalPages);
    Logger::GetObj()->Info(QString("打印%1页：%2").arg(pages.size()).arg(m_filePath));
    startOutput(Ofd_DocumentJobs::Print, "正在打印", [session, printer, pages](const std::atomic<bool>* cancel,
                                                     const Ofd_OutputThread::Progress& progress, QString& error) {
        return Ofd_Print::PrintPages(*session, *printer, pages, cancel, progress, error);
    });
}

void ofd_filedisplaywindow::saveAsPdfPreesed()
{
    if (!m_loaded || m_jobs->isBusy())
        return;
    const QString path = Ofd_FileDialogs::SaveFile(this, "另存为PDF", PdfPath(m_filePath), kPdfFilter);
    if (!path.isEmpty())
        exportPdf(PdfPath(path));
}

void ofd_filedisplaywindow::exportPdf(const QString& path)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session || m_jobs->isBusy())
        return;
    Logger::GetObj()->Info("另存为PDF：" + path);
    const std::string file = QFile::encodeName(path).toStdString();
    startOutput(Ofd_DocumentJobs::ExportPdf, "正在导出PDF", [session, file](const std::atomic<bool>* cancel, const Ofd_OutputThread::Progress& progress,
                                              QString& error) {
        ofdSession::ExportRequest request;
        request.cancel = cancel;
        request.progress = progress;
        std::string reason;
        const bool ok = session->ExportPdf(file, request, reason);
        error = QString::fromStdString(reason);
        return ok;
    });
}

void ofd_filedisplaywindow::exportImagesPreesed()
{
    if (!m_loaded || m_jobs->isBusy())
        return;
    const QString folder = Ofd_FileDialogs::Folder(this, "导出图片到", QFileInfo(m_filePath).absolutePath());
    if (!folder.isEmpty())
        exportImages(folder);
}

void ofd_filedisplaywindow::exportImages(const QString& folder)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session || m_jobs->isBusy())
        return;
    Logger::GetObj()->Info("导出图片：" + folder);
    const QString name = QFileInfo(m_filePath).completeBaseName();
    startOutput(Ofd_DocumentJobs::ExportImages, "正在导出图片",
                [session, folder, name](const std::atomic<bool>* cancel, const Ofd_OutputThread::Progress& progress,
                                        QString& error) {
                    return PageImages::Write(*session, folder, name, cancel, progress, error);
                });
}

void ofd_filedisplaywindow::showSignatures()
{
    startVerification();
    if (!m_leftToolBar->signaturePanel())
        m_leftToolBar->toolBarClicked(m_leftToolBar->signButton()->objectName());
}

void ofd_filedisplaywindow::showProperties()
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (session)
        (new Ofd_PropertiesDialog(DocumentProperties::Of(*session), this))->show();
}

void ofd_filedisplaywindow::startOutput(Ofd_DocumentJobs::Kind kind, const QString& what,
                                        const Ofd_DocumentJobs::Work& work)
{
    if (!m_jobs->start(kind, work))
        return;
    m_outputWhat = what;
    m_outputProgress = new QProgressDialog(what + "…", "取消", 0, m_totalPages, this);
    m_outputProgress->setWindowTitle("提示");
    m_outputProgress->setWindowModality(Qt::WindowModal);
    m_outputProgress->setMinimumDuration(400);
    m_outputProgress->setAutoClose(false);
    m_outputProgress->setAutoReset(false);
    m_outputProgress->setValue(0);
    connect(m_outputProgress, &QProgressDialog::canceled, m_jobs, &Ofd_DocumentJobs::cancelAll);
}

void ofd_filedisplaywindow::outputProgress(int done, int total)
{
    if (!m_outputProgress)
        return;
    m_outputProgress->setMaximum(total);
    m_outputProgress->setValue(done);
    m_outputProgress->setLabelText(QString("%1…第 %2 / %3 页").arg(m_outputWhat).arg(done).arg(total));
}

void ofd_filedisplaywindow::outputEnded(bool ok, bool cancelled, const QString& error)
{
    if (m_outputProgress)
        m_outputProgress->deleteLater();
    m_outputProgress = nullptr;
    Logger::GetObj()->Info(m_outputWhat + (ok ? "完成" : cancelled ? "已取消" : "失败：" + error));
    if (!ok && !cancelled)
        Ofd_Messages::Critical(this, "错误", error);
    emit outputFinished(ok);
}

// ---- side panel ----

void ofd_filedisplaywindow::leftToolbarPreesed(QString name)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (name.contains("Sign")) {
        if (m_verification.document)
            m_leftToolBar->setSignatures(*m_verification.document, m_verification.reports);
    } else if (name.contains("Thumbnails")) {
        m_leftToolBar->leftToolbarSetThumbnails(session);
    } else if (name.contains("Attach")) {
        m_leftToolBar->leftToolbarSetAttachments(session);
    } else if (session) {
        m_leftToolBar->setOutlines(*session->Document());
    }
}

void ofd_filedisplaywindow::startVerification()
{
    const auto session = m_document ? m_document->session() : nullptr;
    dropVerification();
    if (!session)
        return;
    m_verdictBar->setVerifying(session->Document()->GetSignatureCount());
    // Verification runs on a job of its own; a result no longer wanted is dropped, never
    // waited for.
    const int job = m_signJob;
    auto* thread = new Ofd_SignThread(Ofd_SignThread::SealList, session);
    connect(thread, &Ofd_SignThread::signaturesVerified, this, [this, job](const Ofd_Verification& verification) {
        if (job == m_signJob)
            showVerification(verification);
    });
    thread->Launch();
}

void ofd_filedisplaywindow::dropVerification()
{
    ++m_signJob;
    m_verification = Ofd_Verification();
}

void ofd_filedisplaywindow::showVerification(const Ofd_Verification& verification)
{
    m_verification = verification;
    m_verdicts.clear();
    for (const ofdSession::SignatureReport& report : verification.reports)
        m_verdicts.insert(report.index, SignatureVerdict::StatusOf(report));
    for (Ofd_PictureLable* label : m_labels)
        label->setVerdicts(m_verdicts);
    m_verdictBar->setReports(verification.reports);
    m_leftToolBar->setSignatures(*verification.document, verification.reports);
    emit signaturesVerified();
}

void ofd_filedisplaywindow::addSignature(int index)
{
    emit modifiedChanged(true);
    m_currentPage = index;
    request(Ofd_Document::Refresh);
    startVerification();
}

void ofd_filedisplaywindow::gotoTarget(const PanelTarget& target)
{
    if (target.pageIndex < 0 || target.pageIndex >= m_totalPages)
        return;
    const int page = target.pageIndex + 1;
    if (target.sealBoxMm.isNull()) {
        gotoPageByIndex(page);
    } else {
        const auto session = m_document->session();
        const ofdRender::PageGeometry geometry(session->PageBox(target.pageIndex),
                                               m_zoomRatio * ofdBase::kViewerZoomFactor, m_angle);
        // A little room above the seal, so that it does not touch the top of the view.
        gotoPageByIndex(page, qMax(0, static_cast<int>(geometry.ToImage(target.sealBoxMm).top()) - 20));
    }
    if (target.fitPage)
        fitPage();
}
