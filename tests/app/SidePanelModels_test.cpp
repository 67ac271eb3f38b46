/*
 * Tests the side panel's models and verdict display: the outline tree read from a document's
 * outline, the signature list built from a session's document and a set of signature reports, the
 * verdict bar's summary, the badge painted over a seal, and formatting helpers in Ofd_Global.
 * Documents are written by fixtures into a temporary folder and opened as sessions. Reports either
 * come from real verification through VerifyAll or are built by Report so each verdict can be set
 * directly. Models are compared as text through Dump, icons through their pixels.
 */
#include "DocumentSession.h"
#include "Ofd_Global.h"
#include "Ofd_VerdictBar.h"
#include "OutlineModel.h"
#include "SignatureListModel.h"
#include "SignatureVerdict.h"
#include "SignedFixtures.h"
#include "VerdictBadge.h"
#include "ViewerFixtures.h"

#include <QIcon>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

// The rows of a model, one line each: two blanks per level, then the row's texts joined by "|".
QString Dump(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(), int depth = 0)
{
    // Rows are walked depth first, each row followed by its children, which hang under its
    // column-0 index; cells with no display data are skipped rather than joined as blanks.
    QString text;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QVariant cell = model.index(row, column, parent).data();
            if (cell.isValid())
                cells.append(cell.toString());
        }
        text += QString(depth * 2, ' ') + cells.join('|') + '\n';
        text += Dump(model, model.index(row, 0, parent), depth + 1);
    }
    return text;
}

// The icon of a cell, compared through its pixels.
QImage IconImage(const QModelIndex& index)
{
    // Drawn at 16×16, so two icons compare equal exactly when their pixels do.
    return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
}

std::unique_ptr<ofdSession::DocumentSession> OpenSession(const QString& path)
{
    std::string error;
    auto session = ofdSession::DocumentSession::Open(path.toStdString(), error);
    // A failed open logs its error and returns null, which the callers' QVERIFY then catches.
    if (!session)
        qWarning("%s", error.c_str());
    return session;
}

// A report of signature `index` with `status`, signed by `signer`; an unknown one passes
// every deciding check but trust, unless `checkNotMade` names one that could not be made.
ofdSession::SignatureReport Report(int index, ofdBase::VerifyStatus status, const std::string& signer = "甲",
                                   ofdBase::Check checkNotMade = ofdBase::Check::Trust)
{
    ofdSession::SignatureReport report;
    report.index = index;
    report.signer = signer;
    report.time = "20201004072855Z";
    report.result.status = status;
    // Every report carries the same fixed GeneralizedTime, and `valid` is true only for the Valid
    // status.
    report.result.valid = status == ofdBase::VerifyStatus::Valid;
    for (ofdBase::Check check : ofdBase::kAllChecks)
        report.result.Get(check) = ofdAlg::CheckResult::Passed();
    if (status == ofdBase::VerifyStatus::Invalid)
        report.result.Get(ofdBase::Check::Integrity) = ofdAlg::CheckResult::Failed("changed");
    if (status == ofdBase::VerifyStatus::Unknown)
        report.result.Get(checkNotMade) = ofdAlg::CheckResult::NotMade("not made");
    return report;
}

// The destination a row leads to, stored under TargetRole.
PanelTarget TargetOf(const QModelIndex& index) { return index.data(TargetRole).value<PanelTarget>(); }

// A badge painted on white over a seal of `size` pixels.
QImage Badge(SignatureVerdict::Status verdict, int size = 120)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A white ground makes everything outside the badge compare as pure white.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintVerdictBadge(painter, QRectF(0, 0, size, size), verdict);
    return image;
}

void SetZone(const char* zone)
{
    // Setting TZ then calling tzset makes the C library's local time follow the zone; it stays set
    // for later tests, which is why each test that reads times sets its own.
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

class SidePanelModelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outlineEntriesKeepTheirLevelAndDestination();
    void signerNamesShowLiterally();
    void aCrossPageSealIsOneEntry();
    void badgeFollowsTheVerdict();
    void barCountsTheVerdicts_data();
    void barCountsTheVerdicts();
    void timesAsPeopleReadThem_data();
    void timesAsPeopleReadThem();
    void algorithmNamesAndHex();
    void listVerdictsAreThoseOfVerification();

private:
    QTemporaryDir m_folder;
};

// A software key is made in the folder before any test writes its documents there.
void SidePanelModelsTest::initTestCase() { QVERIFY(MakeSoftKey(m_folder.path())); }

// Entries at their own levels whatever their titles, each going to its own first destination.
void SidePanelModelsTest::outlineEntriesKeepTheirLevelAndDestination()
{
    // A click action going to page ID `page` with destination type `type`.
    const auto go = [](const char* type, const char* page) {
        return QString("<ofd:Action Event=\"CLICK\"><ofd:Goto><ofd:Dest Type=\"%1\" PageID=\"%2\"/></ofd:Goto>"
                       "</ofd:Action>").arg(type, page);
    };
    const QString uri = "<ofd:Action Event=\"CLICK\"><ofd:URI URI=\"http://example.com/\"/></ofd:Action>";
    // The chapter holds a subsection whose title starts with two blanks and an entry with no
    // title; after it come an entry whose only action is a link and whose title holds tabs, one
    // with a link before a page action, and one aiming at page 99 of a three-page document.
    const QString outline =
        "<ofd:Outlines><ofd:OutlineElem Title=\"第一章\"><ofd:Actions>" + go("XYZ", "1") + "</ofd:Actions>"
        "<ofd:OutlineElem Title=\"  第一节\"><ofd:Actions>" + go("FitH", "2") + "</ofd:Actions></ofd:OutlineElem>"
        "<ofd:OutlineElem><ofd:Actions>" + go("Fit", "3") + "</ofd:Actions></ofd:OutlineElem>"
        "</ofd:OutlineElem>"
        "<ofd:OutlineElem Title=\"链接&#9;Fit&#9;3\"><ofd:Actions>" + uri + "</ofd:Actions></ofd:OutlineElem>"
        "<ofd:OutlineElem Title=\"先链接后页\"><ofd:Actions>" + uri + go("Fit", "2") + "</ofd:Actions></ofd:OutlineElem>"
        "<ofd:OutlineElem Title=\"没有的页\"><ofd:Actions>" + go("XYZ", "99") + "</ofd:Actions></ofd:OutlineElem>"
        "</ofd:Outlines>";
    const QString path = m_folder.filePath("outlined.ofd");
    ofdTest::PackageBuilder builder;
    // Three empty pages, with Document.xml replaced by one that carries the outline.
    builder.AddStandardDocument({"", "", ""})
        .Remove("Doc_0/Document.xml")
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(3, "", outline.toStdString()));
    QVERIFY(builder.WriteZip(path.toStdString()));
    const auto session = OpenSession(path);
    QVERIFY(session);
    OutlineModel model(*session->Document());
    // Titles show as written: the subsection sits one level down, its two blanks of indent
    // followed by its own two, and the untitled entry shows the placeholder.
    QCOMPARE(Dump(model), QString("第一章\n    第一节\n  （无标题）\n链接\tFit\t3\n先链接后页\n没有的页\n"));

    // PageID 1 becomes page index 0 and only a Fit destination sets fitPage; a row with nowhere to
    // go, a link alone or a missing page, gets -1, while the row with a link first still goes to
    // its later page action.
    const QModelIndex chapter = model.index(0, 0);
    const struct {
        QModelIndex row;
        int page;
        bool fit;
    } cases[] = {
        {chapter, 0, false},
        {model.index(0, 0, chapter), 1, false},
        {model.index(1, 0, chapter), 2, true},
        {model.index(1, 0), -1, false},
        {model.index(2, 0), 1, true},
        {model.index(3, 0), -1, false},
    };
    for (const auto& c : cases) {
        QCOMPARE(TargetOf(c.row).pageIndex, c.page);
        QCOMPARE(TargetOf(c.row).fitPage, c.fit);
        // Outline rows never carry a seal box.
        QVERIFY(TargetOf(c.row).sealBoxMm.isNull());
    }
    QCOMPARE(model.parent(model.index(1, 0, chapter)), chapter);
    QVERIFY(!IconImage(chapter).isNull());
    QCOMPARE(model.columnCount(), 1);
}

// Names are shown as the certificate gives them: what looks like a marker or a field
// separator in them changes neither the verdict nor the rows.
void SidePanelModelsTest::signerNamesShowLiterally()
{
    const QString path = m_folder.filePath("named.ofd");
    // Three signatures over two pages; the hand-built reports below decide their verdicts.
    QVERIFY(WriteUnsignedSignatures(path, 2, {UnsignedSignatureXml({{1, "10 20 40 40"}}),
                                              UnsignedSignatureXml({{2, "10 20 40 40"}}),
                                              UnsignedSignatureXml({{1, "60 20 40 40"}})}));
    const auto session = OpenSession(path);
    QVERIFY(session);
    // Names holding asterisks, tabs, a newline and text that reads like a valid verdict, and an
    // empty name.
    const std::vector<ofdSession::SignatureReport> reports = {
        Report(1, ofdBase::VerifyStatus::Invalid, "Mallory*t*\t"),
        Report(2, ofdBase::VerifyStatus::Unknown, "   签名有效：验证成功\tSeal\t1\t0\n"),
        Report(3, ofdBase::VerifyStatus::Valid, "")};
    SignatureListModel model(*session->Document(), reports);
    QCOMPARE(model.rowCount(), 3);
    // Names are shown unchanged, and the empty one shows the unknown-signer placeholder.
    const QString shown[] = {"Mallory*t*\t", "   签名有效：验证成功\tSeal\t1\t0\n", "（签名者未知）"};
    const SignatureVerdict::Status status[] = {SignatureVerdict::Status::Invalid, SignatureVerdict::Status::Unknown,
                                               SignatureVerdict::Status::Valid};
    for (int row = 0; row < 3; ++row) {
        const QModelIndex signature = model.index(row, 0);
        QCOMPARE(signature.data().toString(), shown[row]);
        QCOMPARE(IconImage(signature), QIcon(SignatureVerdict::IconOf(status[row])).pixmap(16, 16).toImage());
        // Each signature has four detail rows, the first being the report's verdict line; the
        // signature's number, counted from 1, is on the signature and its detail rows alike.
        QCOMPARE(model.rowCount(signature), 4);
        QCOMPARE(model.index(0, 0, signature).data().toString(),
                 SignatureVerdict::ListText(reports[static_cast<size_t>(row)]));
        QCOMPARE(signature.data(SignatureNumberRole).toInt(), row + 1);
        QCOMPARE(model.index(2, 0, signature).data(SignatureNumberRole).toInt(), row + 1);
    }
    // Verdict lines follow the status alone, so the second row, whose name reads as a valid
    // verdict, still gets the identity-unconfirmed line.
    QCOMPARE(model.index(0, 0, model.index(0, 0)).data().toString(), QString("签名无效：验证失败"));
    QCOMPARE(model.index(0, 0, model.index(1, 0)).data().toString(), QString("有效性无法确认：签名者身份无法确认"));
    QCOMPARE(model.index(0, 0, model.index(2, 0)).data().toString(), QString("签名有效：验证成功"));
    // Detail rows have no children of their own, and their parent is the signature row.
    QCOMPARE(model.rowCount(model.index(0, 0, model.index(0, 0))), 0);
    QCOMPARE(model.parent(model.index(3, 0, model.index(2, 0))), model.index(2, 0));
}

// A seal across three pages is one signature: one entry, on every page it covers, leading
// to its first strip.
void SidePanelModelsTest::aCrossPageSealIsOneEntry()
{
    // UTC makes the time rows end with the (UTC) suffix.
    SetZone("UTC");
    const QString path = m_folder.filePath("across.ofd");
    // The first signature stamps the same box on pages 1 to 3, the second one box on page 2, and
    // the third none, which the list shows as a digital signature not shown on a page.
    QVERIFY(WriteUnsignedSignatures(path, 3, {UnsignedSignatureXml({{1, "190 100 20 40"}, {2, "190 100 20 40"},
                                                                    {3, "190 100 20 40"}}),
                                              UnsignedSignatureXml({{2, "30 40.25 40 40"}}),
                                              UnsignedSignatureXml({})}));
    const auto session = OpenSession(path);
    QVERIFY(session);
    // VerifyAll on these unsigned signatures gives invalid verdicts.
    SignatureListModel model(*session->Document(), session->VerifyAll());
    const QString verdict = "签名无效：验证失败\n  ", time = "时间：2020-10-04 07:28:55 (UTC)\n  ";
    QCOMPARE(Dump(model), "（签名者未知）\n  " + verdict + "类型：签章\n  " + time + "域：位于第1、2、3页\n"
                          "（签名者未知）\n  " + verdict + "类型：签章\n  " + time + "域：位于第2页\n"
                          "（签名者未知）\n  " + verdict + "类型：数字签名\n  " + time + "域：不在页面上显示\n");
    // The seal's row leads to its first page, index 0, with its box in millimetres; the second
    // signature's field row, its fourth detail, leads to its own box with the 40.25 fraction kept.
    QCOMPARE(TargetOf(model.index(0, 0)).pageIndex, 0);
    QCOMPARE(TargetOf(model.index(0, 0)).sealBoxMm, QRectF(190, 100, 20, 40));
    QCOMPARE(TargetOf(model.index(3, 0, model.index(1, 0))).pageIndex, 1);
    QCOMPARE(TargetOf(model.index(3, 0, model.index(1, 0))).sealBoxMm, QRectF(30, 40.25, 40, 40));
    QCOMPARE(TargetOf(model.index(2, 0)).pageIndex, -1);
    // With no reports the list has no rows.
    QCOMPARE(SignatureListModel(*session->Document(), {}).rowCount(), 0);
}

// Colour and mark both tell the verdict: green tick, amber question mark, red cross.
void SidePanelModelsTest::badgeFollowsTheVerdict()
{
    using SignatureVerdict::Status;
    const Status verdicts[] = {Status::Valid, Status::Unknown, Status::Invalid};
    QVector<QImage> marks;
    for (Status verdict : verdicts) {
        const QImage image = Badge(verdict);
        // The badge sits in the top-right corner of the seal's rectangle; a QRect topRight of
        // (119, 0) means its right edge meets the seal's.
        const QRect badge = VerdictBadgeRect(QRectF(0, 0, 120, 120)).toRect();
        QVERIFY(QRect(0, 0, 120, 120).contains(badge));
        QCOMPARE(badge.topRight(), QPoint(119, 0));
        // The disc's colour between its rim and the mark, and the white mark within it.
        QVERIFY(SameColour(image.pixel(badge.left() + badge.width() / 5, badge.center().y()), VerdictBadgeColour(verdict)));
        // Cropping 6 px inside the badge leaves the mark; more than 10 near-white pixels there
        // show it was painted.
        QImage mark = image.copy(badge.adjusted(6, 6, -6, -6));
        int white = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                white += QColor(mark.pixel(x, y)).lightness() > 240;
        QVERIFY2(white > 10, qPrintable(QString::number(white)));
        marks.append(mark);
        // The rest of the seal stays as it is.
        QCOMPARE(image.pixel(10, 110), qRgb(255, 255, 255));
    }
    QVERIFY(VerdictBadgeColour(Status::Valid) != VerdictBadgeColour(Status::Invalid));
    QVERIFY(VerdictBadgeColour(Status::Unknown) != VerdictBadgeColour(Status::Valid));
    // The marks differ in shape, not only in colour.
    const auto shape = [](const QImage& image) {
        QImage bits(image.size(), QImage::Format_Mono);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                bits.setPixel(x, y, QColor(image.pixel(x, y)).lightness() > 240);
        return bits;
    };
    QVERIFY(shape(marks[0]) != shape(marks[1]) && shape(marks[1]) != shape(marks[2]) && shape(marks[0]) != shape(marks[2]));
    // A small seal still gets a badge of readable size.
    QCOMPARE(VerdictBadgeRect(QRectF(0, 0, 30, 30)).width(), 14.0);
}

void SidePanelModelsTest::barCountsTheVerdicts_data()
{
    using ofdBase::VerifyStatus;
    QTest::addColumn<QVector<int>>("statuses");  // 0 valid, 1 unknown (trust), 2 invalid, 3 unknown (other)
    QTest::addColumn<QString>("text");
    QTest::newRow("one of each") << QVector<int>{0, 1, 2} << "本文档有 3 个签章：1 个有效，1 个身份无法确认，1 个无效";
    QTest::newRow("all valid") << QVector<int>{0, 0} << "本文档有 2 个签章：2 个有效";
    // An Unknown report whose timestamp check was not made is counted as cannot-be-confirmed,
    // apart from those whose trust check was not made; no reports give empty text.
    QTest::newRow("a check not made is not about identity")
        << QVector<int>{3, 1, 2, 2} << "本文档有 4 个签章：1 个身份无法确认，1 个无法确认，2 个无效";
    QTest::newRow("none") << QVector<int>{} << "";
}

void SidePanelModelsTest::barCountsTheVerdicts()
{
    QFETCH(QVector<int>, statuses);
    QFETCH(QString, text);
    std::vector<ofdSession::SignatureReport> reports;
    // Codes 0 and 2 become Valid and Invalid reports, 1 and 3 Unknown ones whose Trust or
    // Timestamp check was not made.
    for (int status : statuses)
        reports.push_back(status == 0   ? Report(1, ofdBase::VerifyStatus::Valid)
                          : status == 2 ? Report(1, ofdBase::VerifyStatus::Invalid)
                                        : Report(1, ofdBase::VerifyStatus::Unknown, "甲",
                                                 status == 1 ? ofdBase::Check::Trust : ofdBase::Check::Timestamp));
    QCOMPARE(Ofd_VerdictBar::SummaryText(reports), text);
    Ofd_VerdictBar bar;
    bar.setReports(reports);
    // The bar is hidden exactly when the summary is empty, and otherwise shows that summary.
    QCOMPARE(bar.isHidden(), text.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(bar.text(), text);
}

void SidePanelModelsTest::timesAsPeopleReadThem_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    // Two-digit UTCTime years read 20 as 2020 and 50 and 99 as 1950 and 1999. In Asia/Shanghai
    // 07:28:55Z shows as 15:28:55 (UTC+08:00); fractions of a second are dropped, an explicit
    // +0800 offset is taken as given, and text that is no valid time comes back unchanged.
    const QByteArray utc = "UTC", china = "Asia/Shanghai";
    QTest::newRow("UTCTime") << utc << "200101120000Z" << "2020-01-01 12:00:00 (UTC)";
    QTest::newRow("UTCTime of the last century") << utc << "991231235959Z" << "1999-12-31 23:59:59 (UTC)";
    QTest::newRow("UTCTime year 50") << utc << "500101000000Z" << "1950-01-01 00:00:00 (UTC)";
    QTest::newRow("GeneralizedTime") << utc << "20201004072855Z" << "2020-10-04 07:28:55 (UTC)";
    QTest::newRow("GeneralizedTime in local time") << china << "20201004072855Z" << "2020-10-04 15:28:55 (UTC+08:00)";
    QTest::newRow("GeneralizedTime with fraction") << china << "20201004072855.302Z" << "2020-10-04 15:28:55 (UTC+08:00)";
    QTest::newRow("UTCTime with an offset") << china << "201004152855+0800" << "2020-10-04 15:28:55 (UTC+08:00)";
    QTest::newRow("ISO with zone") << china << "2021-03-15T00:30:00Z" << "2021-03-15 08:30:00 (UTC+08:00)";
    // Times without a zone are local times, shown in the one form with the zone.
    QTest::newRow("ISO without zone") << china << "2021-03-15T08:30:00" << "2021-03-15 08:30:00 (UTC+08:00)";
    QTest::newRow("this system's own form") << china << "2021.03.15 08:30:00.123" << "2021-03-15 08:30:00 (UTC+08:00)";
    QTest::newRow("impossible date") << utc << "20201304072855Z" << "20201304072855Z";
    QTest::newRow("not a time") << utc << "Z" << "Z";
}

void SidePanelModelsTest::timesAsPeopleReadThem()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, time);
    QFETCH(QString, shown);
    // The zone is set before formatting, since the shown time and its suffix follow local time.
    SetZone(zone.constData());
    QCOMPARE(Ofd_Global::UTCTimeToDateString(time), shown);
}

void SidePanelModelsTest::algorithmNamesAndHex()
{
    // Known OIDs map to names even with blanks around them or an extra arc after them; an unknown
    // OID comes back as it was.
    QCOMPARE(Ofd_Global::GetCryptographicAlgorithmsNameFromOID("1.2.156.10197.1.401"), QString("SM3"));
    QCOMPARE(Ofd_Global::GetCryptographicAlgorithmsNameFromOID(" 1.2.156.10197.1.501 "), QString("SM3WithSM2"));
    QCOMPARE(Ofd_Global::GetCryptographicAlgorithmsNameFromOID("1.2.156.10197.1.401.2"), QString("SM3"));
    QCOMPARE(Ofd_Global::GetCryptographicAlgorithmsNameFromOID("1.2.3"), QString("1.2.3"));
    // Each byte becomes two upper-case hex digits and a space, the last one included; no bytes
    // give an empty string.
    QCOMPARE(Ofd_Global::byteArrayToHexString(std::string("\x0a\xff", 2)), QString("0A FF "));
    QCOMPARE(Ofd_Global::byteArrayToHexString(std::string()), QString());
    // The signing tool is the one the signature file names, never this viewer's own name.
    ofdBase::Provider provider;
    // Name, version and maker combine as "name version（maker）"; a provider with nothing set shows
    // the not-stated text.
    provider.Init("seal_tool", "2.0", "Maker");
    QCOMPARE(Ofd_Global::SigningToolText(provider), QString("seal_tool 2.0（Maker）"));
    QCOMPARE(Ofd_Global::SigningToolText(ofdBase::Provider()), QString("未注明"));
}

// The verdicts are those of the one verification path the command-line tool prints.
void SidePanelModelsTest::listVerdictsAreThoseOfVerification()
{
    const QString path = m_folder.filePath("stamped.ofd");
    // Two pages, each stamped with a seal whose box top is at 30 and 60 mm.
    QVERIFY(WriteStampedDocument(path, 2, {{0, ofdBase::ST_Box(20, 30, 40, 40)}, {1, ofdBase::ST_Box(50, 60, 40, 40)}}));
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(path.toStdString(), error);
    QVERIFY(session);
    // Real verification gives one report per seal.
    const auto reports = session->VerifyAll();
    QCOMPARE(reports.size(), size_t(2));
    SignatureListModel model(*session->Document(), reports);
    QCOMPARE(model.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Intact; valid once the demo seal maker is trusted, unknown until then, never invalid.
        const auto status = SignatureVerdict::StatusOf(reports[static_cast<size_t>(row)]);
        QVERIFY(status != SignatureVerdict::Status::Invalid);
        // A row's text is its report's signer, and its icon is the one for the status StatusOf
        // derives.
        QCOMPARE(model.index(row, 0).data().toString(), QString::fromStdString(reports[static_cast<size_t>(row)].signer));
        QCOMPARE(IconImage(model.index(row, 0)), QIcon(SignatureVerdict::IconOf(status)).pixmap(16, 16).toImage());
        QCOMPARE(TargetOf(model.index(row, 0)).sealBoxMm.top(), row == 0 ? 30.0 : 60.0);
    }
    // The signer is not empty, so the row text compared above is a real name, not the placeholder.
    QVERIFY(!reports[0].signer.empty());
}

QTEST_MAIN(SidePanelModelsTest)
#include "SidePanelModels_test.moc"
