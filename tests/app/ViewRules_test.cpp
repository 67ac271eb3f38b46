#include "PageLayout.h"
#include "ViewRules.h"

#include <QtTest>


using namespace ViewRules;

class ViewRulesTest : public QObject {
    Q_OBJECT
private slots:
    void zoomSteps_data();
    void zoomSteps();
    void fitting();
    void rotation();
    void pagesInTheColumn();
    void columnOfAHundredThousandPages();
    void turnedAndMeasuredPages();
    void tilesOfALargePage();
    void clickToPageMillimetres_data();
    void clickToPageMillimetres();
};

void ViewRulesTest::zoomSteps_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("start") << 125 << 150 << 100;
    QTest::newRow("150") << 150 << 200 << 125;
    QTest::newRow("250") << 250 << 300 << 200;
    QTest::newRow("300") << 300 << 400 << 250;
    QTest::newRow("800") << 800 << 1600 << 400;
    QTest::newRow("top step stays") << 1600 << 1600 << 800;
    QTest::newRow("beyond the top") << 2000 << 2000 << 1600;
    QTest::newRow("100") << 100 << 125 << 75;
    QTest::newRow("75 goes to 50") << 75 << 100 << 50;
    QTest::newRow("50 goes to 25") << 50 << 75 << 25;
    QTest::newRow("bottom step stays") << 10 << 25 << 10;
    QTest::newRow("fit gave 137") << 137 << 150 << 125;
    QTest::newRow("fit gave 58") << 58 << 75 << 50;
    QTest::newRow("fit gave 12") << 12 << 25 << 10;
    QTest::newRow("fit gave 299") << 299 << 300 << 250;
}

void ViewRulesTest::zoomSteps()
{
    QFETCH(int, percent);
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(ZoomInPercent(percent), in);
    QCOMPARE(ZoomOutPercent(percent), out);
}

void ViewRulesTest::fitting()
{
    // A 1000-pixel page at 125 % fitted into 800 pixels: 100 %.
    QCOMPARE(FitRatio(1.25f, 800, 1000), 1.0f);
    // Nothing to fit into, or no page: the ratio stays.
    QCOMPARE(FitRatio(1.25f, 0, 1000), 1.25f);
    QCOMPARE(FitRatio(1.25f, 800, 0), 1.25f);
    // A tiny page would need a huge zoom: kept within the bounds.
    QCOMPARE(FitRatio(1.0f, 2000, 10), kMaxRatio);
    QCOMPARE(FitRatio(1.0f, 10, 2000), kMinRatio);
}

void ViewRulesTest::rotation()
{
    int angle = 0;
    for (int expected : {90, 180, 270, 0}) {
        angle = RotateClockwise(angle);
        QCOMPARE(angle, expected);
    }
    for (int expected : {270, 180, 90, 0}) {
        angle = RotateCounterClockwise(angle);
        QCOMPARE(angle, expected);
    }
}

namespace {

// A page box of `width` × `height` pixels at zoom 1 (2.834645… pixels per millimetre).
ofdBase::ST_Box PixelBox(double width, double height)
{
    const double mm = 25.4 / 72;
    return ofdBase::ST_Box(0, 0, width * mm + 1e-3, height * mm + 1e-3);
}

}  // namespace

void ViewRulesTest::pagesInTheColumn()
{
    // The first page is taller and wider than the others.
    PageLayout layout;
    layout.setPageBoxes({PixelBox(800, 1200), PixelBox(600, 1000), PixelBox(600, 1000), PixelBox(600, 1000)});
    layout.setView(1.0f, 0, 6);
    QCOMPARE(layout.pageRect(0), QRectF(0, 0, 800, 1200));
    // Narrower pages are centred.
    QCOMPARE(layout.pageRect(2), QRectF(100, 1200 + 1000 + 2 * 6, 600, 1000));
    QCOMPARE(layout.height(), 1200.0 + 3 * 1000 + 3 * 6);
    QCOMPARE(layout.width(), 800.0);

    QCOMPARE(layout.pageAt(0), 0);
    QCOMPARE(layout.pageAt(1205), 0);  // within page 1's spacing
    QCOMPARE(layout.pageAt(1206), 1);
    QCOMPARE(layout.pageAt(layout.pageRect(2).top()), 2);
    QCOMPARE(layout.pageAt(1000000), 3);
    QCOMPARE(layout.pageAt(-1), 0);

    using Range = std::pair<int, int>;
    QCOMPARE(layout.pagesIn(0, 700), Range(0, 0));
    QCOMPARE(layout.pagesIn(1100, 1300), Range(0, 1));
    QCOMPARE(layout.pagesIn(1201, 1205), Range(1, 1));  // only spacing: the page below
    QCOMPARE(layout.pagesIn(1206, 2206), Range(1, 1));  // ends where page 3's spacing begins
    QCOMPARE(layout.pagesIn(0, 1e9), Range(0, 3));
    QCOMPARE(layout.pagesIn(1e9, 2e9), Range(0, -1));
    QCOMPARE(PageLayout().pagesIn(0, 100), Range(0, -1));
}

// Far beyond what a widget may measure (16,777,215 pixels), at the largest zoom.
void ViewRulesTest::columnOfAHundredThousandPages()
{
    constexpr int kPages = 100000;
    PageLayout layout;
    layout.setPageBoxes(std::vector<ofdBase::ST_Box>(kPages, ofdBase::ST_Box(0, 0, 210, 297)));
    layout.setView(kMaxRatio * 1.34f, 0, 6);
    const QRectF last = layout.pageRect(kPages - 1);
    QVERIFY(last.top() > 1e9);
    QCOMPARE(layout.height(), last.bottom());
    QCOMPARE(layout.pageAt(last.top() + 1), kPages - 1);
    QCOMPARE(layout.pagesIn(last.top() - 10, last.top() + 700), (std::pair<int, int>(kPages - 2, kPages - 1)));
    const QRectF middle = layout.pageRect(kPages / 2);
    QCOMPARE(layout.pageAt(middle.center().y()), kPages / 2);
}

void ViewRulesTest::turnedAndMeasuredPages()
{
    PageLayout layout;
    layout.setPageBoxes({PixelBox(600, 1000), PixelBox(600, 1000)});
    layout.setView(1.0f, 90, 6);
    QCOMPARE(layout.pageSize(0), QSize(1000, 600));
    QCOMPARE(layout.pageRect(1).top(), 606.0);
    // A page measured larger than its estimate moves the ones below it.
    QVERIFY(layout.setPageBox(0, PixelBox(600, 2000)));
    QVERIFY(!layout.setPageBox(0, PixelBox(600, 2000)));
    QVERIFY(!layout.setPageBox(5, PixelBox(600, 2000)));
    QCOMPARE(layout.pageRect(1).top(), 606.0);  // turned: its width is the column's height
    layout.setView(1.0f, 0, 6);
    QCOMPARE(layout.pageRect(1).top(), 2006.0);
    // An empty box takes no room and breaks nothing.
    layout.setPageBox(1, ofdBase::ST_Box());
    QCOMPARE(layout.pageSize(1), QSize(0, 0));
    QCOMPARE(layout.height(), 2006.0);
}

void ViewRulesTest::tilesOfALargePage()
{
    QVERIFY(!NeedsTiles(QSize(4096, 4096)));
    QVERIFY(NeedsTiles(QSize(4097, 4096)));
    // A 4500 mm page at 400 %: only the tiles under the view.
    const QSize page(68000, 68000);
    const QVector<QRect> tiles = TilesIn(page, QRect(1000, 2000, 1400, 700));
    QCOMPARE(tiles.size(), 2 * 3);
    QCOMPARE(tiles.front(), QRect(0, 1024, 1024, 1024));
    QCOMPARE(tiles.back(), QRect(2048, 2048, 1024, 1024));
    // Tiles at the edge are cut to the page; nothing outside it.
    QCOMPARE(TilesIn(QSize(5000, 5000), QRect(4500, 4500, 900, 900)), QVector<QRect>{QRect(4096, 4096, 904, 904)});
    QVERIFY(TilesIn(page, QRect(-500, -500, 100, 100)).isEmpty());
}

void ViewRulesTest::clickToPageMillimetres_data()
{
    QTest::addColumn<float>("ratio");
    QTest::addColumn<int>("angle");
    for (float ratio : {0.75f, 1.0f, 1.25f, 2.0f})
        for (int angle : {0, 90, 180, 270})
            QTest::addRow("%d%% %d°", static_cast<int>(ratio * 100), angle) << ratio << angle;
}

// A point 50 mm from the left and 70 mm from the top of an A4 page whose box starts at
// (10, 20) shows where the turned page image puts it (the image is cut to whole pixels, and
// a turned page is moved back into it by its size); the click there is that point again.
void ViewRulesTest::clickToPageMillimetres()
{
    QFETCH(float, ratio);
    QFETCH(int, angle);
    const ofdBase::ST_Box page(10, 20, 210, 297);
    const double s = ratio * 1.34 * 72 / 25.4;  // pixels per millimetre at 100 % = 1.34
    const double x = 50;
    const double y = 70;
    const int width = static_cast<int>(210 * s);
    const int height = static_cast<int>(297 * s);
    QPointF pixel;
    switch (angle) {
    case 0:
        pixel = QPointF(x * s, y * s);
        break;
    case 90:  // clockwise: the page's left edge is at the top
        pixel = QPointF(height - y * s, x * s);
        break;
    case 180:
        pixel = QPointF(width - x * s, height - y * s);
        break;
    default:
        pixel = QPointF(y * s, width - x * s);
        break;
    }
    const QPointF mm = ViewRules::PagePointAt(page, ratio, angle, pixel);
    QVERIFY2(qAbs(mm.x() - (10 + x)) < 1e-3 && qAbs(mm.y() - (20 + y)) < 1e-3,
             qPrintable(QString("(%1, %2)").arg(mm.x()).arg(mm.y())));
    QCOMPARE(ViewRules::SealPixelWidth(40, 1.0f), 151);
}

QTEST_GUILESS_MAIN(ViewRulesTest)
#include "ViewRules_test.moc"
