#include "DocumentSession.h"
#include "MainWindow.h"
#include "Ofd_PropertiesDialog.h"
#include "PageImages.h"
#include "Ofd_ToolBarSelf.h"
#include "PageGeometry.h"
#include "TabWidget.h"
#include "Units.h"
#include "ViewerFixtures.h"
#include "WindowWaits.h"
#include "ofd_filedisplaywindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTabBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QtTest>


class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensAt125WithPlaceholders();
    void zoomFitAndRotate();
    void fitIsKeptOnResizeUntilTheUserZooms();
    void zoomFromTheListTheWheelAndTheKeys();
    void scrollingMakesThePageCurrent();
    void keyboardMovesThroughPages();
    void pagesHaveTheFocus();
    void tabsCloseAndSelect();
    void quittingAsksForEveryChangedDocument();
    void savingWritesOnlyChangesAndMarksThem();
    void toolsOpenOnTheCurrentDocument();
    void failedSaveKeepsTheChanges();
    void openingRules();
    void droppedFilesOpenEachInATab();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    QStringList m_files;
};

void WindowTest::initTestCase()
{
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (m_home.path() + "/state").toLocal8Bit());
    for (int i = 1; i <= 3; ++i) {
        m_files.append(m_folder.filePath(QString("doc%1.ofd").arg(i)));
        QVERIFY(WriteDocument(m_files.last(), 10));
    }
}

// Controllers of closed windows end on their own; here, before the test program does.
void WindowTest::cleanupTestCase() { Ofd_Document::WaitForRetired(); }

void WindowTest::opensAt125WithPlaceholders()
{
    ofd_filedisplaywindow window(m_files[0]);
    QVERIFY(ShowAndWait(window));
    QCOMPARE(window.zoomRatio(), 1.25f);
    QCOMPARE(window.scrollArea()->pageLayout().count(), 10);
    // A4 at 125 %.
    for (int page = 1; page <= 10; ++page)
        QCOMPARE(PageSize(&window, page), QSize(997, 1410));
    // The page in view and its neighbours are drawn, no others.
    for (int page = 1; page <= 10; ++page)
        QCOMPARE(PageDrawn(&window, page), page <= 3);
    QCOMPARE(window.toolBar()->zoomBox()->currentText(), QString("125%"));
    QCOMPARE(window.toolBar()->totalPagesText(), QString("10"));
}

void WindowTest::zoomFitAndRotate()
{
    ofd_filedisplaywindow window(m_files[0]);
    QVERIFY(ShowAndWait(window));
    window.gotoPageByIndex(4);
    window.zoomIn();
    QCOMPARE(window.zoomRatio(), 1.5f);
    QVERIFY(WaitForView(&window, QSize(1196, 1692)));
    // The current page stays in view at the top.
    QTRY_COMPARE(window.scrollArea()->verticalScrollBar()->value(), 3 * (1692 + ofd_filedisplaywindow::kPageSpacing));
    QCOMPARE(window.currentPage(), 4);
    QCOMPARE(window.toolBar()->zoomBox()->currentText(), QString("150%"));
    window.zoomOut();
    window.zoomOut();  // a second request while the first renders: both are carried out
    QCOMPARE(window.zoomRatio(), 1.0f);
    QVERIFY(WaitForView(&window, QSize(797, 1128)));

    window.fitWidth();
    const float fitted = 1.0f * (window.scrollArea()->width() - 40) / 797.0f;
    QCOMPARE(window.zoomRatio(), fitted);
    window.zoomOutIn(100);
    QVERIFY(WaitForView(&window, QSize(797, 1128)));

    window.clockwiseRotation();
    QCOMPARE(window.angle(), 90);
    QVERIFY(WaitForView(&window, QSize(1128, 797)));
    window.contrarotate();
    window.contrarotate();
    QCOMPARE(window.angle(), 270);
    QVERIFY(WaitForView(&window, QSize(1128, 797)));
}

// Fit width and fit page follow the window's size until the user zooms.
void WindowTest::fitIsKeptOnResizeUntilTheUserZooms()
{
    ofd_filedisplaywindow window(m_files[0]);
    QVERIFY(ShowAndWait(window));
    window.fitWidth();
    QVERIFY(qAbs(PageSize(&window, 1).width() - (window.scrollArea()->width() - 40)) <= 2);
    window.resize(900, 700);
    QTRY_VERIFY(qAbs(PageSize(&window, 1).width() - (window.scrollArea()->width() - 40)) <= 2);
    window.fitPage();
    window.resize(900, 500);
    QTRY_VERIFY(qAbs(PageSize(&window, 1).height() - window.scrollArea()->height()) <= 2);
    window.zoomOutIn(100);
    window.resize(1200, 700);
    QTest::qWait(50);
    QCOMPARE(window.zoomRatio(), 1.0f);
}

void WindowTest::zoomFromTheListTheWheelAndTheKeys()
{
    ofd_filedisplaywindow window(m_files[0]);
    QVERIFY(ShowAndWait(window));
    QComboBox* box = window.toolBar()->zoomBox();
    // 150 % by the button; then the list's "125%", the item that was current before.
    window.zoomIn();
    QCOMPARE(box->currentText(), QString("150%"));
    emit box->activated(box->findText("125%"));
    QCOMPARE(window.zoomRatio(), 1.25f);

    // Ctrl+wheel keeps the page point under the pointer where it was.
    Ofd_ScrollArea* view = window.scrollArea();
    view->verticalScrollBar()->setValue(1700);
    const QPointF at(400, 300);
    const QRectF before = view->pageLayout().pageRect(1);
    const QPointF share = (view->origin() + at - before.topLeft());
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QCOMPARE(window.zoomRatio(), 1.5f);
    const QRectF after = view->pageLayout().pageRect(1);
    const QPointF now = view->origin() + at - after.topLeft();
    QVERIFY2(qAbs(now.y() - share.y() * 1.2) <= 2, qPrintable(QString("%1 for %2").arg(now.y()).arg(share.y())));

    // Ctrl+- goes down to 10 %, Ctrl+= up to 1600 %.
    view->setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window.zoomRatio(), 0.10f);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(window.zoomRatio(), 16.0f);
    // Drawn in tiles: the page is far beyond what is drawn whole.
    QVERIFY(WaitForView(&window, ofdRender::PageGeometry::ImageSizeOf(ofdBase::ST_Box(0, 0, 210, 297),
                                                                      16.0f * ofdBase::kViewerZoomFactor, 0)));
    QVERIFY(PageDrawn(&window, window.currentPage()));
    QVERIFY(window.scrollArea()->page(window.currentPage() - 1)->image().isNull());
}

void WindowTest::scrollingMakesThePageCurrent()
{
    ofd_filedisplaywindow window(m_files[0]);
    // Room for four pages: the farthest go first.
    window.scrollArea()->setCacheBudget(4LL * 997 * 1410 * 4);
    QVERIFY(ShowAndWait(window));
    QScrollBar* bar = window.scrollArea()->verticalScrollBar();
    const int target = 6 * (1410 + ofd_filedisplaywindow::kPageSpacing) + 100;
    QTRY_VERIFY(bar->maximum() > target);
    bar->setValue(target);
    QCOMPARE(window.currentPage(), 7);
    QCOMPARE(window.toolBar()->pageField()->text(), QString("7"));
    // The pages around page 7 are drawn and those far away dropped.
    QVERIFY(QTest::qWaitFor([&] { return PageDrawn(&window, 9); }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return !PageDrawn(&window, 1); }, 60000));
    QVERIFY(PageDrawn(&window, 7));
    QVERIFY(window.scrollArea()->cachedBytes() <= 4LL * 997 * 1410 * 4);
}

void WindowTest::keyboardMovesThroughPages()
{
    ofd_filedisplaywindow window(m_files[0]);
    QVERIFY(ShowAndWait(window));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.scrollArea()->setFocus();
    QTest::keyClick(window.scrollArea(), Qt::Key_PageDown);
    QCOMPARE(window.currentPage(), 2);
    QTRY_COMPARE(window.scrollArea()->verticalScrollBar()->value(), 1410 + ofd_filedisplaywindow::kPageSpacing);
    QTest::keyClick(window.scrollArea(), Qt::Key_End);
    QCOMPARE(window.currentPage(), 10);
    QVERIFY(QTest::qWaitFor([&] { return PageDrawn(&window, 10); }, 60000));
    QTest::keyClick(window.scrollArea(), Qt::Key_PageUp);
    QCOMPARE(window.currentPage(), 9);
    QTest::keyClick(window.scrollArea(), Qt::Key_Home);
    QCOMPARE(window.currentPage(), 1);
    QTRY_COMPARE(window.scrollArea()->verticalScrollBar()->value(), 0);
}

// After opening and after switching tabs the keys act on the pages at once.
void WindowTest::pagesHaveTheFocus()
{
    MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.openFile(m_files[0]);
    main.openFile(m_files[1]);
    TabWidget* tabs = main.tabs();
    ofd_filedisplaywindow* second = tabs->documentAt(3);
    QVERIFY(WaitUntilShown(second));
    // The widget that has the focus when the main window is active (the busy indicator took
    // the activation meanwhile, which this platform does not give back by itself).
    QTRY_COMPARE(main.focusWidget(), second->scrollArea());
    QApplication::setActiveWindow(&main);
    QCOMPARE(QApplication::focusWidget(), second->scrollArea());
    QTest::keyClick(main.focusWidget(), Qt::Key_End);
    QCOMPARE(second->currentPage(), 10);

    tabs->setCurrentIndex(2);
    ofd_filedisplaywindow* first = tabs->documentAt(2);
    QVERIFY(WaitUntilShown(first));
    QTRY_COMPARE(main.focusWidget(), first->scrollArea());
    QApplication::setActiveWindow(&main);
    QCOMPARE(QApplication::focusWidget(), first->scrollArea());
    QTest::keyClick(main.focusWidget(), Qt::Key_PageDown);
    QCOMPARE(first->currentPage(), 2);
}

void WindowTest::tabsCloseAndSelect()
{
    TabWidget tabs;
    QCOMPARE(tabs.count(), 3);
    for (const QString& file : m_files)
        tabs.openFile(file);
    QCOMPARE(tabs.count(), 6);
    QCOMPARE(tabs.currentIndex(), 4);
    // The middle one: the one that followed takes its place.
    QCOMPARE(tabs.closeTab(3), 0);
    QCOMPARE(tabs.currentIndex(), 3);
    QCOMPARE(tabs.documentAt(3)->getOpenedFileName(), m_files[2]);
    // The last one: the one before it.
    QCOMPARE(tabs.closeTab(3), 0);
    QCOMPARE(tabs.currentIndex(), 2);
    // The only one: home.
    QCOMPARE(tabs.closeTab(2), 0);
    QCOMPARE(tabs.count(), 3);
    QCOMPARE(tabs.currentIndex(), 0);
    for (int index = 0; index < 3; ++index)
        QVERIFY(!tabs.tabBar()->tabButton(index, QTabBar::RightSide));
    // The add tab never stays selected.
    tabs.setCurrentIndex(2);
    QCOMPARE(tabs.currentIndex(), 0);
}

void WindowTest::quittingAsksForEveryChangedDocument()
{
    MainWindow window;
    window.show();
    for (const QString& file : m_files)
        window.openFile(file);
    TabWidget* tabs = window.tabs();
    for (int index = 2; index < 5; ++index) {
        QVERIFY(WaitUntilShown(tabs->documentAt(index)));
        QVERIFY(MarkChanged(*tabs->documentAt(index)->document()->session()));
    }
    // Every question comes before anything closes: "取消" at the second keeps all three.
    BoxAnswerer answers({"否", "取消"});
    QVERIFY(!window.close());
    QCOMPARE(answers.texts().size(), 2);
    QCOMPARE(answers.texts()[0], QString("文件“doc1.ofd”已被修改，是否保存修改？"));
    QVERIFY(answers.texts()[1].contains("doc2.ofd"));
    QCOMPARE(tabs->count(), 6);
    for (int index = 0; index < 3; ++index)
        QCOMPARE(tabs->documentAt(index + 2)->getOpenedFileName(), m_files[index]);

    // "否" for each: nothing is saved and the window closes.
    const QByteArray before = ReadFile(m_files[0]);
    BoxAnswerer closing({"否", "否", "否"});
    QVERIFY(window.close());
    QCOMPARE(closing.texts().size(), 3);
    QCOMPARE(ReadFile(m_files[0]), before);
}

void WindowTest::savingWritesOnlyChangesAndMarksThem()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("honest.ofd");
    QVERIFY(QFile::copy(m_files[0], path));
    const QByteArray original = ReadFile(path);
    MainWindow main;
    main.show();
    main.openFile(path);
    TabWidget* tabs = main.tabs();
    ofd_filedisplaywindow* window = tabs->documentAt(2);
    QVERIFY(WaitUntilShown(window));
    QCOMPARE(main.windowTitle(), QString("honest.ofd - SolvaneOFD印章阅读器"));
    QVERIFY(window->savePreesed());
    QCOMPARE(ReadFile(path), original);

    // A change, as a stamp makes it: marked in the tab and the title, then taken back.
    const auto session = window->document()->session();
    QVERIFY(MarkChanged(*session));
    window->addSignature(1);
    QCOMPARE(tabs->tabText(2), QString("*honest.ofd"));
    QCOMPARE(main.windowTitle(), QString("*honest.ofd - SolvaneOFD印章阅读器"));
    window->undoPreesed();
    QVERIFY(!window->getIsDocumentChanged());
    QCOMPARE(tabs->tabText(2), QString("honest.ofd"));
    QVERIFY(window->savePreesed());
    QCOMPARE(ReadFile(path), original);

    // A change saved: the mark goes, and the change can no longer be taken back.
    QVERIFY(MarkChanged(*session));
    window->addSignature(1);
    QVERIFY(window->savePreesed());
    QVERIFY(!window->getIsDocumentChanged());
    QCOMPARE(tabs->tabText(2), QString("honest.ofd"));
    QVERIFY(!session->CanUndo());
    QVERIFY(main.close());
}

void WindowTest::toolsOpenOnTheCurrentDocument()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("two.ofd");
    QVERIFY(WriteDocument(path, 2));
    MainWindow main;
    main.show();
    TabWidget* tabs = main.tabs();
    auto* tools = tabs->widget(1)->findChild<Ofd_ToolsPage*>();
    QVERIFY(tools);
    {
        BoxAnswerer answers({"确定"});
        tools->button(Ofd_ToolsPage::Properties)->click();
        QCOMPARE(answers.texts().size(), 1);  // no document yet
    }
    main.openFile(path);
    ofd_filedisplaywindow* window = tabs->documentAt(2);
    QVERIFY(WaitUntilShown(window));
    tabs->setCurrentIndex(1);
    tools->button(Ofd_ToolsPage::Properties)->click();
    QCOMPARE(tabs->currentIndex(), 2);
    auto* dialog = window->findChild<Ofd_PropertiesDialog*>();
    QVERIFY(dialog);
    QTableWidget* general = dialog->generalTable();
    QCOMPARE(general->item(0, 1)->text(), path);
    QCOMPARE(general->item(2, 0)->text(), QString("页数"));
    QCOMPARE(general->item(2, 1)->text(), QString("2"));
    QCOMPARE(general->item(3, 1)->text(), QString("210.0 × 297.0 毫米"));
    QCOMPARE(general->item(8, 1)->text(), QString("0"));
    dialog->close();

    // Every page as a picture, named after the document.
    window->exportImages(folder.path());
    QSignalSpy finished(window, &ofd_filedisplaywindow::outputFinished);
    QVERIFY(finished.wait(60000));
    QVERIFY(finished.first().first().toBool());
    const QImage first(PageImages::FileName(folder.path(), "two", 1));
    const double widthMm = window->document()->session()->PageBox(0).GetRawWidth();
    QVERIFY(qAbs(first.width() - qRound(widthMm / 25.4 * PageImages::kDotsPerInch)) <= 1);
    QVERIFY(QFile::exists(PageImages::FileName(folder.path(), "two", 2)));

}

void WindowTest::failedSaveKeepsTheChanges()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("kept.ofd");
    QVERIFY(WriteDocument(path, 2));
    // Pages are drawn only for a window on screen.
    TabWidget tabs;
    tabs.resize(1200, 700);
    tabs.show();
    tabs.openFile(path);
    ofd_filedisplaywindow* window = tabs.documentAt(2);
    QVERIFY(WaitUntilShown(window));
    const auto session = window->document()->session();
    QVERIFY(MarkChanged(*session));
    // A folder took the file's place: the save cannot replace it.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    BoxAnswerer answers({"确定"});
    QVERIFY(!window->savePreesed());
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY(answers.texts()[0].contains("kept.ofd"));
    QVERIFY(window->getIsDocumentChanged());
    // Closing asks; "是" tries to save, fails, and the tab stays with its changes.
    BoxAnswerer closing({"是", "确定"});
    QCOMPARE(tabs.closeTab(2), -1);
    QCOMPARE(tabs.count(), 4);
    QVERIFY(window->getIsDocumentChanged());
    // Nothing was written beside it, nothing into the folder in its place.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QVERIFY(QDir(path).isEmpty());
}

void WindowTest::openingRules()
{
    MainWindow window;
    window.show();
    TabWidget* tabs = window.tabs();
    const QString upper = m_folder.filePath("UPPER.OFD");
    QVERIFY(QFile::copy(m_files[0], upper));
    window.openFile(upper);
    QCOMPARE(tabs->count(), 4);  // the extension test ignores letter case
    window.openFile(m_files[1]);
    QCOMPARE(tabs->count(), 5);
    window.openFile(upper);  // already open: its tab comes to the front
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->currentIndex(), 2);

    BoxAnswerer answers({"确定", "确定", "确定"});
    window.openFile(m_folder.filePath("notes.txt"));
    window.openFile(m_folder.filePath("missing.ofd"));
    const QString bogus = m_folder.filePath("bogus.ofd");
    QFile file(bogus);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("no zip");
    file.close();
    window.openFile(bogus);
    QCOMPARE(tabs->count(), 6);
    QVERIFY(QTest::qWaitFor([&] { return answers.remaining() == 0; }, 60000));
    QVERIFY(answers.texts()[0].contains("notes.txt"));
    QVERIFY(answers.texts()[1].contains("missing.ofd"));
    QVERIFY(answers.texts()[2].contains("bogus.ofd"));
    // The tab of the file that could not be opened goes.
    QVERIFY(QTest::qWaitFor([&] { return tabs->count() == 5; }, 10000));
}

void WindowTest::droppedFilesOpenEachInATab()
{
    MainWindow window;
    window.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_files[0]), QUrl::fromLocalFile(m_files[1]), QUrl::fromLocalFile(m_files[2])});
    window.openDropped(&data);
    QCOMPARE(window.tabs()->count(), 6);
    window.openDropped(&data);  // all open already
    QCOMPARE(window.tabs()->count(), 6);
}

QTEST_MAIN(WindowTest)
#include "Window_test.moc"
