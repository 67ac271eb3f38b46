/*
 * Qt tests that drive Ofd_Document with generated OFD files. Each test opens a document, posts
 * page requests and collects the pages delivered through pageReady until the controller reports it
 * is no longer busy. They cover ordering by priority, replacement of pending requests, background
 * measuring of page boxes, tiling of pages too large to draw whole, per-document zoom, retiring a
 * document mid-render, reporting a file that is no package, and the seal data of a stamped page.
 */
#include "DocumentSession.h"
#include "Ofd_Document.h"
#include "PageGeometry.h"
#include "ViewerFixtures.h"
#include "ViewRules.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A4 at 100 %.
constexpr float kZoom100 = 1.34f;

// Builds a request for one page. The default null tile asks for the whole page, and zoom defaults
// to the 100 % factor.
Ofd_PageRequest Wish(int page, int priority, float zoom = kZoom100, int rotation = 0, QRect tile = QRect())
{
    Ofd_PageRequest request;
    request.page = page;
    request.priority = priority;
    request.zoom = zoom;
    request.rotation = rotation;
    request.tile = tile;
    return request;
}

// What the controller handed over, in order.
struct Drawn {
    QVector<Ofd_page> pages;
    QVector<int> numbers() const
    {
        QVector<int> out;
        for (const Ofd_page& page : pages)
            out.append(page.Request().page);
        return out;
    }
};

bool WaitIdle(Ofd_Document& document)
{
    // Waits up to a minute for the controller to finish, then processes events once more so that
    // pageReady signals still queued arrive before the caller looks at what was drawn.
    const bool idle = QTest::qWaitFor([&] { return !document.isBusy(); }, 60000);
    QCoreApplication::processEvents();
    return idle;
}

bool Open(Ofd_Document& document, const QString& path)
{
    QSignalSpy finished(&document, &Ofd_Document::openFinished);
    document.open(path);
    // Open succeeds once openFinished arrives, even when opening failed; tests that expect failure
    // check showMsg and opened themselves.
    return finished.wait(60000) && WaitIdle(document);
}

// Asks for `wanted` and collects what is drawn until the controller is idle.
Drawn Ask(Ofd_Document& document, const QVector<Ofd_PageRequest>& wanted)
{
    Drawn drawn;
    QObject context;
    // The lambda is tied to the local context object, so the connection ends when Ask returns and
    // later requests do not append to a Drawn that no longer exists.
    QObject::connect(&document, &Ofd_Document::pageReady, &context, [&drawn](Ofd_page page) { drawn.pages.append(page); });
    document.request(wanted);
    if (!WaitIdle(document))
        qWarning("requests did not finish");
    return drawn;
}

}  // namespace

class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mostUrgentFirst();
    void newWishesReplaceTheQueue();
    void everyPageIsMeasured();
    void pagesTooLargeToDrawWholeComeInTiles();
    void documentsRenderAtTheirOwnZoom();
    void closingWhileRenderingEndsCleanly();
    void fileThatIsNoPackageIsReported();
    void sealsOfAStampedPage();

private:
    QTemporaryDir m_folder;
    QString m_tenPages;
};

void DocumentTest::initTestCase()
{
    m_tenPages = m_folder.filePath("ten.ofd");
    QVERIFY(WriteDocument(m_tenPages, 10));
}

void DocumentTest::mostUrgentFirst()
{
    Ofd_Document document;
    QSignalSpy opened(&document, &Ofd_Document::opened);
    QVERIFY(Open(document, m_tenPages));
    QCOMPARE(document.getTotalPages(), 10);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened[0][1].value<QVector<ofdBase::ST_Box>>().size(), 10);

    const Drawn drawn = Ask(document, {Wish(2, 2), Wish(0, 0), Wish(5, 1), Wish(1, 0)});
    // Lower priority values come first, and equal values keep their request order. Priorities 2,
    // 0, 1, 0 for pages 2, 0, 5, 1 therefore give the order 0, 1, 5, 2.
    QCOMPARE(drawn.numbers(), (QVector<int>{0, 1, 5, 2}));
    // A4 at 100 %: 210 mm and 297 mm at 96.48 pixels per inch.
    QCOMPARE(drawn.pages[0].GetPageContent().size(), QSize(797, 1128));
    // The box is in millimetres, unaffected by zoom. As for the pixel size checked above: at 96.48
    // pixels per inch, 210 mm is about 797.7 pixels and 297 mm about 1128.1, expected as 797 by
    // 1128.
    QCOMPARE(drawn.pages[0].Box().GetRawWidth(), 210.0f);
    QVERIFY(drawn.pages[0].GetSealInfos().isEmpty());

    const Drawn turned = Ask(document, {Wish(3, 0, 2 * kZoom100, 90)});
    // At twice the zoom and turned by 90 degrees, the page is 297 mm wide and 210 mm high at
    // 192.96 pixels per inch. That is about 2256.3 by 1595.3, expected as 2256 by 1595.
    QCOMPARE(turned.pages[0].GetPageContent().size(), QSize(2256, 1595));
}

// What is no longer wished for is not drawn; the render under way is cancelled.
void DocumentTest::newWishesReplaceTheQueue()
{
    Ofd_Document document;
    QVERIFY(Open(document, m_tenPages));
    Drawn drawn;
    QObject context;
    connect(&document, &Ofd_Document::pageReady, &context, [&drawn](Ofd_page page) { drawn.pages.append(page); });
    QVector<Ofd_PageRequest> many;
    for (int page = 0; page < 10; ++page)
        many.append(Wish(page, page, ViewRules::kMaxRatio * kZoom100 / 4));
    document.request(many);
    document.request({Wish(9, 0)});
    QVERIFY(WaitIdle(document));
    // At most two pages may arrive: the page already under way when the new wish came, and page 9
    // itself.
    QVERIFY2(drawn.pages.size() <= 2, qPrintable(QString::number(drawn.pages.size())));
    QCOMPARE(drawn.numbers().last(), 9);
    QCOMPARE(drawn.pages.last().GetPageContent().size(), QSize(797, 1128));
}

void DocumentTest::everyPageIsMeasured()
{
    const QString mixed = m_folder.filePath("mixed.ofd");
    QVERIFY(WriteLargeFormatDocument(mixed, 200, 0));
    Ofd_Document document;
    QVector<bool> measured(200, false);
    // Page 0 is measured while opening, so only the other pages must arrive through pagesMeasured,
    // in runs starting at `first`.
    measured[0] = true;  // with the opening
    connect(&document, &Ofd_Document::pagesMeasured, &document, [&](int first, QVector<ofdBase::ST_Box> boxes) {
        for (int i = 0; i < boxes.size(); ++i) {
            QCOMPARE(boxes[i].GetRawHeight(), 297.0f);
            measured[first + i] = true;
        }
    });
    QVERIFY(Open(document, mixed));
    // The test passes once each of the 200 pages has been reported with an A4 height.
    QVERIFY(QTest::qWaitFor([&] { return !measured.contains(false); }, 60000));
}

// A 4500 mm page at 400 % is 68,000 pixels square: drawn whole it is refused without
// allocating; its tiles are drawn, and seals and the box come with them.
void DocumentTest::pagesTooLargeToDrawWholeComeInTiles()
{
    const QString large = m_folder.filePath("large.ofd");
    QVERIFY(WriteLargeFormatDocument(large, 2, 1));
    Ofd_Document document;
    QSignalSpy opened(&document, &Ofd_Document::opened);
    QVERIFY(Open(document, large));
    // Every page is estimated by the first.
    QCOMPARE(opened[0][1].value<QVector<ofdBase::ST_Box>>().at(1).GetRawWidth(), 4500.0f);

    const float zoom = 4 * kZoom100;
    const Drawn whole = Ask(document, {Wish(0, 0, zoom)});
    QCOMPARE(whole.pages.size(), 1);
    // A page too large to draw whole still comes back, but with null content.
    QVERIFY(whole.pages[0].GetPageContent().isNull());

    const QSize pageSize = ofdRender::PageGeometry::ImageSizeOf(ofdBase::ST_Box(0, 0, 4500, 4500), zoom, 0);
    // The bottom-right tile, 500 by 300 pixels, is placed using the full image size at this zoom
    // with no rotation.
    const QRect last(pageSize.width() - 500, pageSize.height() - 300, 500, 300);
    const Drawn tiles = Ask(document, {Wish(0, 0, zoom, 0, QRect(0, 0, 1024, 1024)), Wish(0, 1, zoom, 0, last)});
    QCOMPARE(tiles.pages.size(), 2);
    const QImage first = tiles.pages[0].GetPageContent();
    QCOMPARE(first.size(), QSize(1024, 1024));
    QCOMPARE(tiles.pages[0].Request().tile, QRect(0, 0, 1024, 1024));
    // The diagonal runs through both corner tiles and not through the opposite corners.
    QVERIFY(qGray(first.pixel(5, 5)) < 128);
    QVERIFY(qGray(first.pixel(1000, 20)) > 200);
    const QImage corner = tiles.pages[1].GetPageContent();
    QCOMPARE(corner.size(), QSize(500, 300));
    QVERIFY(qGray(corner.pixel(495, 295)) < 128);
    QVERIFY(qGray(corner.pixel(5, 295)) > 200);

    // The A4 page below: drawn whole, and its own box travels with it.
    const Drawn a4 = Ask(document, {Wish(1, 0)});
    QCOMPARE(a4.pages[0].Box().GetRawWidth(), 210.0f);
}

void DocumentTest::documentsRenderAtTheirOwnZoom()
{
    Ofd_Document small, large;
    QVERIFY(Open(small, m_tenPages));
    QVERIFY(Open(large, m_tenPages));
    QVector<QSize> smallSizes, largeSizes;
    QObject context;  // the connections end with this test
    connect(&small, &Ofd_Document::pageReady, &context, [&](Ofd_page page) { smallSizes.append(page.GetPageContent().size()); });
    connect(&large, &Ofd_Document::pageReady, &context, [&](Ofd_page page) { largeSizes.append(page.GetPageContent().size()); });
    small.request({Wish(0, 0, kZoom100 / 2), Wish(1, 0, kZoom100 / 2), Wish(2, 0, kZoom100 / 2)});
    large.request({Wish(0, 0, kZoom100 * 2), Wish(1, 0, kZoom100 * 2), Wish(2, 0, kZoom100 * 2)});
    // Both documents render at the same time, and each must keep its own zoom rather than share
    // one setting.
    QVERIFY(QTest::qWaitFor([&] { return smallSizes.size() == 3 && largeSizes.size() == 3; }, 60000));
    for (int i = 0; i < 3; ++i) {
        // Half zoom is 48.24 pixels per inch, so 210 mm is about 398.8 pixels and 297 mm about
        // 564.1. Double zoom gives 1595 by 2256.
        QCOMPARE(smallSizes[i], QSize(398, 564));
        QCOMPARE(largeSizes[i], QSize(1595, 2256));
    }
}

// How long Retire takes is measured by bench/viewer_bench.
void DocumentTest::closingWhileRenderingEndsCleanly()
{
    const QString big = m_folder.filePath("big.ofd");
    QVERIFY(WriteDocument(big, 60));
    // The document is allocated on the heap and handed to Retire; the test never deletes it.
    auto* document = new Ofd_Document;
    document->open(big);
    QVector<Ofd_PageRequest> all;
    for (int page = 0; page < 60; ++page)
        all.append(Wish(page, 0, ViewRules::kMaxRatio * kZoom100 / 4));
    document->request(all);
    // A short wait lets rendering begin, so Retire meets renders still in progress. The test
    // passes when WaitForRetired returns without hanging or crashing.
    QTest::qWait(50);
    Ofd_Document::Retire(document);
    Ofd_Document::WaitForRetired();
}

void DocumentTest::fileThatIsNoPackageIsReported()
{
    const QString bogus = m_folder.filePath("bogus.ofd");
    QFile file(bogus);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no zip package");
    file.close();
    Ofd_Document document;
    QSignalSpy message(&document, &Ofd_Document::showMsg);
    QSignalSpy opened(&document, &Ofd_Document::opened);
    // Open still returns true here, because openFinished is emitted for a failed open too.
    QVERIFY(Open(document, bogus));
    QCOMPARE(message.count(), 1);
    QVERIFY(message[0][0].toString().contains(bogus));
    // The message names the file and carries -1 as its second argument.
    QCOMPARE(message[0][1].toInt(), -1);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!document.session());
    // Wishes for a document that is not there draw nothing.
    QVERIFY(Ask(document, {Wish(0, 0)}).pages.isEmpty());
}

void DocumentTest::sealsOfAStampedPage()
{
    const QString stamped = QString(SOLVANE_CORPUS_DIR) + "/ofd/SESV4SignDoc.ofd";
    // The stamped sample is optional; without it the test is skipped rather than failed.
    if (!QFile::exists(stamped))
        QSKIP("corpus absent");
    Ofd_Document document;
    QVERIFY(Open(document, stamped));
    QVector<Ofd_PageRequest> all;
    for (int page = 0; page < document.getTotalPages(); ++page)
        all.append(Wish(page, 0));
    QVector<Seal_Info> seals;
    QSize sealPage;
    // Among the pages that carry seals, the seals and image size of the last one are kept.
    for (const Ofd_page& page : Ask(document, all).pages)
        if (!page.GetSealInfos().isEmpty()) {
            seals = page.GetSealInfos();
            sealPage = page.GetPageContent().size();
        }
    QCOMPARE(seals.size(), 1);
    const Seal_Info& seal = seals[0];
    QCOMPARE(seal.index, 1);
    QVERIFY(!seal.signedValuePath.isEmpty());
    QVERIFY(seal.width > 20 && seal.height > 20);
    // The seal's rectangle must lie within the drawn page image.
    QVERIFY(QRect(QPoint(0, 0), sealPage).contains(seal.rect()));
}

QTEST_MAIN(DocumentTest)
#include "Document_test.moc"
