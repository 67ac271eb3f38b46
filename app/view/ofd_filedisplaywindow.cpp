/*
 * A widget that shows one OFD document with its toolbars, find bar, side panel, verdict bar and a
 * scroll area of pages. Ofd_Document opens the file and draws pages away from this thread, and
 * hands the results back through signals: opened, pagesMeasured and pageReady. Zoom ratio, angle,
 * fit mode and current page (1-based here, 0-based in the scroll area and text tools) are held
 * here and pushed to the scroll area by applyView. Save, save-as and undo wait on m_jobs, while
 * print and export run in the background under a cancellable progress dialog. Stamping runs on an
 * Ofd_SignThread, and signature verification on another thread whose stale results are discarded
 * through the m_signJob counter.
 */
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
#include "Ofd_Print.h"
#include "Ofd_PinInputFrame.h"
#include "PageImages.h"
#include "Ofd_PropertiesDialog.h"
#include "Ofd_SealPreviewFrame.h"
#include "Ofd_SignThread.h"
#include "Ofd_SignatureVerificationinfo.h"
#include "Ofd_TrustEvents.h"
#include "Ofd_VerdictBar.h"
#include "VerdictBadge.h"
#include "Ofd_StampCursor.h"
#include "Ofd_StampPagesFrame.h"
#include "Ofd_TextSelector.h"
#include "Ofd_ToolBarSelf.h"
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
#include <QVBoxLayout>

#include <utility>

namespace {

using ofdPublic::Logger;

// Truncates to a whole percent; the small addend keeps a product just under a whole number, as
// float rounding can give, from coming out one percent low.
int Percent(float ratio) { return static_cast<int>(ratio * 100.0f + 0.001f); }

// `path` with the suffix .pdf, in place of .ofd where it has that.
QString PdfPath(const QString& path)
{
    if (path.endsWith(".pdf", Qt::CaseInsensitive))
        return path;
    // For example, "a.OFD" gives "a.pdf", "a.pdf" is kept, and "a.txt" gives "a.txt.pdf".
    return (path.endsWith(".ofd", Qt::CaseInsensitive) ? path.chopped(4) : path) + ".pdf";
}

// saveToPreesed compares the filter the dialog reports against this same string, so the dialog
// must be given it unchanged.
const char* const kPdfFilter = "PDF文件(*.pdf)";

}  // namespace

ofd_filedisplaywindow::ofd_filedisplaywindow(const QString& path, QWidget* parent) : QWidget(parent)
{
    setObjectName("ofd_filedisplaywindow");
    m_jobs = new Ofd_DocumentJobs(this);
    // Progress from every job kind goes to outputProgress, which does nothing while no output
    // dialog is open.
    connect(m_jobs, &Ofd_DocumentJobs::progress, this, [this](Ofd_DocumentJobs::Kind, int done, int total) {
        outputProgress(done, total);
    });
    connect(m_jobs, &Ofd_DocumentJobs::finished, this,
            [this](Ofd_DocumentJobs::Kind kind, bool ok, bool cancelled, const QString& error) {
                // Only the background output kinds end here; Save, SaveAs and Undo are awaited in
                // writeDocument, which reports their failures itself.
                if (kind == Ofd_DocumentJobs::ExportPdf || kind == Ofd_DocumentJobs::ExportImages
                    || kind == Ofd_DocumentJobs::Print)
                    outputEnded(ok, cancelled, error);
            });
    // The order matters: loadDocument uses the widgets made by buildLayout and the finder and
    // selector made by connectTextTools, so it comes last.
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
    // Removes every connection from the scroll area, including the one that passes page requests
    // to the document controller.
    m_scrollArea->disconnect();
    m_jobs->disconnect(this);
    // The stamp thread has this window as parent, so it is waited for before the window and the
    // thread are destroyed.
    if (m_stampThread)
        m_stampThread->wait();
    // Bumps the verification job number, so a check still running can no longer show its result.
    dropVerification();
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
    // Stretch 1 here against 40 for the document column, so nearly all extra width goes to the
    // pages.
    row->addWidget(m_leftToolBar, 1);
    connect(m_leftToolBar, &Ofd_LeftToolBar::signalToolBarClicked, this, &ofd_filedisplaywindow::leftToolbarPreesed);
    connect(m_leftToolBar, &Ofd_LeftToolBar::jumpTo, this, &ofd_filedisplaywindow::gotoTarget);
    connect(m_leftToolBar, &Ofd_LeftToolBar::signatureDetailsRequested, this, [this](int number) {
        Ofd_SignatureVerificationinfo::Open(this, m_document ? m_document->session() : nullptr, number);
    });
    connect(&Ofd_TrustEvents::instance(), &Ofd_TrustEvents::trustChanged, this, [this] {
        // Trust changes before loading ends are ignored; documentOpened starts the first check
        // itself.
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
    m_scrollArea->setStyleSheet("QAbstractScrollArea{border:1px solid #D0D8D8;}");
    documentColumn->addWidget(m_scrollArea, 1);
    row->addLayout(documentColumn, 40);
    // PageDown, Home, End and Ctrl+= act on the pages as soon as the window shows.
    setFocusProxy(m_scrollArea);
    // The scroll area always gets the zoom ratio times kViewerZoomFactor; the same product is used
    // for seal geometry in gotoTarget.
    m_scrollArea->setView(m_zoomRatio * ofdBase::kViewerZoomFactor, m_angle, QPointF());

    connect(m_scrollArea, &Ofd_ScrollArea::scrolledByUser, this, &ofd_filedisplaywindow::updatePageNum);
    connect(m_scrollArea, &Ofd_ScrollArea::zoomWheel, this, [this](int direction, QPointF at) {
        // Steps from the shown percent and keeps the point under the wheel in place; for example,
        // 125% wheeled up becomes 150%.
        const int percent = direction > 0 ? ViewRules::ZoomInPercent(Percent(m_zoomRatio))
                                          : ViewRules::ZoomOutPercent(Percent(m_zoomRatio));
        setZoomRatio(percent / 100.0f, at);
    });
    // fit returns at once for Fit::None, so a resize refits only while a fit mode holds.
    connect(m_scrollArea, &Ofd_ScrollArea::viewResized, this, [this] { fit(m_fit); });
    connect(m_scrollArea, &Ofd_ScrollArea::sealClicked, this, &ofd_filedisplaywindow::showVerifyCertificateInfo);
    connect(m_scrollArea, &Ofd_ScrollArea::stampClicked, this, &ofd_filedisplaywindow::stampAt);
    connect(m_scrollArea, &Ofd_ScrollArea::textGesture, this, &ofd_filedisplaywindow::textGesture);
    m_scrollArea->setSealPainter([this](QPainter& painter, const QRectF& sealRect, int signatureNumber) {
        // m_verdicts is filled by showVerification; a seal whose signature has no entry is painted
        // without a badge.
        const auto verdict = m_verdicts.constFind(signatureNumber);
        if (verdict != m_verdicts.constEnd())
            PaintVerdictBadge(painter, sealRect, *verdict);
    });
    connect(m_scrollArea, &Ofd_ScrollArea::pageMenuRequested, this, &ofd_filedisplaywindow::showPageMenu);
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
        // The shortcuts fire only while focus is inside this window, so several windows can carry
        // the same keys side by side.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // pageUp moves to the following page and pageDown to the previous one, so PageDown and Space
    // go forward and PageUp goes back.
    add(QKeySequence(Qt::Key_PageDown), [this] { pageUp(); });
    add(QKeySequence(Qt::Key_Space), [this] { pageUp(); });
    add(QKeySequence(Qt::Key_PageUp), [this] { pageDown(); });
    add(QKeySequence(Qt::Key_Home), [this] { gotoPageByIndex(1); });
    // Before loading m_totalPages is 0, and gotoPageByIndex then does nothing.
    add(QKeySequence(Qt::Key_End), [this] { gotoPageByIndex(m_totalPages); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Equal), [this] { zoomIn(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Plus), [this] { zoomIn(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Minus), [this] { zoomOut(); });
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
        // Clearing the finder removes the match marks, and focus goes back to the pages so the
        // paging keys work again.
        m_finder->clear();
        m_scrollArea->setFocus();
    });
    connect(m_finder, &Ofd_FindController::countChanged, m_findBar, &Ofd_FindBar::setCount);
    // The finder and the selector report 0-based pages, while refreshMarks takes 1-based ones.
    connect(m_finder, &Ofd_FindController::pageMarksChanged, this, [this](int page) { refreshMarks(page + 1); });
    connect(m_finder, &Ofd_FindController::allMarksChanged, this, &ofd_filedisplaywindow::refreshAllMarks);
    connect(m_finder, &Ofd_FindController::currentMatchChanged, this, &ofd_filedisplaywindow::showMatch);
    connect(m_selector, &Ofd_TextSelector::selectionChanged, this, [this](int page) { refreshMarks(page + 1); });
}

void ofd_filedisplaywindow::loadDocument(const QString& path)
{
    if (m_document)
        m_scrollArea->disconnect(m_document);
    Ofd_Document::Retire(m_document);
    dropVerification();
    m_verdicts.clear();
    m_verdictBar->hide();
    m_leftToolBar->closeLeftToolBar();
    m_filePath = path;
    m_loaded = false;
    m_firstPageShown = false;
    m_totalPages = 0;
    // Times the load up to the first page shown, which pageReady logs.
    m_openTimer.start();
    m_document = new Ofd_Document(this);
    connect(m_document, &Ofd_Document::opened, this, &ofd_filedisplaywindow::documentOpened);
    connect(m_document, &Ofd_Document::pagesMeasured, this, [this](int first, QVector<ofdBase::ST_Box> boxes) {
        m_scrollArea->setPageBoxes(first, boxes);
        // New page sizes move the pages, so every mark is placed again.
        refreshAllMarks();
    });
    connect(m_document, &Ofd_Document::pageReady, this, &ofd_filedisplaywindow::pageReady);
    connect(m_document, &Ofd_Document::showMsg, this, &ofd_filedisplaywindow::showMsg);
    connect(m_document, &Ofd_Document::openStared, this, &ofd_filedisplaywindow::openStarted);
    connect(m_document, &Ofd_Document::openFinished, this, &ofd_filedisplaywindow::openFinished);
    // The controller takes the view's wishes on this thread and draws on its own.
    Ofd_Document* document = m_document;
    // The lambda holds the controller itself, with the controller as context, so the connection
    // ends when that controller is destroyed and does not follow m_document to a later one.
    connect(m_scrollArea, &Ofd_ScrollArea::pagesWanted, m_document,
            [document](const QVector<Ofd_PageRequest>& wanted) { document->request(wanted); });
    // The view and the text tools stay empty until documentOpened hands over the new pages and
    // session.
    m_scrollArea->setPages({});
    m_finder->setDocument({});
    m_selector->setDocument({});
    m_document->open(path);
}

bool ofd_filedisplaywindow::getIsDocumentChanged() const
{
    const auto session = m_document ? m_document->session() : nullptr;
    // False while no document is open or its session is not there yet.
    return session && session->IsModified();
}

QString ofd_filedisplaywindow::getOpenFileNames(QWidget* parent)
{
    const QString path = Ofd_FileDialogs::OpenFile(parent, "请选择", Ofd_Global::GetLastOpenFileDir(), "OFD(*.ofd)");
    // A cancelled dialog gives an empty path and leaves the remembered folder as it is.
    if (!path.isEmpty())
        Ofd_Global::SetLastOpenFileDir(QFileInfo(path).absolutePath());
    return path;
}

// ---- controller results ----

void ofd_filedisplaywindow::documentOpened(int totalPages, const QVector<ofdBase::ST_Box>& boxes)
{
    m_loaded = true;
    m_totalPages = totalPages;
    // Keeps the page shown before a reload where the new document still has it; for example, page
    // 5 of a document now 3 pages long becomes 3.
    m_currentPage = std::min(m_currentPage, totalPages);
    emit setTatolPageNum(totalPages);
    emit updateToolBarRadioComboBox(Percent(m_zoomRatio));
    m_scrollArea->setPages(boxes);
    m_scrollArea->setCurrentPage(m_currentPage - 1);
    m_finder->setDocument(m_document->session());
    m_selector->setDocument(m_document->session());
    if (m_findBar->isVisible() && !m_findBar->query().isEmpty())
        m_finder->find(m_findBar->query(), m_findBar->matchCase(), 0);
    Ofd_Global::AddRecentFile(m_filePath);
    if (isVisible()) {
        // Only a window on screen makes itself the global session; a hidden one does so later in
        // showEvent.
        Ofd_Global::m_OfdReander = m_document->session();
        m_scrollArea->setFocus();
    }
    startVerification();
}

void ofd_filedisplaywindow::pageReady(const Ofd_page& page)
{
    m_scrollArea->takePage(page);
    // The first page drawn for this load logs the open time and emits documentShown once;
    // m_firstPageShown is reset by each loadDocument.
    if (!m_firstPageShown && m_scrollArea->page(page.Request().page)) {
        m_firstPageShown = true;
        Logger::GetObj()->Info(QString("首页已显示，用时%1毫秒：%2").arg(m_openTimer.elapsed()).arg(m_filePath));
        emit documentShown();
    }
}

void ofd_filedisplaywindow::showMsg(QString msg, int errorCode)
{
    // The busy indicator is closed first, so it does not stay over the message.
    openFinished();
    // A document that could not be opened shows no page number or zoom behind the message.
    if (errorCode == -1) {
        m_toolBar->hide();
        m_leftToolBar->hide();
    }
    Ofd_Messages::Warning(this, msg);
    // Error code -1 means the document could not be opened; the window asks to be closed once the
    // message has been seen.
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
    // std::exchange clears the flag and returns its old value, so the indicator is hidden once per
    // opening.
    if (std::exchange(m_opening, false))
        Ofd_Global::hideProgressDlg();
}

// ---- paging ----

void ofd_filedisplaywindow::makeCurrent(int page)
{
    // Pages below 1 and the page already current are ignored, so setCurrPageNum is only emitted on
    // a real change.
    if (page < 1 || page == m_currentPage)
        return;
    m_currentPage = page;
    m_scrollArea->setCurrentPage(page - 1);
    emit setCurrPageNum(page);
}

// pageAtTop is 0-based.
void ofd_filedisplaywindow::updatePageNum() { makeCurrent(m_scrollArea->pageAtTop() + 1); }

void ofd_filedisplaywindow::pageIndexChanged(int index)
{
    // The toolbar reported this page itself, so nothing is emitted back to it.
    m_currentPage = index;
    m_scrollArea->setCurrentPage(index - 1);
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
    // For example, index 0 becomes 1 and 99 in a 10-page document becomes 10. step is passed on as
    // an offset into the page; showMatch and gotoTarget use it.
    index = qBound(1, index, m_totalPages);
    m_scrollArea->scrollToPage(index - 1, step);
    makeCurrent(index);
}

// ---- zoom and rotation ----

void ofd_filedisplaywindow::setZoomRatio(float ratio, const QPointF& anchor)
{
    // Any explicit zoom ends fit mode; fit sets the mode again after calling this.
    m_fit = Fit::None;
    ratio = ViewRules::ClampRatio(ratio);
    // Ratios within the same whole percent count as equal; for example, 1.251 and 1.25 are both
    // 125, and nothing is redrawn.
    if (Percent(ratio) == Percent(m_zoomRatio))
        return;
    m_zoomRatio = ratio;
    applyView(anchor);
}

void ofd_filedisplaywindow::applyView(const QPointF& anchor)
{
    emit updateToolBarRadioComboBox(Percent(m_zoomRatio));
    if (Ofd_StampCursor::IsActive())
        startStamping();  // the cursor keeps the seal's size and turn on the page
    m_scrollArea->setView(m_zoomRatio * ofdBase::kViewerZoomFactor, m_angle, anchor);
    // Marks are in page pixels, so a new scale or angle needs them placed again.
    refreshAllMarks();
}

// Marks are kept in page pixels: after a change of the layout they are placed anew.
void ofd_filedisplaywindow::refreshAllMarks()
{
    for (int page : m_scrollArea->markedPages())
        refreshMarks(page + 1);
}

void ofd_filedisplaywindow::setAngle(int angle)
{
    m_angle = angle;
    applyView(QPointF());
}

// Fits the current page to the view, and again whenever the view is resized until the user
// zooms.
void ofd_filedisplaywindow::fit(Fit how)
{
    if (how == Fit::None || !m_loaded)
        return;
    // The current page's size in pixels at the present scale, which FitRatio scales against.
    const QSize page = m_scrollArea->pageLayout().pageSize(m_currentPage - 1);
    // Page fit matches the view's height only; width fit keeps 40 pixels of the view's width free.
    // For example, at 1.25 a 1125-pixel page in a 900-pixel view gives 1.0.
    const float ratio = how == Fit::Page ? ViewRules::FitRatio(m_zoomRatio, m_scrollArea->height(), page.height())
                                         : ViewRules::FitRatio(m_zoomRatio, m_scrollArea->width() - 40, page.width());
    setZoomRatio(ratio);
    // Set after setZoomRatio, which clears it, so later resizes fit again.
    m_fit = how;
}

void ofd_filedisplaywindow::fitPage() { fit(Fit::Page); }

void ofd_filedisplaywindow::fitWidth() { fit(Fit::Width); }

// For example, 125% becomes 150%; zoomOut takes 125% to 100%.
void ofd_filedisplaywindow::zoomIn() { setZoomRatio(ViewRules::ZoomInPercent(Percent(m_zoomRatio)) / 100.0f); }

void ofd_filedisplaywindow::zoomOut() { setZoomRatio(ViewRules::ZoomOutPercent(Percent(m_zoomRatio)) / 100.0f); }

// Takes a percent, as chosen in the toolbar box or 100 for Ctrl+0.
void ofd_filedisplaywindow::zoomOutIn(int radio) { setZoomRatio(radio / 100.0f); }

void ofd_filedisplaywindow::clockwiseRotation() { setAngle(ViewRules::RotateClockwise(m_angle)); }

void ofd_filedisplaywindow::contrarotate() { setAngle(ViewRules::RotateCounterClockwise(m_angle)); }

// ---- open, save, stamp ----

void ofd_filedisplaywindow::openFile()
{
    if (getIsDocumentChanged()) {
        const auto answer = Ofd_Messages::AskToSave(this, m_filePath);
        // Cancel keeps the current document, and so does Yes when saving fails; No goes on and
        // drops the changes.
        if (answer == Ofd_Messages::Cancel || (answer == Ofd_Messages::Yes && !savePreesed()))
            return;
    }
    const QString path = getOpenFileNames(Ofd_Global::m_MainDialog);
    // A non-null m_openElsewhere that returns true takes the path, and this window keeps its
    // document.
    if (path.isEmpty() || (m_openElsewhere && m_openElsewhere(path)))
        return;
    m_currentPage = 1;
    m_zoomRatio = ViewRules::kStartRatio;
    m_angle = 0;
    m_fit = Fit::None;
    // The reset view is pushed to the scroll area and the toolbar before the new file starts
    // loading.
    applyView(QPointF());
    emit setCurrPageNum(1);
    emit setTitleNane(QFileInfo(path).fileName());
    loadDocument(path);
}

bool ofd_filedisplaywindow::savePreesed()
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session)
        return false;
    // Nothing is written for an unchanged document, and that counts as success for openFile.
    if (!session->IsModified())
        return true;
    Logger::GetObj()->Info("保存：" + m_filePath);
    return writeDocument(Ofd_DocumentJobs::Save, "正在保存", [session](std::string& error) { return session->Save(error); });
}

void ofd_filedisplaywindow::undoPreesed()
{
    const auto session = m_document ? m_document->session() : nullptr;
    // No undo while another document job is running.
    if (!session || !session->CanUndo() || m_jobs->isBusy())
        return;
    Logger::GetObj()->Info("撤销签章：" + m_filePath);
    if (!writeDocument(Ofd_DocumentJobs::Undo, "正在撤销", [session](std::string& error) { return session->Undo(error); }))
        return;
    // Page images of the stamped state are dropped so pages are drawn again, and the signatures
    // are checked again.
    m_scrollArea->clearImages();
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
    // Closes the dialog before any error message, so the two are never shown together.
    busy.reset();
    if (!ok) {
        Logger::GetObj()->Error(what + "失败：" + error);
        Ofd_Messages::Critical(this, "错误", error);
    }
    // Emitted after failures too, since a failed write can still leave the session's state
    // changed.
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
    // The PDF filter or a .pdf name means export; otherwise .ofd is added where missing. For
    // example, "report" with the PDF filter becomes "report.pdf", and with the OFD filter
    // "report.ofd".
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
    // The path is put in the local 8-bit file name encoding the session takes.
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
    // Stamping needs the client installed and a document fully loaded.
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
    // The PIN frame reports the seal preview it opens; that preview's stamping request then starts
    // stamping mode here.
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
        // The page plan is stored in shared state for stampAt to read, and stamping mode starts at
        // once.
        Ofd_StampingState::m_StampPlan = plan;
        stampSettingPreesed(true);
    });
    pages->show();
}

void ofd_filedisplaywindow::startStamping()
{
    // The cursor gets the seal width in millimetres with the zoom, angle and device pixel ratio,
    // so it matches the seal's size on screen; applyView calls this again after each change of
    // view.
    if (Ofd_StampingState::m_SelectedSeal)
        Ofd_StampCursor::Begin(*Ofd_StampingState::m_SelectedSeal, Ofd_StampingState::m_SealWidth, m_zoomRatio, m_angle,
                               m_scrollArea->devicePixelRatioF());
}

// A left click in stamping mode: the selected seal centred on the page point clicked, on a
// stamp job this window owns (a zoom or a scroll does not end it).
void ofd_filedisplaywindow::stampAt(int page, const QPointF& centreMm)
{
    const auto document = m_document ? m_document->session() : nullptr;
    // Only one stamp job runs at a time: m_stampThread stays set until stampFinished.
    if (m_stampThread || !document || !Ofd_StampingState::m_SelectedSeal || !Ofd_StampingState::m_Ukey)
        return;
    Ofd_StampJob job;
    job.document = document;
    job.sealIndex = Ofd_StampingState::m_SelectedSealIndex;
    job.pageIndex = page;
    job.centreMm = centreMm;
    job.widthMm = Ofd_StampingState::m_SealWidth;
    job.plan = Ofd_StampingState::m_StampPlan;
    Logger::GetObj()->Info("签章");
    startStamp(job);
}

void ofd_filedisplaywindow::startStamp(const Ofd_StampJob& job)
{
    Ofd_Global::showProgressDlg();
    // The thread has this window as parent and reports back through addStampFinished on this
    // thread.
    m_stampThread = new Ofd_SignThread(Ofd_SignThread::AddStamp, Ofd_StampingState::m_Ukey, this);
    connect(m_stampThread, &Ofd_SignThread::addStampFinished, this, &ofd_filedisplaywindow::stampFinished);
    m_stampThread->setStampJob(job);
    m_stampThread->start(QThread::InheritPriority);
}

void ofd_filedisplaywindow::stampFinished(int result, const QString& message)
{
    // Waits until the thread has fully ended before deleting it.
    m_stampThread->wait();
    // The job is copied out before the thread is deleted, for a retry or to find the stamped page.
    Ofd_StampJob job = m_stampThread->stampJob();
    delete m_stampThread;
    m_stampThread = nullptr;
    Ofd_Global::hideProgressDlg();
    if (result == Ofd_SignThread::WouldBreakSignatures) {
        // The default answer is No; Yes runs the same job again with force set.
        if (Ofd_Messages::Question(this, message + "\n是否继续签章？", false) == Ofd_Messages::Yes) {
            job.force = true;
            startStamp(job);
        }
        return;
    }
    if (result != Ofd_SignThread::Stamped) {
        // The next stamp starts again with the PIN, as the key may have gone.
        Ofd_StampingState::m_SelectedSeal.reset();
        Ofd_Messages::Critical(this, "错误", "签章失败！\n" + message);
        return;
    }
    // pageIndex is 0-based; addSignature takes a 1-based page.
    addSignature(job.pageIndex + 1);
}

void ofd_filedisplaywindow::showVerifyCertificateInfo(int ref)
{
    // Clicks on a seal while the stamping cursor is active stamp rather than open the details.
    if (!Ofd_StampCursor::IsActive())
        Ofd_SignatureVerificationinfo::Open(this, m_document ? m_document->session() : nullptr, ref);
}

// ---- events ----

void ofd_filedisplaywindow::showEvent(QShowEvent* event)
{
    if (m_document && m_document->session())
        Ofd_Global::m_OfdReander = m_document->session();
    QWidget::showEvent(event);
    m_scrollArea->setFocus();
}

void ofd_filedisplaywindow::mousePressEvent(QMouseEvent* event)
{
    // A click on this widget's own area, not taken by a child, calls closeActQuitStamp on the
    // toolbar.
    m_toolBar->closeActQuitStamp();
    QWidget::mousePressEvent(event);
}

// ---- find, select, copy ----

void ofd_filedisplaywindow::openFindBar() { m_findBar->open(); }

void ofd_filedisplaywindow::findNext()
{
    // With the bar hidden or empty, F3 opens it for a query instead of stepping.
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
    const int index = page - 1;
    const FindResults& found = m_finder->results();
    // Takes a 1-based page. Selection boxes are sent only for the page the selector is on; other
    // pages get an empty list, which removes an old selection.
    m_scrollArea->setMarks(index, found.BoxesOn(index), found.CurrentBoxesOn(index),
                           m_selector->page() == index ? m_selector->selection().boxes : std::vector<QRectF>());
}

// Brings a match into view: the view moves only when the match is not in view already.
void ofd_filedisplaywindow::showMatch(int page, const QRectF& boxMm)
{
    if (page < 0 || page >= m_scrollArea->pageLayout().count())
        return;
    // The box in millimetres becomes page pixels, then content coordinates by adding the page's
    // place in the layout, the same frame as the view rectangle built from the scroll origin.
    const QRectF onPage = m_scrollArea->toPage(page, boxMm);
    const QRectF box = onPage.translated(m_scrollArea->pageLayout().pageRect(page).topLeft());
    const QRectF view(m_scrollArea->origin(), QSizeF(m_scrollArea->viewport()->size()));
    if (view.contains(box)) {
        makeCurrent(page + 1);
        return;
    }
    // Puts the match about a third down the view, never above the page's top. For example, a match
    // at 900 pixels on the page in a 600-pixel view gives an offset of 700.
    gotoPageByIndex(page + 1, qMax(0.0, onPage.top() - view.height() / 3));
    QScrollBar* horizontal = m_scrollArea->horizontalScrollBar();
    // Scrolls sideways only when the match sticks out left or right, placing its left edge a third
    // into the view.
    if (box.left() < view.left() || box.right() > view.right())
        horizontal->setValue(horizontal->value() + static_cast<int>(box.left() - view.left() - view.width() / 3));
}

void ofd_filedisplaywindow::setSelectTool(bool on)
{
    // The flag, the toolbar button and the scroll area are set together, both from the toolbar and
    // from the page menu.
    m_selectTool = on;
    m_toolBar->setPointerChecked(on);
    m_scrollArea->setSelecting(on);
}

void ofd_filedisplaywindow::textGesture(int page, const TextGesture& gesture) { m_selector->select(page, gesture); }

void ofd_filedisplaywindow::copySelection() { m_selector->copy(); }

void ofd_filedisplaywindow::selectPageText()
{
    // Selecting needs the pages of a loaded document.
    if (m_loaded)
        m_selector->selectPage(m_currentPage - 1);
}

void ofd_filedisplaywindow::showPageMenu(int page, const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* copy = menu.addAction("复制", this, &ofd_filedisplaywindow::copySelection, QKeySequence::Copy);
    // Copy is offered only when something is selected.
    copy->setEnabled(!m_selector->selection().IsEmpty());
    menu.addAction("全选本页", this, [this, page] { m_selector->selectPage(page); }, QKeySequence::SelectAll);
    // The action is checkable, so the slot gets its new checked state.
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
    // Runs modally; the menu lives on the stack and its actions end with it.
    menu.exec(globalPos);
}

// ---- print and export ----

void ofd_filedisplaywindow::printPreesed()
{
    if (!m_loaded || m_jobs->isBusy())
        return;
    // Shared, because the print job holds the printer after this function returns.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QFileInfo(m_filePath).fileName());
    // Returns false when the print dialog is cancelled.
    if (Ofd_Print::AskPrintSettings(*printer, m_currentPage, m_totalPages, this))
        print(printer);
}

void ofd_filedisplaywindow::print(std::shared_ptr<QPrinter> printer)
{
    const auto session = m_document ? m_document->session() : nullptr;
    if (!session || m_jobs->isBusy())
        return;
    // The page list, in print order, comes from the printer's chosen range and the current page.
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
    // PdfPath makes sure the chosen name ends in .pdf.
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
        // The cancel flag and progress callback come from the job runner, so the progress dialog's
        // Cancel stops the export.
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
    // completeBaseName keeps all but the last suffix; for example, "a.b.ofd" gives "a.b".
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
    // When the runner does not start the job, no dialog is opened and outputEnded is not expected.
    if (!m_jobs->start(kind, work))
        return;
    m_outputWhat = what;
    // The page count is only a first maximum; outputProgress sets the job's own total.
    m_outputProgress = new QProgressDialog(what + "…", "取消", 0, m_totalPages, this);
    m_outputProgress->setWindowTitle("提示");
    m_outputProgress->setWindowModality(Qt::WindowModal);
    m_outputProgress->setMinimumDuration(400);
    m_outputProgress->setAutoClose(false);
    // With auto close and reset off, the dialog stays up at its last value until outputEnded
    // deletes it.
    m_outputProgress->setAutoReset(false);
    m_outputProgress->setValue(0);
    // Cancel asks every running job to stop; the job then ends through finished with cancelled
    // set.
    connect(m_outputProgress, &QProgressDialog::canceled, m_jobs, &Ofd_DocumentJobs::cancelAll);
}

void ofd_filedisplaywindow::outputProgress(int done, int total)
{
    if (!m_outputProgress)
        return;
    m_outputProgress->setMaximum(total);
    m_outputProgress->setValue(done);
    // The label joins the job's text with the pages done and the total.
    m_outputProgress->setLabelText(QString("%1…第 %2 / %3 页").arg(m_outputWhat).arg(done).arg(total));
}

void ofd_filedisplaywindow::outputEnded(bool ok, bool cancelled, const QString& error)
{
    if (m_outputProgress)
        m_outputProgress->deleteLater();
    // Cleared either way, so later progress signals do nothing.
    m_outputProgress = nullptr;
    Logger::GetObj()->Info(m_outputWhat + (ok ? "完成" : cancelled ? "已取消" : "失败：" + error));
    // A cancelled job is logged but shows no error.
    if (!ok && !cancelled)
        Ofd_Messages::Critical(this, "错误", error);
    emit outputFinished(ok);
}

// ---- side panel ----

void ofd_filedisplaywindow::leftToolbarPreesed(QString name)
{
    const auto session = m_document ? m_document->session() : nullptr;
    // The panel is chosen by a word in the button's name. The signature list uses the last
    // verification result and stays as it is while none has come in; showVerification fills it
    // later.
    if (name.contains("Sign")) {
        if (m_verification.document)
            m_leftToolBar->setSignatures(*m_verification.document, m_verification.reports);
    } else if (name.contains("Thumbnails")) {
        m_leftToolBar->leftToolbarSetThumbnails(session);
    } else if (name.contains("Attach")) {
        m_leftToolBar->leftToolbarSetAttachments(session);
    } else if (session) {
        // The outline is shown only when a session exists.
        m_leftToolBar->setOutlines(*session->Document());
    }
}

void ofd_filedisplaywindow::startVerification()
{
    const auto session = m_document ? m_document->session() : nullptr;
    // Dropping first makes any check still running out of date before the new one starts.
    dropVerification();
    if (!session)
        return;
    // The bar shows a checking state with the number of signatures until the result comes in.
    m_verdictBar->setVerifying(session->Document()->GetSignatureCount());
    // Verification runs on a job of its own; a result no longer wanted is dropped, never
    // waited for.
    const int job = m_signJob;
    auto* thread = new Ofd_SignThread(Ofd_SignThread::SealList, session);
    connect(thread, &Ofd_SignThread::signaturesVerified, this, [this, job](const Ofd_Verification& verification) {
        // Only the newest check is shown; results from a dropped job number are ignored.
        if (job == m_signJob)
            showVerification(verification);
    });
    thread->Launch();
}

void ofd_filedisplaywindow::dropVerification()
{
    ++m_signJob;
    // Clears the stored result but not m_verdicts, so badges stay until the next result or load.
    m_verification = Ofd_Verification();
}

void ofd_filedisplaywindow::showVerification(const Ofd_Verification& verification)
{
    m_verification = verification;
    m_verdicts.clear();
    for (const ofdSession::SignatureReport& report : verification.reports)
        m_verdicts.insert(report.index, SignatureVerdict::StatusOf(report));
    // Repaints the pages so the badges change at once.
    m_scrollArea->viewport()->update();
    m_verdictBar->setReports(verification.reports);
    m_leftToolBar->setSignatures(*verification.document, verification.reports);
    emit signaturesVerified();
}

void ofd_filedisplaywindow::addSignature(int index)
{
    // Takes a 1-based page. The stamp changed the document, its pages must be drawn again, and its
    // signatures checked again.
    emit modifiedChanged(true);
    makeCurrent(index);
    m_scrollArea->clearImages();
    startVerification();
}

void ofd_filedisplaywindow::gotoTarget(const PanelTarget& target)
{
    // pageIndex is 0-based and must lie within the loaded pages.
    if (target.pageIndex < 0 || target.pageIndex >= m_totalPages)
        return;
    const int page = target.pageIndex + 1;
    if (target.sealBoxMm.isNull()) {
        gotoPageByIndex(page);
    } else {
        const auto session = m_document->session();
        // Built at the current scale and angle, so the seal box in millimetres maps to the pixels
        // of the shown page image.
        const ofdRender::PageGeometry geometry(session->PageBox(target.pageIndex),
                                               m_zoomRatio * ofdBase::kViewerZoomFactor, m_angle);
        // A little room above the seal, so that it does not touch the top of the view.
        gotoPageByIndex(page, qMax(0, static_cast<int>(geometry.ToImage(target.sealBoxMm).top()) - 20));
    }
    // Fitting comes after the jump, because fit measures m_currentPage, which gotoPageByIndex has
    // just set.
    if (target.fitPage)
        fitPage();
}
