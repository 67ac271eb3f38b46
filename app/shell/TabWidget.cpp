/*
 * Hosts the main window's tabs in a fixed order: home at 0, tools at 1, then one
 * ofd_filedisplaywindow per open document, and the add tab always last, so documents occupy
 * indices 2 through count() - 2. New documents are inserted just before the add tab, and
 * showOpenFile first compares canonical paths so the same file never opens twice. Selecting the
 * add tab never sticks: currentChanged moves the selection back, and tabBarClicked asks for a file
 * instead. Closing goes through discardTab, which ends the window's jobs before deleting it. The
 * tools tab acts on m_lastDocument, a guarded pointer that becomes null once that window is gone.
 */
#include "TabWidget.h"

#include "Ofd_Global.h"
#include "Ofd_MainPageFrame.h"
#include "Ofd_Messages.h"
#include "ofd_filedisplaywindow.h"

#include <QFileInfo>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Style for the home and tools tabs, with a red selected tab; on_TabWidget_currentChanged switches
// between this and kDocumentStyle.
const char* const kHomeStyle =
    "QTabBar::tab::selected{background-color: rgb(199, 52, 41); color: rgb(255, 255, 255); height: 38px;}"
    "QTabBar::tab::!selected{background-color: rgb(235, 235, 235); height: 38px;}"
    "QTabBar::tab::hover{background-color: rgb(211, 211, 211); height: 38px;}"
    "QTabWidget::pane{border-width: 1px; border-color: rgb(235, 235, 235); border-style: inset; "
    "background-color: rgb(240, 240, 240);}"
    "QTabWidget{background-color: rgb(240, 240, 240);}";

const char* const kDocumentStyle =
    "QTabBar::tab::selected{background-color: rgb(255, 255, 255); color: rgb(0, 0, 0); height: 38px;}"
    "QTabBar::tab::!selected{background-color: rgb(235, 235, 235); height: 38px;}"
    "QTabBar::tab::hover{background-color: rgb(211, 211, 211); height: 38px;}"
    "QTabWidget::pane{border-width: 1px; border-color: rgb(255, 255, 255); border-style: inset; "
    "background-color: rgb(252, 252, 252);}"
    "QTabWidget{background-color: rgb(252, 252, 252); border-color: rgb(235, 235, 235);}";

// Used alone as the window title, or after " - " when a document is in front.
const char* const kAppTitle = "SolvaneOFD印章阅读器";

QString CanonicalPath(const QString& path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a missing file, so that case falls back to the absolute path
    // and still compares by location.
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

}  // namespace

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent)
{
    setObjectName("TabWidget");
    resize(1204, 715);
    QFont font("微软雅黑", 13, 50);
    font.setStyle(QFont::StyleNormal);
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setTabShape(QTabWidget::Triangular);
    setElideMode(Qt::ElideNone);
    setTabsClosable(true);
    setMovable(false);

    auto* home = new QWidget;
    home->setObjectName("tabMainPage");
    auto* homeLayout = new QVBoxLayout(home);
    homeLayout->setObjectName("vLayout_tabMainPage");
    homeLayout->setSpacing(0);
    homeLayout->setContentsMargins(0, 0, 0, 0);
    m_mainPage = new Ofd_MainPageFrame(home);
    m_mainPage->setObjectName("widget");
    m_mainPage->setAcceptDrops(true);
    homeLayout->addWidget(m_mainPage);
    addTab(home, "主页");

    auto* tool = new QWidget;
    tool->setObjectName("tabTool");
    new QVBoxLayout(tool);
    tool->layout()->setObjectName("verticalLayout");
    auto* tools = new Ofd_ToolsPage(tool);
    tool->layout()->addWidget(tools);
    connect(tools, &Ofd_ToolsPage::toolChosen, this, &TabWidget::runTool);
    addTab(tool, "工具");

    auto* add = new QWidget;
    add->setObjectName("tabAdd");
    addTab(add, QIcon(":/images/res/add_file_11.png"), QString());
    setTabToolTip(2, "打开文件");
    setCurrentIndex(0);

    // These connections are made after the three addTab calls, so the currentChanged those calls
    // emitted went unhandled; initUI makes up for it.
    connect(this, &QTabWidget::tabBarClicked, this, &TabWidget::on_TabWidget_tabBarClicked);
    connect(this, &QTabWidget::currentChanged, this, &TabWidget::on_TabWidget_currentChanged);
    initUI();
    connect(this, &QTabWidget::tabCloseRequested, this, &TabWidget::on_CloseRequested);
    connect(m_mainPage, &Ofd_MainPageFrame::openFile, this, &TabWidget::addTabWidget);
    connect(m_mainPage, &Ofd_MainPageFrame::openRecentFile, this, [this](const QString& path) {
        if (!showOpenFile(path))
            openFile(path);
    });
}

void TabWidget::initUI()
{
    // Home, tools and add are the only tabs at this point; without this they would get close
    // buttons from setTabsClosable.
    for (int index : {0, 1, 2})
        tabBar()->setTabButton(index, QTabBar::RightSide, nullptr);
    tabBar()->setFocusPolicy(Qt::NoFocus);
    // Applies the home style and the first titles that the earlier currentChanged missed.
    on_TabWidget_currentChanged(0);
}

ofd_filedisplaywindow* TabWidget::documentAt(int index) const
{
    return qobject_cast<ofd_filedisplaywindow*>(widget(index));
}

ofd_filedisplaywindow* TabWidget::makeWindow(const QString& path)
{
    auto* window = new ofd_filedisplaywindow(path, this);
    connect(window, &ofd_filedisplaywindow::setTitleNane, this, &TabWidget::setTabTitle);
    connect(window, &ofd_filedisplaywindow::modifiedChanged, this, &TabWidget::updateTitles);
    connect(window, &ofd_filedisplaywindow::closeTab, this, qOverload<>(&TabWidget::closeTab));
    // Lets the window ask whether a file it chose is already open in another tab, and switch to
    // that tab if so.
    window->setOpenElsewhere([this](const QString& chosen) { return showOpenFile(chosen); });
    return window;
}

void TabWidget::insertDocument(int index, const QString& path)
{
    ofd_filedisplaywindow* window = makeWindow(path);
    insertTab(index, window, QFileInfo(path).fileName());
    setTabToolTip(index, path);
    setCurrentIndex(index);
}

void TabWidget::openFile(const QString& path) { insertDocument(count() - 1, path); }

bool TabWidget::showOpenFile(const QString& path)
{
    const QString wanted = CanonicalPath(path);
    // Only document tabs are searched; the first match wins.
    for (int index = 2; index < count() - 1; ++index) {
        ofd_filedisplaywindow* window = documentAt(index);
        if (window && CanonicalPath(window->getOpenedFileName()) == wanted) {
            setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

void TabWidget::on_TabWidget_tabBarClicked(int index)
{
    // Reacts only to a click on the add tab; every other tab selects itself normally.
    if (index <= 1 || index != count() - 1)
        return;
    const QString path = ofd_filedisplaywindow::getOpenFileNames(Ofd_Global::m_MainDialog);
    // An empty path means the chooser was cancelled; a file that is already open is shown rather
    // than opened again.
    if (path.isEmpty() || showOpenFile(path))
        return;
    m_lastSelectedIndex = index;
    insertDocument(index, path);
}

void TabWidget::addTabWidget() { on_TabWidget_tabBarClicked(count() - 1); }

void TabWidget::on_CloseRequested(int index) { closeTab(index); }

int TabWidget::closeTab(int index)
{
    // documentAt is null for home, tools, the add tab or an index out of range, so those cannot be
    // closed.
    ofd_filedisplaywindow* window = documentAt(index);
    if (!window)
        return -1;
    if (window->getIsDocumentChanged()) {
        const auto answer = Ofd_Messages::AskToSave(this, window->getOpenedFileName());
        // A save that failed keeps the tab, so the changes are not lost.
        if (answer == Ofd_Messages::Cancel || (answer == Ofd_Messages::Yes && !window->savePreesed()))
            return -1;
    }
    discardTab(index);
    return 0;
}

void TabWidget::discardTab(int index)
{
    ofd_filedisplaywindow* window = documentAt(index);
    window->jobs()->finish();
    // Taken before removeTab, because the count changes afterwards.
    const bool wasLastDocument = index == count() - 2;
    removeTab(index);
    delete window;
    // With documents at 2, 3, 4 and the add tab at 5: closing 4 selects 3, its left neighbour;
    // closing 3 selects 3, which is now the former 4. A count of 3 means no documents remain, so
    // home is selected.
    if (count() == 3)
        setCurrentIndex(0);
    else
        setCurrentIndex(wasLastDocument ? index - 1 : index);
}

bool TabWidget::askToSaveAll()
{
    QList<ofd_filedisplaywindow*> toSave;
    for (int index = 2; index < count() - 1; ++index) {
        ofd_filedisplaywindow* window = documentAt(index);
        if (!window->getIsDocumentChanged())
            continue;
        // Brings each changed document to the front so the user can see which one the prompt is
        // about.
        setCurrentIndex(index);
        const auto answer = Ofd_Messages::AskToSave(this, window->getOpenedFileName());
        if (answer == Ofd_Messages::Cancel)
            return false;
        if (answer == Ofd_Messages::Yes)
            toSave.append(window);
    }
    // Saving starts only after every prompt is answered, so a Cancel at any prompt leaves every
    // document unsaved and open.
    for (ofd_filedisplaywindow* window : toSave) {
        if (!window->savePreesed())
            return false;
    }
    return true;
}

void TabWidget::closeAllDocuments()
{
    // Always closes the first document; the rest shift down until only home, tools and add remain.
    while (count() > 3)
        discardTab(2);
}

int TabWidget::closeTab()
{
    auto* window = qobject_cast<ofd_filedisplaywindow*>(sender());
    // When not called by a window's signal, falls back to the tab selected last; out-of-range
    // results are ignored below.
    const int index = window ? indexOf(window) : m_lastSelectedIndex;
    if (index < 2 || index >= count() - 1)
        return 0;
    removeTab(index);
    // deleteLater, because the window emitted the signal that got us here and is still inside that
    // call.
    if (window)
        window->deleteLater();
    if (count() == 3)
        setCurrentIndex(0);
    else
        setCurrentIndex(index < count() - 1 ? index : index - 1);
    return 0;
}

// The title is ignored; all tab texts are rebuilt from each window's file name and modified state.
void TabWidget::setTabTitle(QString)
{
    updateTitles();
}

void TabWidget::updateTitles()
{
    for (int index = 2; index < count() - 1; ++index) {
        const ofd_filedisplaywindow* window = documentAt(index);
        if (!window)
            continue;
        const QString path = window->getOpenedFileName();
        setTabText(index, (window->getIsDocumentChanged() ? "*" : "") + QFileInfo(path).fileName());
        setTabToolTip(index, path);
    }
    const ofd_filedisplaywindow* front = currentDocument();
    window()->setWindowTitle(front ? tabText(currentIndex()) + " - " + kAppTitle : QString(kAppTitle));
}

void TabWidget::on_TabWidget_currentChanged(int index)
{
    // The add tab never stays selected: the selection returns to the last index if that is still
    // in front of the add tab, otherwise to home. That second setCurrentIndex runs this slot again
    // with the new index.
    if (index == count() - 1 && count() > 2) {
        setCurrentIndex(m_lastSelectedIndex < count() - 1 ? m_lastSelectedIndex : 0);
        return;
    }
    m_lastSelectedIndex = index;
    if (ofd_filedisplaywindow* window = documentAt(index))
        m_lastDocument = window;
    setStyleSheet(index <= 1 ? kHomeStyle : kDocumentStyle);
    updateTitles();
}

void TabWidget::runTool(Ofd_ToolsPage::Tool tool)
{
    // The tools tab is in front at this point, so currentDocument is null; the tool runs on the
    // document shown last instead, if that document still exists.
    ofd_filedisplaywindow* window = m_lastDocument;
    if (!window) {
        Ofd_Messages::Warning(this, "请先打开一个OFD文档，再使用此工具。");
        return;
    }
    setCurrentWidget(window);
    switch (tool) {
    case Ofd_ToolsPage::VerifyAll:
        window->showSignatures();
        break;
    case Ofd_ToolsPage::Stamp:
        window->stampSettingPreesed(true);
        break;
    case Ofd_ToolsPage::MultiPageStamp:
        window->stampPagesPreesed(false);
        break;
    case Ofd_ToolsPage::CrossPageStamp:
        window->stampPagesPreesed(true);
        break;
    case Ofd_ToolsPage::ExportPdf:
        window->saveAsPdfPreesed();
        break;
    case Ofd_ToolsPage::ExportImages:
        window->exportImagesPreesed();
        break;
    case Ofd_ToolsPage::Print:
        window->printPreesed();
        break;
    case Ofd_ToolsPage::Find:
        window->openFindBar();
        break;
    case Ofd_ToolsPage::Properties:
        window->showProperties();
        break;
    }
}

void TabWidget::cycleTabs(int direction)
{
    QList<int> stops{0};
    for (int index = 2; index < count() - 1; ++index)
        stops.append(index);
    // here is -1 when the tools tab is current, and qMax treats that as home. Adding stops.size()
    // keeps the modulo from going negative: with stops {0, 2, 3}, going back from home gives (0 -
    // 1 + 3) % 3 = 2, which is tab 3; going forward from tab 3 gives (2 + 1 + 3) % 3 = 0, which is
    // home.
    const int here = stops.indexOf(currentIndex());
    const int next = (qMax(here, 0) + direction + stops.size()) % stops.size();
    setCurrentIndex(stops[next]);
}
