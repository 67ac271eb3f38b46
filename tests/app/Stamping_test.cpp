#include "DocumentSession.h"
#include "KeyLibrarySetting.h"
#include "Logger.h"
#include "Ofd_Global.h"
#include "Ofd_StampingState.h"
#include "Ofd_PinInputFrame.h"
#include "Ofd_SealPreviewFrame.h"
#include "Ofd_SettingsFrame.h"
#include "Ofd_StampCursor.h"
#include "Ofd_StampPagesFrame.h"
#include "StampWorkflow.h"
#include "ToolRun.h"
#include "ViewRules.h"
#include "ViewerFixtures.h"
#include "WindowWaits.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr char kPin[] = "2468";

// A seal of 42 × 40 mm with a plain picture.
ofdSession::KeySeal Seal42x40()
{
    ofdSession::KeySeal seal;
    seal.name = "测试专用章";
    seal.layout = "GB";
    seal.widthMm = 42;
    seal.heightMm = 40;
    seal.picture = QImage(420, 400, QImage::Format_ARGB32);
    seal.picture.fill(Qt::red);
    return seal;
}

template <typename T>
T* Shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

void CloseDialogs()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Ofd_DialogFrame*>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class StampingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { Ofd_Document::WaitForRetired(); }
    void pinDialogTellsTriesLeftAndALockedKeyAndNeverLogsThePin();
    void pinDialogOpensThePreviewWithTheKeysSeal();
    void previewPagesThroughTheSealsAndChoosesTheOneShown();
    void settingsTestTheKeyLibraryChosen();
    void previewSizeRules();
    void stampingModeOnAndOff();
    void clickStampsWhereClickedOnATurnedPage();
    void pagesDialogChecksThePageList();

private:
    std::string makeKey(const QString& name);

    QTemporaryDir m_home;
};

void StampingTest::initTestCase()
{
    qRegisterMetaType<Ofd_SealPreviewFrame*>();
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (m_home.path() + "/state").toLocal8Bit());
}

void StampingTest::cleanup()
{
    Ofd_StampCursor::End();
    CloseDialogs();
    Ofd_StampingState::m_SelectedSeal.reset();
    Ofd_StampingState::m_Ukey.reset();
    Ofd_StampingState::m_StampPlan = Ofd_StampPlan();
}

// A demo software key with PIN 2468, made by the tool, in use from now on.
std::string StampingTest::makeKey(const QString& name)
{
    const std::string folder = m_home.filePath(name).toStdString();
    // Its maker is trusted in a folder of the test's own, never the user's.
    qputenv("SOLVANE_TRUST", m_home.filePath("trust").toLocal8Bit());
    const ofdTest::ToolRunner tool(SOLVANE_OFD_TOOL, m_home.path().toStdString(), m_home.filePath("stderr").toStdString());
    if (tool.Run("softkey demo '" + folder + "' --pin " + kPin).status != 0)
        return std::string();
    qputenv("SOLVANE_SOFTKEY", QByteArray::fromStdString(folder));
    return folder;
}

// Tries left are told on opening (by the SKF key: a SAF library tells them only after a
// login); each wrong PIN is told once, in the dialog's error line (no message box); a locked key
// is told also when the dialog opens again.
void StampingTest::pinDialogTellsTriesLeftAndALockedKeyAndNeverLogsThePin()
{
    QVERIFY(!makeKey("locking").empty());
    KeyLibrarySetting::SetPath(QString::fromStdString(ofdSign::SoftKeyLibraryPath(ofdSign::kSoftSkfLibrary)));
    const QString log = m_home.filePath("stamp.log");
    ofdPublic::Logger::GetObj()->SetFileLog(true, QFile::encodeName(log).constData());
    QPointer<Ofd_PinInputFrame> pin = new Ofd_PinInputFrame;
    pin->show();
    QTRY_COMPARE_WITH_TIMEOUT(pin->tipLabel()->text(), QString("请输入PIN码，获取印章（还可以输错 6 次）"), 30000);
    for (int attempt = 1; attempt <= 6; ++attempt) {
        QTRY_VERIFY_WITH_TIMEOUT(pin->okButton()->isEnabled(), 30000);
        QTest::keyClicks(pin->pinField(), "97531");
        pin->okButton()->click();
        const QString expected = attempt < 6 ? QString("PIN码错误，还可以再试 %1 次").arg(6 - attempt)
                                             : QString("UKey已锁定：PIN码错误次数过多");
        QTRY_COMPARE_WITH_TIMEOUT(pin->errorLabel()->text(), expected, 30000);
        QVERIFY(pin->pinField()->text().isEmpty());
        QVERIFY2(!Shown<QMessageBox>(), "one message per failure");
    }
    QVERIFY(!pin->okButton()->isEnabled());
    QVERIFY(!pin->pinField()->isEnabled());
    QVERIFY(pin->isVisible());
    pin->close();

    // Opened again, the dialog tells at once that the key is locked.
    QPointer<Ofd_PinInputFrame> again = new Ofd_PinInputFrame;
    again->show();
    QTRY_COMPARE_WITH_TIMEOUT(again->errorLabel()->text(), QString("UKey已锁定：PIN码错误次数过多"), 30000);
    QVERIFY(!again->okButton()->isEnabled());
    QVERIFY(!again->pinField()->isEnabled());

    ofdPublic::Logger::GetObj()->SetFileLog(false, nullptr);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    QVERIFY(logged.contains("UKey登录失败"));
    QVERIFY2(!logged.contains("97531"), "the PIN was logged");
    KeyLibrarySetting::SetPath(QString());
}

// The arrows page through every seal of the key; OK chooses the one shown.
void StampingTest::previewPagesThroughTheSealsAndChoosesTheOneShown()
{
    auto* preview = new Ofd_SealPreviewFrame;
    for (const char* name : {"一号章", "二号章", "三号章"}) {
        ofdSession::KeySeal seal = Seal42x40();
        seal.name = name;
        preview->AddSeal(seal);
    }
    preview->ShowSealByIndex(0);
    preview->show();
    const auto title = [preview] { return preview->findChild<QLabel*>("lab_sealtitle")->text(); };
    const auto index = [preview] { return preview->findChild<QLabel*>("lab_index")->text(); };
    QCOMPARE(index(), QString("1/3"));
    QVERIFY(!preview->previousButton()->isEnabled());
    preview->nextButton()->click();
    preview->nextButton()->click();
    QCOMPARE(title(), QString("三号章"));
    QCOMPARE(index(), QString("3/3"));
    QVERIFY(!preview->nextButton()->isEnabled());
    preview->previousButton()->click();
    QCOMPARE(title(), QString("二号章"));
    QCOMPARE(index(), QString("2/3"));
    preview->okButton()->click();
    QVERIFY(Ofd_StampingState::m_SelectedSeal);
    QCOMPARE(Ofd_StampingState::m_SelectedSeal->name, std::string("二号章"));
    QCOMPARE(Ofd_StampingState::m_SelectedSealIndex, 1);
}

// The settings name the key library; the test button lists the keys it finds.
void StampingTest::settingsTestTheKeyLibraryChosen()
{
    QVERIFY(!makeKey("listed").empty());
    auto* settings = new Ofd_SettingsFrame;
    settings->show();
    settings->libraryField()->setText(QString::fromStdString(ofdSign::SoftKeyLibraryPath(ofdSign::kSoftSkfLibrary)));
    settings->testButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(settings->testButton()->isEnabled(), 30000);
    const QString found = settings->testResult()->text();
    QVERIFY2(found.contains("（SKF）") && found.contains("找到 1 个UKey") && found.contains("软件UKey")
                 && found.contains("SM2_LOGIN、SM2_SIGN"),
             qPrintable(found));

    settings->libraryField()->setText(m_home.filePath("missing.so"));
    settings->testButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(settings->testButton()->isEnabled(), 30000);
    QVERIFY2(settings->testResult()->text().startsWith("无法加载UKey库"), qPrintable(settings->testResult()->text()));

    settings->okButton()->click();
    QCOMPARE(KeyLibrarySetting::Path(), m_home.filePath("missing.so"));
    KeyLibrarySetting::SetPath(QString());
}

void StampingTest::pinDialogOpensThePreviewWithTheKeysSeal()
{
    QVERIFY(!makeKey("good").empty());
    QPointer<Ofd_PinInputFrame> pin = new Ofd_PinInputFrame;
    pin->setIsChangeCursor(true);
    QSignalSpy shown(pin.data(), &Ofd_PinInputFrame::previewShown);
    pin->show();
    QTest::keyClicks(pin->pinField(), kPin);
    QTRY_VERIFY_WITH_TIMEOUT(pin->okButton()->isEnabled(), 30000);
    pin->okButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 30000);
    QTRY_VERIFY(pin.isNull());
    Ofd_SealPreviewFrame* preview = Shown<Ofd_SealPreviewFrame>();
    QVERIFY(preview);
    QCOMPARE(preview->findChild<QLabel*>("lab_sealtitle")->text(), QString("演示专用章"));
    QCOMPARE(preview->widthField()->text(), QString("40"));
    QVERIFY(!preview->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(Ofd_StampingState::m_Ukey && Ofd_StampingState::m_Ukey->IsLoggedIn());

    // OK keeps the seal and, as asked, turns on stamping mode.
    QSignalSpy stamping(preview, &Ofd_SealPreviewFrame::stampingRequested);
    preview->okButton()->click();
    QCOMPARE(stamping.count(), 1);
    QVERIFY(Ofd_StampingState::m_SelectedSeal);
    QCOMPARE(Ofd_StampingState::m_SealWidth, 40.0f);
}

void StampingTest::previewSizeRules()
{
    QPointer<Ofd_SealPreviewFrame> preview = new Ofd_SealPreviewFrame;
    preview->AddSeal(Seal42x40());
    preview->ShowSealByIndex(0);
    preview->show();
    QCOMPARE(preview->widthField()->text(), QString("42"));
    QCOMPARE(preview->heightField()->text(), QString("40"));
    QCOMPARE(preview->presets()->count(), 7);
    QCOMPARE(preview->presets()->itemText(6), QString("其他尺寸"));

    // A width of 40 for a seal of 42 × 40 mm: 40 × 40 ÷ 42 = 38.09, truncated.
    preview->widthField()->clear();
    QTest::keyClicks(preview->widthField(), "40");
    QCOMPARE(preview->heightField()->text(), QString("38"));
    QCOMPARE(preview->presets()->currentIndex(), 6);
    QVERIFY(preview->okButton()->isEnabled());
    // The height rules the width the same way: 42 × 20 ÷ 40 = 21.
    preview->heightField()->clear();
    QTest::keyClicks(preview->heightField(), "20");
    QCOMPARE(preview->widthField()->text(), QString("21"));
    // An empty field counts as 0 and disables OK.
    preview->widthField()->selectAll();
    QTest::keyClick(preview->widthField(), Qt::Key_Backspace);
    QCOMPARE(preview->heightField()->text(), QString("0"));
    QVERIFY(!preview->okButton()->isEnabled());
    preview->okButton()->click();
    QVERIFY(!Ofd_StampingState::m_SelectedSeal);

    // "58 X 58 mm" sets both fields whatever the seal's proportions; only the width is kept.
    preview->on_comboBox_currentIndexChanged(1);
    QCOMPARE(preview->widthField()->text(), QString("58"));
    QCOMPARE(preview->heightField()->text(), QString("58"));
    QVERIFY(preview->okButton()->isEnabled());
    preview->on_comboBox_currentIndexChanged(0);
    QCOMPARE(preview->widthField()->text(), QString("42"));
    preview->on_comboBox_currentIndexChanged(1);
    QSignalSpy stamping(preview.data(), &Ofd_SealPreviewFrame::stampingRequested);
    preview->okButton()->click();
    QCOMPARE(stamping.count(), 0);  // no change-cursor request
    QCOMPARE(Ofd_StampingState::m_SealWidth, 58.0f);
    QVERIFY(Ofd_StampingState::m_SelectedSeal);
    QCOMPARE(Ofd_StampingState::m_SelectedSeal->name, std::string("测试专用章"));
    QTRY_VERIFY(preview.isNull());

    // A seal 40 mm wide shows 151 pixels wide at 100 %: 40 ÷ 25.4 × 72 × 1.34 = 151.94.
    QCOMPARE(Ofd_SealPreviewFrame::PreviewWidth(40), 151);
}

void StampingTest::stampingModeOnAndOff()
{
    ofdSession::KeySeal seal = Seal42x40();
    seal.widthMm = seal.heightMm = 40;
    Ofd_StampCursor::Begin(seal, 40, 1.0f);
    QVERIFY(Ofd_StampCursor::IsActive());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->pixmap().width(), 151);
    // The cursor follows the zoom: the seal's size on the page.
    Ofd_StampCursor::Begin(seal, 40, 2.0f);
    QCOMPARE(QApplication::overrideCursor()->pixmap().width(), ViewRules::SealPixelWidth(40, 2.0f));

    // On a screen of two device pixels per pixel the cursor is as large as the seal placed
    // (drawn with twice the pixels), and on a turned page it is turned with the page.
    const QPixmap sharp = Ofd_StampCursor::CursorPixmap(Seal42x40(), 151, 0, 2.0);
    QCOMPARE(sharp.width(), 302);
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    const QPixmap upright = Ofd_StampCursor::CursorPixmap(Seal42x40(), 151, 0, 1.0);
    const QPixmap turned = Ofd_StampCursor::CursorPixmap(Seal42x40(), 151, 90, 1.0);
    QVERIFY(upright.width() > upright.height());
    QCOMPARE(turned.size(), upright.size().transposed());

    const QString file = m_home.filePath("modes.ofd");
    QVERIFY(WriteDocument(file, 2));
    ofd_filedisplaywindow window(file);
    QVERIFY(ShowAndWait(window));
    QWidget* pages = window.scrollArea()->viewport();
    QTest::keyClick(pages, Qt::Key_Escape);
    QVERIFY(!Ofd_StampCursor::IsActive());
    QVERIFY(!QApplication::overrideCursor());

    // Any other button ends stamping mode without stamping.
    Ofd_StampCursor::Begin(seal, 40, 1.0f);
    QTest::mouseClick(pages, Qt::RightButton, Qt::NoModifier, QPoint(300, 100));
    QVERIFY(!Ofd_StampCursor::IsActive());
    QVERIFY(!window.isStamping());
    // Outside stamping mode a click is only a click.
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
    QVERIFY(!window.isStamping());
}

// The click on a page turned by 90 degrees at 150 % lands the seal centred on the page point
// under the pointer; the page is then drawn again. The stamp belongs to the window: zooming
// while the key signs does not end it.
void StampingTest::clickStampsWhereClickedOnATurnedPage()
{
    QVERIFY(!makeKey("click").empty());
    const QString file = m_home.filePath("click.ofd");
    QVERIFY(WriteDocument(file, 2));
    Ofd_StampingState::m_Ukey = std::make_shared<ofdSession::StampWorkflow>();
    QVERIFY(Ofd_StampingState::m_Ukey->Login(kPin).ok);
    Ofd_StampingState::m_SelectedSeal = std::make_shared<const ofdSession::KeySeal>(Ofd_StampingState::m_Ukey->Seals().front());
    Ofd_StampingState::m_SelectedSealIndex = 0;
    Ofd_StampingState::m_SealWidth = 30;

    ofd_filedisplaywindow window(file);
    QVERIFY(ShowAndWait(window));
    const float ratio = 1.5f;
    const int angle = 90;
    window.zoomOutIn(150);
    window.clockwiseRotation();
    window.gotoPageByIndex(2);
    QVERIFY(WaitUntilIdle(&window));
    const std::shared_ptr<ofdSession::DocumentSession> session = window.document()->session();

    Ofd_StampCursor::Begin(*Ofd_StampingState::m_SelectedSeal, 30, ratio, angle);
    Ofd_ScrollArea* view = window.scrollArea();
    const QPoint click(500, 300);
    const QPointF onPage = view->origin() + click - view->pageLayout().pageRect(1).topLeft();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    QVERIFY(!Ofd_StampCursor::IsActive());
    QVERIFY(window.isStamping());
    window.zoomIn();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isStamping(), 30000);
    QVERIFY(session->IsModified());
    QCOMPARE(window.currentPage(), 2);

    const QPointF expected = ViewRules::PagePointAt(session->PageBox(1), ratio, angle, onPage);
    const auto& annots = session->Document()->GetSignatureList().at(0).GetSignedInfo().GetStampAnnots();
    QCOMPARE(int(annots.size()), 1);
    const ofdBase::ST_Box box = annots[0].GetBoundary();
    QVERIFY(qAbs(box.GetRawLX() + box.GetRawWidth() / 2 - expected.x()) < 0.01);
    QVERIFY(qAbs(box.GetRawLY() + box.GetRawHeight() / 2 - expected.y()) < 0.01);
    QCOMPARE(box.GetRawWidth(), 30.0f);
    QCOMPARE(session->Document()->FindPage(annots[0].GetPageRef().ToString()), 1);
    // The page shows the seal, and its item lies over it.
    QTRY_VERIFY_WITH_TIMEOUT(ShownPage(&window, 2).seals().size() == 1, 60000);
}

void StampingTest::pagesDialogChecksThePageList()
{
    QPointer<Ofd_StampPagesFrame> frame = new Ofd_StampPagesFrame(Ofd_StampPlan::AcrossPages, 5);
    QList<Ofd_StampPlan> chosen;
    connect(frame.data(), &Ofd_StampPagesFrame::planChosen, this, [&chosen](const Ofd_StampPlan& plan) { chosen.append(plan); });
    frame->show();
    QTest::keyClicks(frame->pagesField(), "2-9");
    frame->on_btn_ok_clicked();
    QCOMPARE(frame->errorLabel()->text(), QString("页码范围无效：2-9（共 5 页）"));
    frame->pagesField()->setText("3");
    frame->on_btn_ok_clicked();
    QCOMPARE(frame->errorLabel()->text(), QString("骑缝章至少需要两页"));
    QCOMPARE(chosen.count(), 0);
    frame->pagesField()->setText("2-4");
    frame->edgeBox()->setCurrentIndex(2);
    frame->on_btn_ok_clicked();
    QCOMPARE(chosen.count(), 1);
    const Ofd_StampPlan plan = chosen.first();
    QCOMPARE(plan.kind, Ofd_StampPlan::AcrossPages);
    QCOMPARE(plan.pages, QString("2-4"));
    QVERIFY(plan.edge == ofdSession::RidingEdge::Bottom);
    QTRY_VERIFY(frame.isNull());
}

QTEST_MAIN(StampingTest)
#include "Stamping_test.moc"
