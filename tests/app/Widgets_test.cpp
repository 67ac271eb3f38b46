/*
 * A Qt Test suite for the viewer's widgets. It covers grouped image labels, the toolbar's zoom and
 * page controls, and how the toolbar lays out at many widths, with its "»" overflow menu and stamp
 * popup. It also checks the progress dialog, the recent-files list, the log folder and the
 * hand-over of files from a second launch. The helpers in the anonymous namespace build a toolbar
 * inside a shown window and read back which widgets are placed and where. initTestCase points HOME
 * and the XDG folders at a temporary folder before any other slot runs, so the recent-files,
 * home-page and log tests read and write there.
 */
#include "LogLocation.h"
#include "Ofd_Global.h"
#include "Ofd_Lable.h"
#include "Ofd_MainPageFrame.h"
#include "Ofd_ProgressDialog.h"
#include "Ofd_ToolBarSelf.h"
#include "SingleInstance.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// A 4 × 4 pixmap of one colour, so any pixel of it tells which image a label is showing.
QPixmap Solid(const QColor& color)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(color);
    return pixmap;
}

// Reads pixel (0, 0) of the label's current pixmap. With solid images this tells whether the
// normal, hover or disabled image is up.
QRgb Shown(const QLabel& label) { return label.pixmap(Qt::ReturnByValue).toImage().pixel(0, 0); }

// A label with red normal, green hover and grey disabled images, showing its normal image.
void Paint(Ofd_Lable& label)
{
    // The shown pixmap is set too, so Shown reads red before any event reaches the label.
    label.setPixNomal(Solid(Qt::red));
    label.setPixHover(Solid(Qt::green));
    label.setPixmap(Solid(Qt::red));
}

// The toolbar laid out at width (or at its least width for 0) inside a window of that width.
std::unique_ptr<QWidget> ToolbarWindow(int width)
{
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new Ofd_ToolBarSelf(window.get()));
    column->addStretch(1);
    // The width is raised to the window's minimumSizeHint, so asking for 0 gives the narrowest
    // width the toolbar's layout allows.
    window->resize(std::max(width, window->minimumSizeHint().width()), 300);
    // The window is shown so that visibility, geometry and mapTo reflect a real layout.
    window->show();
    // Sections hidden on the resize are laid out on the next turn of the event loop.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    return window;
}

// The toolbar's widgets as placed: its own children and those of its row, where showing.
QList<QWidget*> PlacedWidgets(const Ofd_ToolBarSelf& bar)
{
    QList<QWidget*> placed;
    // A direct child that has a layout is treated as a row: its own direct children are taken in
    // its place. This way the row itself is not tested for overlap against its members.
    for (QWidget* child : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        placed += child->layout() ? child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                                  : QList<QWidget*>{child};
    // Only widgets visible within the bar are kept, so hidden sections play no part in the bounds
    // and overlap checks.
    placed.erase(std::remove_if(placed.begin(), placed.end(), [&bar](QWidget* w) { return !w->isVisibleTo(&bar); }),
                 placed.end());
    return placed;
}

// The least width a layout may give a widget: its own minimum where set, else its hint's.
int LeastWidth(const QWidget* widget)
{
    // A minimumWidth of 0 means none is set, so the minimum size hint's width is used instead.
    return widget->minimumWidth() > 0 ? widget->minimumWidth() : widget->minimumSizeHint().width();
}

QRect InBar(const Ofd_ToolBarSelf& bar, const QWidget* widget)
{
    // Maps the widget's origin into bar coordinates, so widgets inside rows and those placed
    // directly in the bar are compared in one space.
    return QRect(widget->mapTo(&bar, QPoint(0, 0)), widget->size());
}

// The "»" menu's entries by their texts.
QMenu* OpenOverflowMenu(Ofd_ToolBarSelf& bar)
{
    // After the click on "»", the menu is found by its object name; findChild gives nullptr if
    // there is none.
    QTest::mouseClick(bar.findChild<Ofd_Lable*>("labMore"), Qt::LeftButton);
    return bar.findChild<QMenu*>("menuMore");
}

QAction* Entry(QMenu* menu, const QString& text)
{
    // Matches on the exact action text and returns nullptr when no entry has it.
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

}  // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void labelGroupIsExclusive();
    void labelLeavesItsGroupWhenDestroyed();
    void labelPointerAndDisabledImages();
    void toolbarZoomGuards_data();
    void toolbarZoomGuards();
    void toolbarZoomBox();
    void toolbarPageField();
    void toolbarPageButtons();
    void toolbarFitsItsWidth_data();
    void toolbarFitsItsWidth();
    void toolbarOverflowMenu_data();
    void toolbarOverflowMenu();
    void toolbarOverflowMenuKeepsDisabledButtons();
    void toolbarStampPopupFollowsTheStampButton_data();
    void toolbarStampPopupFollowsTheStampButton();
    void progressDialogAdvancesAndStops();
    void recentFilesKeepTenExistingFiles();
    void homePageOpensRecentFiles();
    void logFolder();
    void aSecondLaunchHandsItsFilesOver();

private:
    // Lives as long as the test object, so the redirected HOME stays valid for every slot.
    QTemporaryDir m_home;
};

void WidgetsTest::initTestCase()
{
    // Settings and logs go to a scratch home.
    qputenv("HOME", m_home.path().toLocal8Bit());
    // The config and state subfolders sit under the scratch home; logFolder expects log paths
    // under "state".
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (m_home.path() + "/state").toLocal8Bit());
}

void WidgetsTest::labelGroupIsExclusive()
{
    // The three labels share one group name; checking one of them unchecks the others.
    Ofd_Lable a("group", nullptr), b("group", nullptr), c("group", nullptr);
    for (Ofd_Lable* label : {&a, &b, &c})
        Paint(*label);
    // b starts checked, so clicking a must take the check away from b.
    b.setIsChecked(true);
    QTest::mouseClick(&a, Qt::LeftButton);
    QVERIFY(a.isChecked());
    QVERIFY(!b.isChecked());
    // A checked label shows its hover image (green); unchecked ones show the normal image (red).
    QCOMPARE(Shown(a), QColor(Qt::green).rgb());
    QCOMPARE(Shown(b), QColor(Qt::red).rgb());
    QCOMPARE(Shown(c), QColor(Qt::red).rgb());
    // Pressing it again unchecks it.
    QSignalSpy named(&a, qOverload<QString>(&Ofd_Lable::mousePressed));
    a.setObjectName("labA");
    QTest::mouseClick(&a, Qt::LeftButton);
    QVERIFY(!a.isChecked());
    QCOMPARE(Shown(a), QColor(Qt::red).rgb());
    QCOMPARE(named.value(0).value(0).toString(), QString("labA"));
}

void WidgetsTest::labelLeavesItsGroupWhenDestroyed()
{
    // Allocated on the heap so it can be deleted while the second label lives on.
    auto* first = new Ofd_Lable("short-lived", nullptr);
    Ofd_Lable second("short-lived", nullptr);
    Paint(*first);
    Paint(second);
    QCOMPARE(Ofd_Lable::GroupMembers("short-lived").size(), 2);
    delete first;
    QCOMPARE(Ofd_Lable::GroupMembers("short-lived"), QList<Ofd_Lable*>{&second});
    // Checking the survivor touches no destroyed label (the sanitizers would tell).
    second.setIsChecked(true);
    QVERIFY(second.isChecked());
    {
        // A label that only exists inside this block must leave no entry under its group name.
        Ofd_Lable alone("once", nullptr);
    }
    QVERIFY(Ofd_Lable::GroupMembers("once").isEmpty());
}

void WidgetsTest::labelPointerAndDisabledImages()
{
    Ofd_Lable label;
    Paint(label);
    // A label that cannot be checked does not latch on a click, so after Leave it goes back to its
    // normal image.
    label.setCanbeChecked(false);
    QTest::mouseClick(&label, Qt::LeftButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(Shown(label), QColor(Qt::red).rgb());  // not checkable: back to normal

    QSignalSpy pressed(&label, qOverload<>(&Ofd_Lable::mousePressed));
    // After setIsDisable(false), a disabled image set later shows at once, and clicks emit no
    // parameterless mousePressed.
    label.setIsDisable(false);
    label.setPixDisable(Solid(Qt::gray));
    QCOMPARE(Shown(label), QColor(Qt::gray).rgb());  // shown at once
    // Enter would normally bring up the hover image; here the grey image stays.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&label, &enter);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(Shown(label), QColor(Qt::gray).rgb());
    QCOMPARE(pressed.count(), 0);
}

void WidgetsTest::toolbarZoomGuards_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<bool>("zoomOut");
    // 1600 is the top, so zoom in is refused; 10 is the bottom, so zoom out is refused. Values
    // just inside either bound allow both. Text that is not a number still allows zoom in but not
    // zoom out.
    QTest::newRow("1600") << "1600%" << false << true;
    QTest::newRow("1599 after a fit") << "1599%" << true << true;
    QTest::newRow("11") << "11%" << true << true;
    QTest::newRow("10") << "10%" << true << false;
    QTest::newRow("not a number") << "abc" << true << false;
}

void WidgetsTest::toolbarZoomGuards()
{
    Ofd_ToolBarSelf bar;
    QSignalSpy in(&bar, &Ofd_ToolBarSelf::actZoomInTriggered);
    QSignalSpy out(&bar, &Ofd_ToolBarSelf::actZoomOutTriggered);
    QFETCH(QString, boxText);
    QFETCH(bool, zoomIn);
    QFETCH(bool, zoomOut);
    // The guards read the box's edit text, so setting the text alone decides which clicks go
    // through.
    bar.zoomBox()->setEditText(boxText);
    QTest::mouseClick(bar.findChild<Ofd_Lable*>("labZoomIn"), Qt::LeftButton);
    QTest::mouseClick(bar.findChild<Ofd_Lable*>("labZoomOut"), Qt::LeftButton);
    // Each button is clicked exactly once, so a count of 1 means the signal fired.
    QCOMPARE(in.count() == 1, zoomIn);
    QCOMPARE(out.count() == 1, zoomOut);
}

void WidgetsTest::toolbarZoomBox()
{
    Ofd_ToolBarSelf bar;
    QSignalSpy zoom(&bar, &Ofd_ToolBarSelf::zoomInOut);
    // Seven preset items, starting at 75%.
    QCOMPARE(bar.zoomBox()->count(), 7);
    QCOMPARE(bar.zoomBox()->itemText(0), QString("75%"));
    // The window's percentage changes the text only, not the chosen item.
    bar.on_setRadioValue(137);
    QCOMPARE(bar.zoomBox()->currentText(), QString("137%"));
    QCOMPARE(bar.zoomBox()->currentIndex(), 0);
    QCOMPARE(zoom.count(), 0);
    // Choosing an item from the list zooms, the current item too (its text was replaced).
    emit bar.zoomBox()->activated(3);
    QCOMPARE(zoom.takeFirst().value(0).toInt(), 150);
    // Item 0 is already current, but it still zooms to 75 because its displayed text was replaced
    // by "137%".
    emit bar.zoomBox()->activated(0);
    QCOMPARE(zoom.takeFirst().value(0).toInt(), 75);
    // A typed entry, with or without "%"; text that is no number is ignored.
    for (const char* typed : {"180", "90 %", "x%"}) {
        // The field is cleared first because keyClicks appends to whatever text is already there.
        bar.zoomBox()->lineEdit()->clear();
        QTest::keyClicks(bar.zoomBox()->lineEdit(), typed);
        QTest::keyClick(bar.zoomBox()->lineEdit(), Qt::Key_Return);
    }
    QCOMPARE(zoom.count(), 2);
    QCOMPARE(zoom.value(0).value(0).toInt(), 180);
    QCOMPARE(zoom.value(1).value(0).toInt(), 90);
}

void WidgetsTest::toolbarPageField()
{
    Ofd_ToolBarSelf bar;
    QSignalSpy go(&bar, &Ofd_ToolBarSelf::edtCurrPageReturnPressed);
    QSignalSpy changed(&bar, &Ofd_ToolBarSelf::pageIndexChanged);
    // Before any total is set, the total-pages label shows 9999.
    QCOMPARE(bar.totalPagesText(), QString("9999"));
    // With 12 pages set, asking for page 3 emits pageIndexChanged(3).
    bar.on_setLabTatolPages(12);
    bar.on_setEdtCurrPage(3);
    QCOMPARE(changed.takeFirst().value(0).toInt(), 3);
    // 500 is past the last page, so Return clamps the field to 12 and emits 12.
    bar.pageField()->setText("500");
    QTest::keyClick(bar.pageField(), Qt::Key_Return);
    QCOMPARE(bar.pageField()->text(), QString("12"));
    QCOMPARE(go.takeFirst().value(0).toInt(), 12);
    // The validator admits neither 0 nor an empty field.
    bar.pageField()->clear();
    QTest::keyClicks(bar.pageField(), "0");
    QTest::keyClick(bar.pageField(), Qt::Key_Return);
    QCOMPARE(go.count(), 0);
}

void WidgetsTest::toolbarPageButtons()
{
    Ofd_ToolBarSelf bar;
    // labPageUp emits actPageDownTriggered and labPageDown emits actPageUpTriggered; the spy names
    // follow that mapping.
    QSignalSpy back(&bar, &Ofd_ToolBarSelf::actPageDownTriggered);
    QSignalSpy forward(&bar, &Ofd_ToolBarSelf::actPageUpTriggered);
    QTest::mouseClick(bar.findChild<Ofd_Lable*>("labPageUp"), Qt::LeftButton);
    QCOMPARE(back.count(), 1);
    QTest::mouseClick(bar.findChild<Ofd_Lable*>("labPageDown"), Qt::LeftButton);
    QCOMPARE(forward.count(), 1);
    // Every button says what it does.
    for (Ofd_Lable* button : bar.findChildren<Ofd_Lable*>()) {
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(!button->pixmap(Qt::ReturnByValue).isNull(), qPrintable(button->objectName()));
    }
}

void WidgetsTest::toolbarFitsItsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("everythingShows");
    // At 1100 and wider everything fits; from 1000 down something goes into the "»" menu. 0 means
    // the narrowest width.
    QTest::newRow("1600") << 1600 << true;
    QTest::newRow("1280") << 1280 << true;
    QTest::newRow("1100") << 1100 << true;
    for (int width : {1000, 900, 800, 700, 600, 500, 400, 300})
        QTest::newRow(qPrintable(QString::number(width))) << width << false;
    QTest::newRow("least") << 0 << false;
}

// Nothing overlaps, nothing is squeezed below its least size and nothing leaves the toolbar;
// the "»" button shows exactly while something is hidden.
void WidgetsTest::toolbarFitsItsWidth()
{
    QFETCH(int, width);
    QFETCH(bool, everythingShows);
    std::unique_ptr<QWidget> window = ToolbarWindow(width);
    auto& bar = *window->findChild<Ofd_ToolBarSelf*>();
    // The toolbar spans the whole window width.
    QCOMPARE(bar.width(), window->width());
    const QList<QWidget*> placed = PlacedWidgets(bar);
    // Each pair of placed widgets is checked once, since j starts at i + 1.
    for (int i = 0; i < placed.size(); ++i) {
        const QRect here = InBar(bar, placed[i]);
        const QString name = placed[i]->objectName();
        QVERIFY2(bar.rect().contains(here), qPrintable(name));
        QVERIFY2(here.width() >= LeastWidth(placed[i]), qPrintable(name));
        for (int j = i + 1; j < placed.size(); ++j)
            QVERIFY2(!here.intersects(InBar(bar, placed[j])), qPrintable(name + " / " + placed[j]->objectName()));
    }
    auto* more = bar.findChild<Ofd_Lable*>("labMore");
    bool somethingHidden = false;
    // labMore is left out because it is the indicator of hidden buttons, not one of them.
    for (Ofd_Lable* button : bar.findChildren<Ofd_Lable*>())
        somethingHidden = somethingHidden || (button != more && !button->isVisibleTo(&bar));
    QCOMPARE(!somethingHidden, everythingShows);
    QCOMPARE(more->isVisibleTo(&bar), somethingHidden);
}

void WidgetsTest::toolbarOverflowMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("打开文件") << "打开文件" << QByteArray(SIGNAL(actOpenTriggered()));
    QTest::newRow("打印") << "打印" << QByteArray(SIGNAL(actPrintTriggered()));
    QTest::newRow("顺时针旋转") << "顺时针旋转" << QByteArray(SIGNAL(actClockwiseRotationTriggered()));
    QTest::newRow("放大") << "放大" << QByteArray(SIGNAL(actZoomInTriggered()));
    QTest::newRow("上一页 goes back") << "上一页" << QByteArray(SIGNAL(actPageDownTriggered()));
    QTest::newRow("查找") << "查找" << QByteArray(SIGNAL(actFindTriggered()));
}

// At the least width every section is in the menu, in the toolbar's order, and an entry does
// what its button does.
void WidgetsTest::toolbarOverflowMenu()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, signal);
    // At the narrowest width every section moves into the menu.
    std::unique_ptr<QWidget> window = ToolbarWindow(0);
    auto& bar = *window->findChild<Ofd_ToolBarSelf*>();
    QMenu* menu = OpenOverflowMenu(bar);
    QVERIFY(menu && menu->isVisible());
    QStringList texts;
    // Separators are skipped; the eighteen texts must appear in toolbar order.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts, QStringList({"打开文件", "另存为", "打印", "选择工具", "适合宽度", "适合页面", "逆时针旋转",
                                 "顺时针旋转", "缩小", "放大", "上一页", "下一页", "签章设置", "签章", "更多签章操作",
                                 "保存", "查找", "设置"}));
    // The spy takes the signal in its SIGNAL() string form, since the data column holds it as
    // bytes.
    QSignalSpy done(&bar, signal.constData());
    Entry(menu, entry)->trigger();
    QCOMPARE(done.count(), 1);

    // The text-selection tool keeps its on and off state through the menu.
    QSignalSpy pointer(&bar, &Ofd_ToolBarSelf::actPointerToggled);
    // The entry is looked up again in a freshly opened menu, so its checked state is read as the
    // menu presents it next time.
    QAction* pointerEntry = Entry(OpenOverflowMenu(bar), "选择工具");
    QVERIFY(pointerEntry->isCheckable() && !pointerEntry->isChecked());
    pointerEntry->trigger();
    pointerEntry = Entry(OpenOverflowMenu(bar), "选择工具");
    QVERIFY(pointerEntry->isChecked());
    pointerEntry->trigger();
    // The print entry is not checkable, unlike the selection-tool entry.
    QVERIFY(!Entry(menu, "打印")->isCheckable());
    // Two triggers give two toggles, first on (true) and then off (false).
    QCOMPARE(pointer.count(), 2);
    QCOMPARE(pointer.value(0).value(0).toBool(), true);
    QCOMPARE(pointer.value(1).value(0).toBool(), false);
}

void WidgetsTest::toolbarOverflowMenuKeepsDisabledButtons()
{
    // The flag is false while the toolbar is built, so its stamp buttons come up disabled. It is
    // set to true right after, so later tests see it true.
    Ofd_Global::m_isInstallQvraClient = false;
    std::unique_ptr<QWidget> window = ToolbarWindow(0);
    Ofd_Global::m_isInstallQvraClient = true;
    auto& bar = *window->findChild<Ofd_ToolBarSelf*>();
    QSignalSpy stamp(&bar, &Ofd_ToolBarSelf::actStampSettingPreesed);
    QMenu* menu = OpenOverflowMenu(bar);
    for (const char* text : {"签章设置", "签章", "更多签章操作"}) {
        QVERIFY2(!Entry(menu, text)->isEnabled(), text);
        // Each disabled stamp entry's tooltip ends with the bracketed notice checked here.
        QVERIFY(Entry(menu, text)->toolTip().endsWith("（未检测到UKey客户端）"));
    }
    // Save does not depend on that flag and stays enabled.
    QVERIFY(Entry(menu, "保存")->isEnabled());
    // Triggering the disabled stamp entry leads to no stamp-setting signal.
    Entry(menu, "签章")->trigger();
    QCOMPARE(stamp.count(), 0);
}

void WidgetsTest::toolbarStampPopupFollowsTheStampButton_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("anchor");
    // At full width the popup hangs from labStamp. At 120 pixels the stamp buttons sit in the
    // menu, so it hangs from labMore.
    QTest::newRow("full width") << 1600 << "labStamp";
    QTest::newRow("stamp buttons in the menu") << 120 << "labMore";
}

// The stamp popup opens below the stamp button, or below "»" while the stamp buttons are in its
// menu, and always inside the window.
void WidgetsTest::toolbarStampPopupFollowsTheStampButton()
{
    QFETCH(int, width);
    QFETCH(QString, anchor);
    std::unique_ptr<QWidget> window = ToolbarWindow(width);
    auto& bar = *window->findChild<Ofd_ToolBarSelf*>();
    // Opened through the menu entry when the buttons are hidden, or by clicking labStamMore when
    // they show.
    if (anchor == "labMore")
        Entry(OpenOverflowMenu(bar), "更多签章操作")->trigger();
    else
        QTest::mouseClick(bar.findChild<Ofd_Lable*>("labStamMore"), Qt::LeftButton);
    auto* popup = window->findChild<QWidget*>("Ofd_StampMore");
    QVERIFY(popup && popup->isVisible());
    QVERIFY(window->rect().contains(popup->geometry()));
    const auto* button = bar.findChild<QWidget*>(anchor);
    // The anchor's rectangle in window coordinates. QRect::bottom is top + height − 1, so the
    // popup starts on the anchor's last row and overlaps it horizontally.
    const QRect below = QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size());
    QCOMPARE(popup->y(), below.bottom());
    QVERIFY(popup->geometry().right() >= below.left() && popup->x() <= below.right());
    // A new width would leave it pointing elsewhere: it closes.
    window->resize(window->width() + 40, window->height());
    QCoreApplication::processEvents();
    QVERIFY(!popup->isVisible());
}

void WidgetsTest::progressDialogAdvancesAndStops()
{
    Ofd_ProgressDialog dialog;
    dialog.showProgress();
    // The bar starts at 500, reaches 900 within 2 s, then its timer stops at 985; it only reaches
    // 1000 on hideProgress.
    QCOMPARE(dialog.value(), 500);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.value(), 900, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.timerRunning(), 8000);
    QCOMPARE(dialog.value(), 985);
    // A second work while the first runs: the bar stays until both have ended.
    dialog.showProgress();
    QCOMPARE(dialog.value(), 985);
    dialog.hideProgress();
    QVERIFY(dialog.isVisible());
    dialog.hideProgress();
    QCOMPARE(dialog.value(), 1000);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.timerRunning());
    dialog.hideProgress();  // one too many changes nothing
    // An extra hide leaves the user count at 0 rather than below.
    QCOMPARE(dialog.users(), 0);
    // Once fully hidden, showing again restarts at 500.
    dialog.showProgress();  // shown again: starts over
    QCOMPARE(dialog.value(), 500);
    dialog.hideProgress();
}

void WidgetsTest::recentFilesKeepTenExistingFiles()
{
    QTemporaryDir folder;
    QStringList made;
    // Twelve real files are added, and the list keeps only ten.
    for (int i = 0; i < 12; ++i) {
        const QString path = folder.filePath(QString("f%1.ofd").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        made.append(path);
        Ofd_Global::AddRecentFile(path);
    }
    // Adding made[5] again moves it to the front without a second copy.
    Ofd_Global::AddRecentFile(made[5]);  // opened again: moves to the front, once
    QStringList recent = Ofd_Global::RecentFiles();
    QCOMPARE(recent.size(), 10);
    QCOMPARE(recent.first(), made[5]);
    QCOMPARE(recent.count(made[5]), 1);
    // With made[11] deleted, reading the list back drops it without any new add, leaving nine.
    QFile::remove(made[11]);
    recent = Ofd_Global::RecentFiles();
    QVERIFY(!recent.contains(made[11]));
    QCOMPARE(recent.size(), 9);
}

void WidgetsTest::homePageOpensRecentFiles()
{
    QTemporaryDir folder;
    // The file must exist, since files that no longer exist are left out of the recent list.
    const QString path = folder.filePath("recent.ofd");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    Ofd_Global::AddRecentFile(path);
    // The home page is built after the file is added, so its list holds that path in Qt::UserRole.
    Ofd_MainPageFrame home;
    QSignalSpy open(&home, &Ofd_MainPageFrame::openRecentFile);
    QListWidget* list = home.recentList();
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), path);
    // A click on the item emits openRecentFile with the path stored in that item.
    emit list->itemClicked(list->item(0));
    QCOMPARE(open.takeFirst().value(0).toString(), path);
}

void WidgetsTest::logFolder()
{
    QTemporaryDir install;
    // Creates the bin folder so the path is treated as a private installation.
    QDir(install.path()).mkpath("bin");
    // A private installation or a build tree logs beside its bin folder.
    QCOMPARE(LogLocation::Folder(install.path() + "/bin"), install.path() + "/log");
    // A system installation logs into the state folder.
    QCOMPARE(LogLocation::Folder("/usr/bin"), m_home.path() + "/state/SolvaneOFD");
    // With XDG_STATE_HOME unset, the state folder falls back to HOME/.local/state. The variable is
    // restored afterwards for FilePath and the folder check.
    qunsetenv("XDG_STATE_HOME");
    QCOMPARE(LogLocation::Folder("/usr/bin"), m_home.path() + "/.local/state/SolvaneOFD");
    qputenv("XDG_STATE_HOME", (m_home.path() + "/state").toLocal8Bit());
    QVERIFY(LogLocation::FilePath("/usr/bin").endsWith("/state/SolvaneOFD/SolvaneOFDReader_log.log"));
    // The state log folder exists once FilePath has been called.
    QVERIFY(QFileInfo(m_home.path() + "/state/SolvaneOFD").isDir());
}

QTEST_MAIN(WidgetsTest)
// The second launch runs on a thread of its own here, as it waits for the answer.
void WidgetsTest::aSecondLaunchHandsItsFilesOver()
{
    QTemporaryDir runtime;
    // The server name starts with XDG_RUNTIME_DIR and ends with DISPLAY ":7.0" written as "_7_0".
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("DISPLAY", ":7.0");
    QVERIFY(SingleInstance::ServerName().startsWith(runtime.path() + "/"));
    QVERIFY(SingleInstance::ServerName().endsWith("_7_0"));
    // With nothing listening, HandOver returns false.
    QVERIFY(!SingleInstance::HandOver({"/tmp/a.ofd"}));  // no viewer runs

    SingleInstance first;
    QVERIFY(first.listen());
    QSignalSpy received(&first, &SingleInstance::filesReceived);
    const QStringList files{"/tmp/发票 1.ofd", "/tmp/b.ofd"};
    // The second pass hands over an empty list, which must be accepted and received empty as well.
    for (const QStringList& handed : {files, QStringList()}) {
        std::atomic<bool> done{false};
        bool taken = false;
        // HandOver blocks until it is answered. Running it on another thread lets QTRY_VERIFY spin
        // this thread's event loop, which serves the listening instance.
        std::thread second([&] {
            taken = SingleInstance::HandOver(handed);
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        // Joining before reading taken makes the other thread's write visible here.
        second.join();
        QVERIFY(taken);
        // The received list must equal the one sent, with non-ASCII characters and spaces intact.
        QCOMPARE(received.takeFirst().first().toStringList(), handed);
    }
}

#include "Widgets_test.moc"
