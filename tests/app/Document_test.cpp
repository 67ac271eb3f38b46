#include "DocumentSession.h"
#include "Ofd_Document.h"
#include "ViewerFixtures.h"
#include "ViewRules.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    QVector<int> ready;
    QVector<int> removed;
    QMap<int, Ofd_page> pages;
    QVector<QSize> sizes;
};

// Carries out one request and collects what the controller handed over.
Run Request(Ofd_Document& document, Ofd_Document::RequstType type, int page, float ratio = 1.0f, int angle = 0)
{
    Run run;
    QObject context;
    QObject::connect(&document, &Ofd_Document::pageReady, &context, [&run](int, int index, Ofd_page rendered) {
        run.ready.append(index);
        run.pages.insert(index, rendered);
    });
    QObject::connect(&document, &Ofd_Document::removePage, &context,
                     [&run](int, int index, QSize) { run.removed.append(index); });
    QObject::connect(&document, &Ofd_Document::pageSizes, &context,
                     [&run](int, QVector<QSize> sizes) { run.sizes = sizes; });
    QSignalSpy finished(&document, &Ofd_Document::openFinished);
    document.setRequestType(type);
    document.setCurrPage(page);
    document.setNextRadio(ratio);
    document.setNextAngle(angle);
    document.setUserBreak(false);
    document.submit();
    if (!finished.wait(60000) || !QTest::qWaitFor([&] { return !document.isBusy(); }, 60000))
        qWarning("request did not finish");
    QCoreApplication::processEvents();
    return run;
}

}  // namespace

class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageWindowFollowsTheCurrentPage();
    void zoomAndRotationRenderAfresh();
    void documentsRenderAtTheirOwnZoom();
    void closingWhileRenderingDoesNotWait();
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

void DocumentTest::pageWindowFollowsTheCurrentPage()
{
    Ofd_Document document;
    document.setDocumentLoc(m_tenPages);
    Run open = Request(document, Ofd_Document::Open, 1);
    QCOMPARE(document.getTotalPages(), 10);
    QCOMPARE(open.ready, (QVector<int>{1, 2, 3}));
    QCOMPARE(open.sizes.size(), 10);
    // A4 at 100 %: 210 mm and 297 mm at 96.48 pixels per inch.
    QCOMPARE(open.sizes[0], QSize(797, 1128));
    QCOMPARE(open.pages[1].GetSize(), open.sizes[0]);
    QVERIFY(open.pages[1].GetSealInfos().isEmpty());

    Run second = Request(document, Ofd_Document::PageChanged, 2);
    QCOMPARE(second.ready, (QVector<int>{2, 3, 1, 4}));
    QCOMPARE(second.pages[2].GetPageContent().cacheKey(), open.pages[2].GetPageContent().cacheKey());
    QCOMPARE(document.cachedPages(), (QVector<int>{1, 2, 3, 4}));

    Run sixth = Request(document, Ofd_Document::PageChanged, 6);
    QCOMPARE(sixth.removed, (QVector<int>{1, 2, 3}));
    QCOMPARE(sixth.ready, (QVector<int>{6, 7, 5, 8}));
    QCOMPARE(document.cachedPages(), (QVector<int>{4, 5, 6, 7, 8}));

    // Back to a cached page: handed over from the cache, not drawn again.
    Run back = Request(document, Ofd_Document::PageChanged, 5);
    QCOMPARE(back.pages[5].GetPageContent().cacheKey(), sixth.pages[5].GetPageContent().cacheKey());
}

void DocumentTest::zoomAndRotationRenderAfresh()
{
    Ofd_Document document;
    document.setDocumentLoc(m_tenPages);
    Request(document, Ofd_Document::Open, 1);
    Run zoomed = Request(document, Ofd_Document::Zoom, 4, 2.0f);
    QCOMPARE(zoomed.ready, (QVector<int>{4, 5, 3, 6}));
    QCOMPARE(document.cachedPages(), (QVector<int>{3, 4, 5, 6}));
    QCOMPARE(zoomed.sizes[0], QSize(1595, 2256));
    QCOMPARE(zoomed.pages[4].GetSize(), QSize(1595, 2256));

    Run turned = Request(document, Ofd_Document::Rotate, 4, 1.0f, 90);
    QCOMPARE(turned.sizes[0], QSize(1128, 797));
    QCOMPARE(turned.pages[4].GetSize(), QSize(1128, 797));
}

void DocumentTest::documentsRenderAtTheirOwnZoom()
{
    Ofd_Document small, large;
    QVector<QSize> smallSizes, largeSizes;
    QObject context;  // the connections end with this test
    connect(&small, &Ofd_Document::pageReady, &context, [&](int, int, Ofd_page page) { smallSizes.append(page.GetSize()); });
    connect(&large, &Ofd_Document::pageReady, &context, [&](int, int, Ofd_page page) { largeSizes.append(page.GetSize()); });
    for (Ofd_Document* document : {&small, &large}) {
        document->setDocumentLoc(m_tenPages);
        document->setRequestType(Ofd_Document::Open);
    }
    small.setNextRadio(0.5f);
    large.setNextRadio(2.0f);
    QSignalSpy smallDone(&small, &Ofd_Document::openFinished), largeDone(&large, &Ofd_Document::openFinished);
    small.submit();
    large.submit();
    QVERIFY(QTest::qWaitFor([&] { return smallDone.count() == 1 && largeDone.count() == 1; }, 60000));
    QCoreApplication::processEvents();  // the pages handed over before the end
    QCOMPARE(smallSizes.size(), 3);
    QCOMPARE(largeSizes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(smallSizes[i], QSize(398, 564));
        QCOMPARE(largeSizes[i], QSize(1595, 2256));
    }
}

void DocumentTest::closingWhileRenderingDoesNotWait()
{
    const QString big = m_folder.filePath("big.ofd");
    QVERIFY(WriteDocument(big, 60));
    auto* document = new Ofd_Document;
    document->setDocumentLoc(big);
    document->setRequestType(Ofd_Document::Open);
    document->setNextRadio(ViewRules::kMaxRatio);
    document->submit();
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    Ofd_Document::Retire(document);
    QVERIFY2(clock.elapsed() < 50, qPrintable(QString::number(clock.elapsed())));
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
    document.setDocumentLoc(bogus);
    Run run = Request(document, Ofd_Document::Open, 1);
    QCOMPARE(message.count(), 1);
    QVERIFY(message[0][0].toString().contains(bogus));
    QCOMPARE(message[0][1].toInt(), -1);
    QVERIFY(run.ready.isEmpty());
    QVERIFY(!document.session());
}

void DocumentTest::sealsOfAStampedPage()
{
    const QString stamped = QString(SOLVANE_CORPUS_DIR) + "/ofd/SESV4SignDoc.ofd";
    if (!QFile::exists(stamped))
        QSKIP("corpus absent");
    Ofd_Document document;
    document.setDocumentLoc(stamped);
    Run open = Request(document, Ofd_Document::Open, 1);
    QVector<Seal_Info> seals;
    int sealPage = 0;
    for (auto page = open.pages.begin(); page != open.pages.end(); ++page)
        if (!page->GetSealInfos().isEmpty()) {
            seals = page->GetSealInfos();
            sealPage = page.key();
        }
    QCOMPARE(seals.size(), 1);
    const Seal_Info& seal = seals[0];
    QCOMPARE(seal.index, 1);
    QVERIFY(!seal.signedValuePath.isEmpty());
    const QRect page(QPoint(0, 0), open.sizes[sealPage - 1]);
    QVERIFY(seal.width > 20 && seal.height > 20);
    QVERIFY(page.contains(QRect(seal.x, seal.y, seal.width, seal.height)));
}

QTEST_MAIN(DocumentTest)
#include "Document_test.moc"
