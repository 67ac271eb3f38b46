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
    void pageWindow_data();
    void pageWindow();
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
    QTest::newRow("top step stays") << 300 << 300 << 250;
    QTest::newRow("beyond the top") << 350 << 350 << 300;
    QTest::newRow("100") << 100 << 125 << 75;
    QTest::newRow("75 goes to 50") << 75 << 100 << 50;
    QTest::newRow("bottom step stays") << 50 << 75 << 50;
    QTest::newRow("fit gave 137") << 137 << 150 << 125;
    QTest::newRow("fit gave 60") << 60 << 75 << 50;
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

void ViewRulesTest::pagesInTheColumn()
{
    // The first page is taller than the others.
    const QVector<int> heights{1200, 1000, 1000, 1000};
    QCOMPARE(OffsetOfPage(heights, 6, 1), 0);
    QCOMPARE(OffsetOfPage(heights, 6, 3), 1200 + 1000 + 2 * 6);
    QCOMPARE(OffsetOfPage(heights, 6, 99), OffsetOfPage(heights, 6, 4));

    QCOMPARE(PageAtOffset(heights, 6, 0), 1);
    QCOMPARE(PageAtOffset(heights, 6, 1205), 1);  // within page 1's spacing
    QCOMPARE(PageAtOffset(heights, 6, 1206), 2);
    QCOMPARE(PageAtOffset(heights, 6, OffsetOfPage(heights, 6, 3)), 3);
    QCOMPARE(PageAtOffset(heights, 6, 1000000), 4);
    QCOMPARE(PageAtOffset(heights, 6, -1), 0);
    QCOMPARE(PageAtOffset({}, 6, 0), 0);
}

void ViewRulesTest::pageWindow_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");
    QTest::addColumn<QVector<int>>("cached");
    QTest::addColumn<QVector<int>>("rendered");
    QTest::addColumn<QVector<int>>("dropped");
    QTest::newRow("one page") << 1 << 1 << QVector<int>{} << QVector<int>{1} << QVector<int>{};
    QTest::newRow("opening ten pages") << 1 << 10 << QVector<int>{} << QVector<int>{1, 2, 3} << QVector<int>{};
    QTest::newRow("jump to 6") << 6 << 10 << QVector<int>{1, 2, 3, 4} << QVector<int>{6, 7, 5, 8}
                               << QVector<int>{1, 2, 3};
    QTest::newRow("last page") << 10 << 10 << QVector<int>{7, 8, 9, 10, 11} << QVector<int>{10, 9}
                               << QVector<int>{7};
    QTest::newRow("the window stays") << 5 << 10 << QVector<int>{3, 4, 5, 6, 7} << QVector<int>{5, 6, 4, 7}
                                      << QVector<int>{};
}

void ViewRulesTest::pageWindow()
{
    QFETCH(int, current);
    QFETCH(int, total);
    QFETCH(QVector<int>, cached);
    QFETCH(QVector<int>, rendered);
    QFETCH(QVector<int>, dropped);
    QCOMPARE(PagesToRender(current, total), rendered);
    QCOMPARE(PagesToDrop(cached, current), dropped);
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
