/*
 * Builds the main window and, in its constructor, sets up the tabs, the logger, the busy
 * indicator, the key-library check and the keyboard commands in that order. Files reach openFile
 * from drops and callers, and it checks them before TabWidget opens them or shows their tab. On
 * close every document is asked about first, then all are closed and the geometry is saved. The
 * static Ofd_Global pointers are set here and cleared in the destructor.
 */
#include "MainWindow.h"

#include "KeyLibrarySetting.h"
#include "LogLocation.h"
#include "Logger.h"
#include "Ofd_Global.h"
#include "Ofd_StampingState.h"
#include "Ofd_Messages.h"
#include "Ofd_ProgressDialog.h"
#include "StampWorkflow.h"
#include "TabWidget.h"
#include "ofd_filedisplaywindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>

using ofdPublic::Logger;

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainWindow");
    resize(1500, 750);
    setWindowIcon(QIcon(":/images/res/appLogo.png"));
    setStyleSheet("QWidget#MainWindow{\n    background-color: rgb(235, 235, 235);\n}");
    menuBar()->setObjectName("menuBar");
    // A maximum height of 0 keeps the menu bar out of sight.
    menuBar()->setMaximumHeight(0);
    setWindowTitle("SolvaneOFD印章阅读器");
    // Called after resize, so the centred fallback uses 1500 × 750.
    placeWindow();

    m_tabs = new TabWidget;
    setCentralWidget(m_tabs);

    Logger* log = Logger::GetObj();
    log->SetMaxFileSize(LogLocation::kMaxLogBytes);
    // LogLocation finds the file from the executable's folder; encodeName gives the local 8-bit
    // form of the path.
    log->SetFileLog(true, QFile::encodeName(LogLocation::FilePath(QApplication::applicationDirPath())).constData());
    log->Info("Open SolvaneOFDReader");

    // Parented to the window, so it is destroyed with it; the destructor nulls the global pointer.
    Ofd_Global::m_ProgressDialog = new Ofd_ProgressDialog(this);
    setAcceptDrops(true);
    // A temporary workflow only probes the key library; without it the flag makes the viewer a
    // reader only.
    if (!ofdSession::StampWorkflow(KeyLibrarySetting::Request()).KeyLibraryLoaded()) {
        log->Info("检测到证书客户端未安装。");
        Ofd_Global::m_isInstallQvraClient = false;
    }
    Ofd_Global::m_MainDialog = this;
    addCommands();
}

MainWindow::~MainWindow()
{
    // The key logs out while its library is still loaded.
    Ofd_StampingState::m_SelectedSeal.reset();
    Ofd_StampingState::m_Ukey.reset();
    Ofd_Global::m_MainDialog = nullptr;
    Ofd_Global::m_ProgressDialog = nullptr;
}

// The size and place of the last run, else 1500 × 750 in the middle of the screen.
void MainWindow::placeWindow()
{
    if (restoreGeometry(Ofd_Global::MainWindowGeometry()))
        return;
    // Centred on the primary screen's available area, which leaves out panels and docks.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    QGuiApplication::primaryScreen()->availableGeometry()));
}

void MainWindow::addCommands()
{
    // Each command is an action on the window, so its shortcut works wherever focus is in the
    // window.
    const auto add = [this](const QKeySequence& keys, auto action) {
        auto* command = new QAction(this);
        command->setShortcut(keys);
        connect(command, &QAction::triggered, this, action);
        addAction(command);
    };
    // Wraps a captureless lambda, converted to a function pointer, so it runs only when a document
    // tab is current; without one the key does nothing.
    const auto withDocument = [this](void (*action)(ofd_filedisplaywindow*)) {
        return [this, action] {
            if (ofd_filedisplaywindow* window = m_tabs->currentDocument())
                action(window);
        };
    };
    add(QKeySequence::Open, [this] { m_tabs->addTabWidget(); });
    add(QKeySequence(Qt::CTRL + Qt::Key_S), withDocument([](ofd_filedisplaywindow* w) { w->savePreesed(); }));
    add(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S), withDocument([](ofd_filedisplaywindow* w) { w->saveToPreesed(); }));
    add(QKeySequence::Undo, withDocument([](ofd_filedisplaywindow* w) { w->undoPreesed(); }));
    add(QKeySequence(Qt::CTRL + Qt::Key_W), [this] {
        // Closes the current tab only when it holds a document.
        if (m_tabs->currentDocument())
            m_tabs->closeTab(m_tabs->currentIndex());
    });
    add(QKeySequence(Qt::CTRL + Qt::Key_Tab), [this] { m_tabs->cycleTabs(1); });
    // Ctrl+Shift+Tab usually arrives as Backtab, so both forms cycle backwards.
    add(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Backtab), [this] { m_tabs->cycleTabs(-1); });
    add(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Tab), [this] { m_tabs->cycleTabs(-1); });
    add(QKeySequence(Qt::CTRL + Qt::Key_Q), [this] { close(); });
    add(QKeySequence(Qt::Key_F11), [this] { isFullScreen() ? showNormal() : showFullScreen(); });
}

void MainWindow::openFile(const QString& path)
{
    const QFileInfo info(path);
    // The suffix is checked first and case-insensitively, so "a.OFD" opens and any other file is
    // refused with a message.
    if (info.suffix().compare("ofd", Qt::CaseInsensitive) != 0) {
        Ofd_Messages::Warning(this, "无法打开：" + path + "\n只能打开OFD文件（扩展名为.ofd）。");
        return;
    }
    if (!info.isFile()) {
        Ofd_Messages::Warning(this, "无法打开：" + path + "\n文件不存在。");
        return;
    }
    // When no tab shows the file already, its absolute path is opened in a new tab.
    if (!m_tabs->showOpenFile(path))
        m_tabs->openFile(info.absoluteFilePath());
}

void MainWindow::openFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        openFile(path);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Every question is asked before any document closes: cancelling keeps them all.
    if (!m_tabs->askToSaveAll()) {
        event->ignore();
        return;
    }
    // Documents are closed only after every answer allows it, then the geometry is saved for
    // placeWindow on the next run.
    m_tabs->closeAllDocuments();
    Ofd_Global::SetMainWindowGeometry(saveGeometry());
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts any drag that carries URLs; which of them are usable is decided on drop.
    if (event->mimeData()->hasFormat("text/uri-list"))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    openDropped(event->mimeData());
}

void MainWindow::openDropped(const QMimeData* data)
{
    QStringList paths;
    // Non-local URLs are skipped; each local path goes through openFile, which refuses non-.ofd
    // files one by one.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    openFiles(paths);
}
