/*
 * Exercises the viewer's search and text selection, first on FindResults and TextSelection built
 * from hand-made page text, then through a shown ofd_filedisplaywindow driven by key and mouse
 * events. initTestCase writes one three-page document whose path every window test opens, so the
 * expected counts and pages all follow from its lines. The window tests read outcomes back through
 * the find bar's count text, the finder's results, the selector's selection and each page label's
 * match and selection rectangles. They wait with QTRY_ macros because searching and drawing finish
 * after the events that start them.
 */
#include "DocumentSession.h"
#include "FindResults.h"
#include "Ofd_FindBar.h"
#include "Ofd_FindController.h"
#include "Ofd_Lable.h"
#include "Ofd_PictureLable.h"
#include "Ofd_TextSelector.h"
#include "Ofd_ToolBarSelf.h"
#include "PageGeometry.h"
#include "TextFixtures.h"
#include "TextSelection.h"
#include "Units.h"
#include "WindowWaits.h"
#include "ofd_filedisplaywindow.h"

#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A match on `page` with one 20×5 box at x 10; the tests tell matches apart by that box's top `y`.
ofdRender::TextMatch Match(int page, double y)
{
    return ofdRender::TextMatch{page, {QRectF(10, y, 20, 5)}};
}

// A line of characters 4 mm wide from `x` on a 5 mm high line at `y`; "_" stands for a
// space read from a gap.
ofdRender::TextLine Line(double x, double y, const QString& text)
{
    ofdRender::TextLine line;
    for (int i = 0; i < text.size(); ++i) {
        const bool gap = text[i] == '_';
        // Character i spans x + 4i to x + 4i + 4, so Line(10, 10, "first_line") puts its gap at
        // 30–34 mm, flagged, with a plain space as its text.
        line.chars.push_back({gap ? QString(" ") : QString(text[i]), QRectF(x + 4 * i, y, 4, 5), gap});
    }
    return line;
}

// The view's point over page millimetres `mm` of `page`, at the window's zoom and rotation.
QPoint ViewPoint(ofd_filedisplaywindow& window, int page, const QPointF& mm)
{
    const Ofd_ScrollArea* view = window.scrollArea();
    // `page` counts from 1 here and from 0 in the view; a rectangle of no size carries the single
    // point through toPage onto the page's drawn image.
    const QPointF onPage = view->toPage(page - 1, QRectF(mm, QSizeF())).topLeft();
    // Adding the page's place in the layout and taking away the view's origin turns the point into
    // a viewport position, which is what the mouse events need.
    return (onPage + view->pageLayout().pageRect(page - 1).topLeft() - view->origin()).toPoint();
}

// Dark pixels of the page's image inside `rect` (page pixels).
int InkIn(const Ofd_PictureLable& page, const QRectF& rect)
{
    const QImage image = page.image();
    // Page pixels are scaled by the image's device pixel ratio, e.g. a 10×5 rectangle becomes
    // 20×10 image pixels at ratio 2; toAlignedRect rounds outward and the intersection keeps
    // pixel() inside the image.
    const QRect pixels = QRectF(rect.topLeft() * image.devicePixelRatio(), rect.size() * image.devicePixelRatio())
                             .toAlignedRect()
                             .intersected(image.rect());
    int ink = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

}  // namespace

// The first three tests need no window; each later one opens its own window on the shared file.
class FindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Controllers of closed windows still drawing a page end before the program does.
    void cleanupTestCase() { Ofd_Document::WaitForRetired(); }
    void resultsKeepDocumentOrderAndWrap();
    void selectionTakesTheCharactersTouched();
    void selectionFollowsTheTextWordsAndLines();
    void findBarCountsAndStepsAcrossPages();
    void highlightsLieOverTheWordsAtAnyZoomAndRotation();
    void dragSelectsALineAndCopies();
    void selectAllTakesTheCurrentPage();

private:
    // Holds the written document for the whole run and removes it when the test object is
    // destroyed.
    QTemporaryDir m_folder;
    QString m_file;
};

void FindTest::initTestCase()
{
    m_file = m_folder.filePath("text.ofd");
    // Ignoring case, "hello" occurs once on page 1, once on page 2 and twice on page 3, four in
    // all; matching case leaves only page 2's and the last on page 3. "second" occurs once, on
    // page 1.
    QVERIFY(WriteTextDocument(m_file, {TextLine(20, 40, "Hello world") + TextLine(20, 60, "second line here"),
                                       TextLine(20, 40, "nothing to see") + TextLine(20, 200, "hello again"),
                                       TextLine(20, 100, "Say HELLO and hello")}));
}

// Pages arrive from the page the search began on, round the end of the document.
void FindTest::resultsKeepDocumentOrderAndWrap()
{
    FindResults results;
    // An empty result set has no current match and cannot step.
    QCOMPARE(results.Current(), -1);
    QVERIFY(!results.Next());
    results.AddPage(2, {Match(2, 50), Match(2, 90)});
    // The first page added supplies the current match, its first box at y 50.
    QCOMPARE(results.Current(), 0);
    results.AddPage(3, {});
    results.AddPage(0, {Match(0, 10)});
    results.AddPage(1, {Match(1, 30)});
    // The empty page 3 adds nothing, so the count is 2 + 1 + 1.
    QCOMPARE(results.Count(), 4);
    // Still the first match found, now after the pages before it.
    QCOMPARE(results.Current(), 2);
    QCOMPARE(results.CurrentMatch()->page, 2);
    // CurrentBoxesOn gives only the current match's boxes on a page, BoxesOn every match's.
    QCOMPARE(results.CurrentBoxesOn(2), std::vector<QRectF>{QRectF(10, 50, 20, 5)});
    QCOMPARE(results.BoxesOn(2).size(), size_t(2));
    QVERIFY(results.CurrentBoxesOn(1).empty());

    // From the match at y 50 on page 2: forward to y 90, forward round the end to page 0's y 10,
    // forward to page 1's y 30, then back to 10 and back again round the start to 90.
    const std::vector<std::pair<bool, double>> steps{{true, 90}, {true, 10}, {true, 30}, {false, 10}, {false, 90}};
    for (const auto& [forward, y] : steps) {
        QVERIFY(forward ? results.Next() : results.Previous());
        QCOMPARE(results.CurrentMatch()->boxes.front().top(), y);
    }
    results.Clear();
    QCOMPARE(results.Count(), 0);
    QVERIFY(!results.CurrentMatch());
}

void FindTest::selectionTakesTheCharactersTouched()
{
    ofdRender::PageText page;
    // Two lines in one block at y 10 and 20 and a second block at y 40; each character is 4 mm
    // wide from x 10.
    page.blocks.push_back({{Line(10, 10, "first_line"), Line(10, 20, "second_line")}, QRectF()});
    page.blocks.push_back({{Line(10, 40, "other")}, QRectF()});

    // An area takes, on each line it crosses, the characters inside its x span: x 35 to 45 meets
    // characters 6 to 8 of line one, "lin", and on line two the gap at 34–38 is dropped from the
    // edge, giving "li". A drag of no height still selects along its line, while a point of no
    // size selects nothing.
    const struct {
        const char* name;
        QRectF area;
        QString text;
        size_t boxes;
    } cases[] = {
        {"a drag along a line, of no height", QRectF(QPointF(5, 12), QPointF(80, 12)), "first line", 1},
        {"the middle of one line and of the next", QRectF(QPointF(35, 12), QPointF(45, 22)), "lin\nli", 2},
        {"a gap at the edge is left out", QRectF(QPointF(30, 12), QPointF(31, 12)), "t", 1},
        {"two lines of two blocks", QRectF(QPointF(11, 22), QPointF(13, 42)), "s\no", 2},
        {"a click", QRectF(QPointF(12, 12), QPointF(12, 12)), "", 0},
        {"beside the text", QRectF(QPointF(100, 10), QPointF(150, 50)), "", 0},
    };
    for (const auto& c : cases) {
        const TextSelection selection = TextSelection::InArea(page, c.area);
        QVERIFY2(selection.text == c.text && selection.boxes.size() == c.boxes,
                 qPrintable(QString("%1: \"%2\"").arg(c.name, selection.text)));
    }
    const TextSelection whole = TextSelection::WholePage(page);
    // Lines are joined with newlines across blocks and gaps read as spaces; the first box spans
    // the whole first line, 10 characters × 4 mm = 40 mm wide.
    QCOMPARE(whole.text, QString("first line\nsecond line\nother"));
    QCOMPARE(whole.boxes.front(), QRectF(10, 10, 40, 5));
}

void FindTest::selectionFollowsTheTextWordsAndLines()
{
    // Characters are 4 mm wide from x = 10: the n-th begins at 10 + 4n.
    ofdRender::PageText page;
    // Three lines in one block, and in another a line of four ideographs, a comma and "ok".
    page.blocks.push_back({{Line(10, 10, "first_line"), Line(10, 20, "second_line"), Line(10, 30, "third")}, QRectF()});
    page.blocks.push_back({{Line(10, 50, "中文字符,ok")}, QRectF()});

    using G = TextGesture;
    // A Flow drag cuts at character midpoints: x 21 lies in character 2 of "first" (18–22 mm) past
    // its middle at 20, so the text starts at "s"; x 23 lies in character 3 of "third" before its
    // middle at 24, so it stops after "thi". Lines between the ends come whole, whichever way the
    // drag runs.
    const struct {
        const char* name;
        TextGesture gesture;
        QString text;
    } cases[] = {
        {"mid-line to mid-line, lines between whole", {G::Flow, {21, 12}, {23, 32}}, "st line\nsecond line\nthi"},
        {"the same dragged backwards", {G::Flow, {23, 32}, {21, 12}}, "st line\nsecond line\nthi"},
        {"within a line, a space at its end left out", {G::Flow, {17, 22}, {37, 22}}, "cond"},
        {"from beside the text to below it", {G::Flow, {0, 0}, {200, 200}},
         "first line\nsecond line\nthird\n中文字符,ok"},
        {"a click", {G::Flow, {23, 22}, {23, 22}}, ""},
        {"a rectangle with Alt", {G::Area, {35, 12}, {45, 22}}, "lin\nli"},
        {"a word", {G::Word, {15, 22}, {15, 22}}, "second"},
        {"ideographs make a word", {G::Word, {19, 52}, {19, 52}}, "中文字符"},
        {"a mark stands alone", {G::Word, {27, 52}, {27, 52}}, ","},
        {"a space is no word", {G::Word, {32, 12}, {32, 12}}, ""},
        {"a line", {G::Line, {40, 21}, {40, 21}}, "second line"},
        {"the line nearest, beside the text", {G::Line, {150, 31}, {150, 31}}, "third"},
        {"the page", {G::Page, {}, {}}, "first line\nsecond line\nthird\n中文字符,ok"},
    };
    // Within one line, x 17 starts after the "e" of "second" and x 37 ends past the middle of the
    // gap, whose trailing space is then dropped: "cond". A Word gesture at x 19 on y 52 lands on
    // the third ideograph and takes the run of four, x 27 takes the comma alone, and a point on a
    // gap takes nothing.
    for (const auto& c : cases) {
        const TextSelection selection = TextSelection::For(page, c.gesture);
        QVERIFY2(selection.text == c.text, qPrintable(QString("%1: \"%2\"").arg(c.name, selection.text)));
    }
}

void FindTest::findBarCountsAndStepsAcrossPages()
{
    ofd_filedisplaywindow window(m_file);
    QVERIFY(ShowAndWait(window));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.scrollArea()->setFocus();
    // gotoPageByIndex and currentPage count pages from 1 while results count from 0, hence the
    // match on page 1 below while page 2 is shown.
    window.gotoPageByIndex(2);
    QVERIFY(!window.findBar()->isVisible());
    // Ctrl+F goes to the page view, which is why it was given focus; the bar then moves focus into
    // its field.
    QTest::keyClick(window.scrollArea(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.findBar()->isVisible());
    QLineEdit* field = window.findBar()->queryField();
    QVERIFY(field->hasFocus());

    // Typing searches once the user pauses; the search starts at the page in view.
    QTest::keyClicks(field, "hello");
    // In document order the matches are page 1's, page 2's and page 3's two; the search began on
    // page 2, so its match is current, number 2 of 4.
    QTRY_COMPARE(window.findBar()->countText(), QString("第 2 / 4 处"));
    QCOMPARE(window.finder()->results().CurrentMatch()->page, 1);
    QCOMPARE(window.currentPage(), 2);

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        int page;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 3, 3},
        {Qt::Key_F3, Qt::NoModifier, 4, 3},
        {Qt::Key_F3, Qt::NoModifier, 1, 1},  // round to the first page
        {Qt::Key_Return, Qt::ShiftModifier, 4, 3},
        {Qt::Key_F3, Qt::ShiftModifier, 3, 3},
    };
    // Return and F3 step forward and with Shift step back: 2 → 3 → 4 → 1 round the end → 4 round
    // the start → 3, each step bringing the match's page into view.
    for (const auto& step : steps) {
        QTest::keyClick(field, step.key, step.modifiers);
        QCOMPARE(window.findBar()->countText(), QString("第 %1 / 4 处").arg(step.current));
        QCOMPARE(window.currentPage(), step.page);
    }

    // Matching case, from the page in view: "hello again" and the last "hello" of page 3.
    QTest::mouseClick(window.findBar()->findChild<QWidget*>("chkMatchCase"), Qt::LeftButton);
    QTRY_COMPARE(window.findBar()->countText(), QString("第 2 / 2 处"));
    field->clear();
    QTest::keyClicks(field, "absent");
    QTest::keyClick(field, Qt::Key_Return);
    // A query with no match shows the not-found text instead of a count.
    QTRY_COMPARE(window.findBar()->countText(), QString("未找到"));

    // Escape closes the bar and takes the marks away.
    field->setText("hello");
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(window.findBar()->countText(), QString("第 2 / 2 处"));
    // Page 3's label draws matches before Escape, so the empty lists checked after it come from
    // closing the bar.
    QVERIFY(!ShownPage(&window, 3).matches.isEmpty());
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!window.findBar()->isVisible());
    for (int page = 1; page <= window.totalPages(); ++page)
        QVERIFY(ShownPage(&window, page).matches.isEmpty());
}

void FindTest::highlightsLieOverTheWordsAtAnyZoomAndRotation()
{
    ofd_filedisplaywindow window(m_file);
    QVERIFY(ShowAndWait(window));
    // The bar is opened directly here, and Return starts the search at once.
    window.openFindBar();
    window.findBar()->queryField()->setText("second");
    QTest::keyClick(window.findBar()->queryField(), Qt::Key_Return);
    QTRY_COMPARE(window.findBar()->countText(), QString("第 1 / 1 处"));

    // Each round changes the zoom and may turn the page clockwise; nothing resets the rotation, so
    // a round keeps the turns made before it.
    for (const auto& [percent, clockwise] : std::vector<std::pair<int, bool>>{{125, false}, {150, true}, {75, true}}) {
        window.zoomOutIn(percent);
        if (clockwise)
            window.clockwiseRotation();
        // The page must be drawn again and the window idle before the label's image and marks are
        // read, or they could still belong to the previous zoom or angle.
        QTRY_VERIFY(PageDrawn(&window, 1));
        QVERIFY(WaitUntilIdle(&window));
        const Ofd_PictureLable& label = ShownPage(&window, 1);
        QCOMPARE(label.matches.size(), 1);
        // With a single match, the current marks are the same list as all marks.
        QCOMPARE(label.current, label.matches);
        const QRectF mark = label.matches.front();
        // The mark is in page pixels and must lie inside the page at every zoom.
        QVERIFY(QRectF(QPointF(), PageSize(&window, 1)).contains(mark));
        // The word runs down the image when the page is turned by 90 or 270 degrees.
        const bool upright = window.angle() % 180 == 0;
        QCOMPARE(mark.width() > mark.height(), upright);
        // Ink of the word beneath; none beside its line.
        QVERIFY2(InkIn(label, mark) > mark.width() * mark.height() / 20, qPrintable(QString::number(window.angle())));
        // Two of the mark's own thicknesses away, across its line, lies an empty part of page 1,
        // below when upright and beside when turned, so ink there would show the mark off its
        // word.
        const QRectF beside = upright ? mark.translated(0, mark.height() * 2) : mark.translated(mark.width() * 2, 0);
        QCOMPARE(InkIn(label, beside), 0);
        // Only page 1 holds "second", so page 2 carries no mark.
        QVERIFY(ShownPage(&window, 2).matches.isEmpty());
    }
}

void FindTest::dragSelectsALineAndCopies()
{
    ofd_filedisplaywindow window(m_file);
    QVERIFY(ShowAndWait(window));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.scrollArea()->setFocus();
    // The pointer button toggles the select tool; the viewport's I-beam cursor shows it is on.
    QTest::mouseClick(window.toolBar()->pointerButton(), Qt::LeftButton);
    QVERIFY(window.isSelectTool());
    QWidget* pages = window.scrollArea()->viewport();
    QCOMPARE(pages->cursor().shape(), Qt::IBeamCursor);

    // Along "second line here", from before its start to past its end, 2 mm above the baseline.
    QTest::mousePress(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {15, 58}));
    QTest::mouseMove(pages, ViewPoint(window, 1, {80, 58}));
    QTest::mouseMove(pages, ViewPoint(window, 1, {150, 58}));
    QTest::mouseRelease(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {150, 58}));
    QTRY_COMPARE(window.selector()->selection().text, QString("second line here"));
    QCOMPARE(ShownPage(&window, 1).selected.size(), 1);
    // The selection's single box covers dark pixels, so it lies over the drawn words.
    QVERIFY(InkIn(ShownPage(&window, 1), ShownPage(&window, 1).selected.front()) > 0);

    // From the middle of one line to the middle of the next: the characters between in reading
    // order, not a rectangle.
    QTest::mousePress(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {32, 38}));
    QTest::mouseMove(pages, ViewPoint(window, 1, {36, 58}));
    QTest::mouseRelease(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {36, 58}));
    QTRY_VERIFY(window.selector()->selection().text.contains('\n'));
    const QStringList lines = window.selector()->selection().text.split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(QString("Hello world").endsWith(lines[0]) && lines[0].size() < 11, qPrintable(lines[0]));
    QVERIFY2(QString("second line here").startsWith(lines[1]) && lines[1].size() < 16, qPrintable(lines[1]));
    // A double click takes the word, a third click the line.
    QTest::mouseDClick(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {22, 58}));
    QTRY_COMPARE(window.selector()->selection().text, QString("second"));
    QTest::mousePress(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {22, 58}));
    QTest::mouseRelease(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {22, 58}));
    QTRY_COMPARE(window.selector()->selection().text, QString("second line here"));

    // The clipboard is cleared first, so the text found after Ctrl+C can only come from that copy.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window.scrollArea(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("second line here"));

    // A click clears the selection; copying then leaves the clipboard alone.
    QTest::mouseClick(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {100, 150}));
    QTRY_VERIFY(window.selector()->selection().IsEmpty());
    QVERIFY(ShownPage(&window, 1).selected.isEmpty());
    QTest::keyClick(window.scrollArea(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("second line here"));

    // Off again: drags no longer select.
    QTest::mouseClick(window.toolBar()->pointerButton(), Qt::LeftButton);
    QVERIFY(!window.isSelectTool());
    QTest::mousePress(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {15, 58}));
    QTest::mouseRelease(pages, Qt::LeftButton, Qt::NoModifier, ViewPoint(window, 1, {150, 58}));
    // With the tool off there is no signal to wait for; a short pause lets a selection, were one
    // made, appear before the check.
    QTest::qWait(50);
    QVERIFY(window.selector()->selection().IsEmpty());
}

void FindTest::selectAllTakesTheCurrentPage()
{
    ofd_filedisplaywindow window(m_file);
    QVERIFY(ShowAndWait(window));
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.scrollArea()->setFocus();
    // Ctrl+A selects the text of the page in view, here page 1, with one box per line.
    QTest::keyClick(window.scrollArea(), Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE(window.selector()->selection().text, QString("Hello world\nsecond line here"));
    QCOMPARE(ShownPage(&window, 1).selected.size(), 2);
    // Selecting all on page 3 replaces the earlier selection, so page 1 loses its boxes.
    window.gotoPageByIndex(3);
    QTest::keyClick(window.scrollArea(), Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE(window.selector()->selection().text, QString("Say HELLO and hello"));
    QVERIFY(ShownPage(&window, 1).selected.isEmpty());
    QTest::keyClick(window.scrollArea(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Say HELLO and hello"));
}

// The test class is declared in this file, so its moc output is included below it, and QTEST_MAIN
// supplies main.
QTEST_MAIN(FindTest)
#include "Find_test.moc"
