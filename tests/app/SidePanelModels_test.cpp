#include "DocumentSession.h"
#include "Ofd_Global.h"
#include "SignatureListText.h"
#include "SignatureVerdict.h"
#include "SignedFixtures.h"
#include "TreeModel.h"

#include <QIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

// The rows of a model, one line each: two blanks per level, then the row's texts joined by "|".
QString Dump(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(), int depth = 0)
{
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
    return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
}

void SetZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

class SidePanelModelsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lineParser_data();
    void lineParser();
    void outlineModel();
    void signatureModelMarkers();
    void timesAsPeopleReadThem_data();
    void timesAsPeopleReadThem();
    void algorithmNamesAndHex();
    void listOfSeveralSignaturesAndStamps();
    void listVerdictsAreThoseOfVerification();

private:
    QTemporaryDir m_folder;
};

void SidePanelModelsTest::initTestCase() { QVERIFY(MakeSoftKey(m_folder.path())); }

void SidePanelModelsTest::lineParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");
    QTest::newRow("deeper lines are children, equal ones siblings, lesser climb")
        << "a\tXYZ\t1\n    b\tFit\t2\n        c\n    d\ne\n" << "a|XYZ|1\n  b|Fit|2\n    c\n  d\ne\n";
    QTest::newRow("climbing several levels at once") << "a\n  b\n    c\n      d\ne\n" << "a\n  b\n    c\n      d\ne\n";
    QTest::newRow("a first line indented has nothing to hang on") << "   a\nb\n" << "a\nb\n";
    QTest::newRow("empty fields are dropped and shift the rest left")
        << "\tXYZ\t7\nt\t\tFit\t\t3\n" << "XYZ|7\nt|Fit|3\n";
    QTest::newRow("blank lines are skipped, tabs are no indentation")
        << "a\n\n   \n\tb\n   c\n" << "a\nb\n  c\n";
    QTest::newRow("no text, no rows") << "" << "";
}

void SidePanelModelsTest::lineParser()
{
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QCOMPARE(Dump(TreeModel(text)), tree);
}

void SidePanelModelsTest::outlineModel()
{
    TreeModel model("第一章\tXYZ\t1\n    第一节\tFit\t2\n");
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Title"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("PageID"));
    QCOMPARE(model.columnCount(), 3);
    const QModelIndex chapter = model.index(0, 0);
    QCOMPARE(model.rowCount(model.index(0, 1)), 0);
    QCOMPARE(model.parent(model.index(0, 0, chapter)), chapter);
    QVERIFY(!IconImage(chapter).isNull());
    QVERIFY(!model.index(0, 1).data(Qt::DecorationRole).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
}

void SidePanelModelsTest::signatureModelMarkers()
{
    const QString children = "   签名有效\tSeal\t1\t20\n   类型：签章\tSeal\t1\t20\n";
    Ofd_SignatureTreeModel model("甲*t*\tSeal\t1\t20\n" + children + "乙*f*\tSeal\t2\t30\n" + children +
                                 "丙*u*\tSeal\t3\t40\n" + children);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.rowCount(), 3);
    const QStringList titles{"甲", "乙", "丙"};
    const QString icons[] = {":/images/res/sign_valid.png", ":/images/res/sign_invalid.png",
                             ":/images/res/sign_unknown.png"};
    for (int row = 0; row < 3; ++row) {
        const QModelIndex seal = model.index(row, 0);
        QCOMPARE(seal.data().toString(), titles[row]);
        QCOMPARE(IconImage(seal), QIcon(icons[row]).pixmap(16, 16).toImage());
        QCOMPARE(model.rowCount(seal), 2);
        QCOMPARE(IconImage(model.index(0, 0, seal)), QIcon(":/images/res/signature.png").pixmap(16, 16).toImage());
        QCOMPARE(model.index(0, 0, seal).data().toString(), QString("签名有效"));
    }
    QCOMPARE(model.index(1, 2).data().toString(), QString("2"));
    QCOMPARE(model.index(1, 3).data().toString(), QString("30"));
}

void SidePanelModelsTest::timesAsPeopleReadThem_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("shown");
    const QByteArray utc = "UTC", china = "Asia/Shanghai";
    QTest::newRow("UTCTime") << utc << "200101120000Z" << "2020-01-01 12:00:00 (UTC)";
    QTest::newRow("UTCTime of the last century") << utc << "991231235959Z" << "1999-12-31 23:59:59 (UTC)";
    QTest::newRow("UTCTime year 50") << utc << "500101000000Z" << "1950-01-01 00:00:00 (UTC)";
    QTest::newRow("GeneralizedTime") << utc << "20201004072855Z" << "2020-10-04 07:28:55 (UTC)";
    QTest::newRow("GeneralizedTime in local time") << china << "20201004072855Z" << "2020-10-04 15:28:55 (UTC+08:00)";
    QTest::newRow("GeneralizedTime with fraction") << china << "20201004072855.302Z" << "2020-10-04 15:28:55 (UTC+08:00)";
    QTest::newRow("UTCTime with an offset") << china << "201004152855+0800" << "2020-10-04 15:28:55 (UTC+08:00)";
    QTest::newRow("ISO with zone") << china << "2021-03-15T00:30:00Z" << "2021-03-15 08:30:00 (UTC+08:00)";
    QTest::newRow("ISO without zone") << china << "2021-03-15T08:30:00" << "2021-03-15 08:30:00";
    QTest::newRow("this system's own form") << china << "2021.03.15 08:30:00.123" << "2021.03.15 08:30:00.123";
    QTest::newRow("impossible date") << utc << "20201304072855Z" << "20201304072855Z";
    QTest::newRow("not a time") << utc << "Z" << "Z";
}

void SidePanelModelsTest::timesAsPeopleReadThem()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, time);
    QFETCH(QString, shown);
    SetZone(zone.constData());
    QCOMPARE(Ofd_Global::UTCTimeToDateString(time), shown);
}

void SidePanelModelsTest::algorithmNamesAndHex()
{
    QCOMPARE(Ofd_Global::GetCryptographicAlgorithmsNameFromOID("1.2.156.10197.1.401"), QString("SM3"));
    QCOMPARE(Ofd_Global::GetCryptographicAlgorithmsNameFromOID(" 1.2.156.10197.1.501 "), QString("SM3WithSM2"));
    QCOMPARE(Ofd_Global::GetCryptographicAlgorithmsNameFromOID("1.2.3"), QString("1.2.3"));
    QCOMPARE(Ofd_Global::byteArrayToHexString(std::string("\x0a\xff", 2)), QString("0A FF "));
    QCOMPARE(Ofd_Global::byteArrayToHexString(std::string()), QString());
    // The signing tool is the one the signature file names, never this viewer's own name.
    ofdBase::Provider provider;
    provider.Init("seal_tool", "2.0", "Maker");
    QCOMPARE(Ofd_Global::SigningToolText(provider), QString("seal_tool 2.0（Maker）"));
    QCOMPARE(Ofd_Global::SigningToolText(ofdBase::Provider()), QString("未注明"));
}

// Three signatures whose stamps lie on pages 1, 3 and 2 of a document whose page IDs count
// from 1, and a digital signature without a stamp: a group of five lines each, in the order
// of the signature list.
void SidePanelModelsTest::listOfSeveralSignaturesAndStamps()
{
    SetZone("UTC");
    const QString path = m_folder.filePath("unsigned.ofd");
    QVERIFY(WriteUnsignedSignatures(path, 3,
                                    {UnsignedSignatureXml({{1, "10 150 40 40"}}), UnsignedSignatureXml({{3, "20 12.5 40 40"}}),
                                     UnsignedSignatureXml({{2, "30 40.25 40 40"}}), UnsignedSignatureXml({})}));
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(path.toStdString(), error);
    QVERIFY(session);
    const QString text = SignatureListText(*session->Document(), session->VerifyAll());
    const auto group = [](const QString& fields, const QString& type, const QString& place) {
        return "（签名者未知）*f*" + fields + "   签名有效：验证失败，签名已失效" + fields + "   类型：" + type + fields +
               "   时间：2020-10-04 07:28:55 (UTC)" + fields + "   域：" + place + fields;
    };
    QCOMPARE(text, group("\tSeal\t1\t150\n", "签章", "位于第1页") + group("\tSeal\t3\t12.5\n", "签章", "位于第3页") +
                       group("\tSeal\t2\t40.25\n", "签章", "位于第2页") +
                       group("\tSignature\t0\t0\n", "数字签名", "不在页面上显示"));

    Ofd_SignatureTreeModel model(text);
    QCOMPARE(model.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(model.rowCount(model.index(row, 0)), 4);
        QCOMPARE(model.index(row, 0).data().toString(), QString("（签名者未知）"));
        QCOMPARE(model.index(row, 1).data().toString(), QString(row < 3 ? "Seal" : "Signature"));
    }
    QVERIFY(SignatureListText(*session->Document(), {}).isEmpty());
}

// The verdicts are those of the one verification path the command-line tool prints.
void SidePanelModelsTest::listVerdictsAreThoseOfVerification()
{
    const QString path = m_folder.filePath("stamped.ofd");
    QVERIFY(WriteStampedDocument(path, 2, {{0, ofdBase::ST_Box(20, 30, 40, 40)}, {1, ofdBase::ST_Box(50, 60, 40, 40)}}));
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(path.toStdString(), error);
    QVERIFY(session);
    const auto reports = session->VerifyAll();
    QCOMPARE(reports.size(), size_t(2));
    Ofd_SignatureTreeModel model(SignatureListText(*session->Document(), reports));
    QCOMPARE(model.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const auto status = SignatureVerdict::StatusOf(reports[static_cast<size_t>(row)]);
        QCOMPARE(status, SignatureVerdict::Status::Valid);
        QCOMPARE(model.index(row, 0).data().toString(), QString::fromStdString(reports[static_cast<size_t>(row)].signer));
        QCOMPARE(IconImage(model.index(row, 0)), QIcon(SignatureVerdict::IconOf(status)).pixmap(16, 16).toImage());
        QCOMPARE(model.index(row, 3).data().toString(), QString(row == 0 ? "30" : "60"));
    }
    QVERIFY(reports[0].result.valid);
    QVERIFY(!reports[0].signer.empty());
}

QTEST_MAIN(SidePanelModelsTest)
#include "SidePanelModels_test.moc"
