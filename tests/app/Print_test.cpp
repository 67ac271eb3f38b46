/*
 * Checks printing and PDF export of a three-page document whose second page lies on its side.
 * PrintOrder is tested alone against printer settings; the window tests print or export to PDF,
 * wait for outputFinished, then read the file back with the pdfinfo, pdftotext and pdfimages tools
 * run as separate processes. PrintPages is also called on a session directly, to see that a
 * cancelled print writes nothing and leaves an existing file's contents alone.
 */
#include "DocumentSession.h"
#include "Ofd_Print.h"
#include "TextFixtures.h"
#include "ViewerFixtures.h"
#include "ofd_filedisplaywindow.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Run(const QString& program, const QStringList& arguments)
{
    // Output is read only after the process ends or 60 s pass; a missing program yields an empty
    // string, so sizes or text come back empty and the checks fail.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each page's size in points, as pdfinfo reads the file, rounded.
QVector<QSize> PdfPageSizes(const QString& pdf)
{
    // -f 1 -l 9999 makes pdfinfo print a size line for each page rather than one for the document.
    const QString info = Run("pdfinfo", {"-f", "1", "-l", "9999", pdf});
    QVector<QSize> sizes;
    const QRegularExpression size(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)");
    for (auto match = size.globalMatch(info); match.hasNext();) {
        const auto found = match.next();
        // Sizes are rounded to whole points, so A4's 595.28 × 841.89 pt reads as 595 × 842.
        sizes.append(QSize(qRound(found.captured(1).toDouble()), qRound(found.captured(2).toDouble())));
    }
    return sizes;
}

const QSize kA4(595, 842);
const QSize kA4Landscape(842, 595);

std::shared_ptr<QPrinter> PdfPrinter(const QString& file)
{
    // An A4 PDF printer, handed back shared because window.print takes it in that form.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

bool WaitForOutput(ofd_filedisplaywindow& window, bool& ok)
{
    // On a timeout this returns false and leaves `ok` untouched, so callers set `ok` to the
    // opposite of what they expect before calling.
    QSignalSpy finished(&window, &ofd_filedisplaywindow::outputFinished);
    if (!finished.wait(120000))
        return false;
    // The signal's first argument tells whether the output succeeded.
    ok = finished.first().first().toBool();
    return true;
}

bool WaitUntilLoaded(ofd_filedisplaywindow& window)
{
    // The tests print only once the window has loaded and its document is no longer busy, waiting
    // up to 60 s.
    return QTest::qWaitFor([&] { return window.isLoaded() && !window.document()->isBusy(); }, 60000);
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Controllers of closed windows still drawing a page end before the program does.
    void cleanupTestCase() { Ofd_Document::WaitForRetired(); }
    void printOrderFollowsRangeAndCopies();
    void printsEveryPageOnASheetTurnedLikeIt();
    void cancelledPrintLeavesTheFileAsItWas();
    void savesAsPdf();
    void failedExportIsReported();

private:
    QTemporaryDir m_folder;
    QString m_file;
};

void PrintTest::initTestCase()
{
    // Page 2 lies on its side; every page has a line of text and a filled bar.
    const std::string bar = R"(<ofd:PathObject ID="8" Boundary="20 100 60 10" Fill="true" Stroke="false">)"
                            R"(<ofd:FillColor Value="30 60 160"/><ofd:AbbreviatedData>M 0 0 L 60 0 L 60 10 L 0 10 C)"
                            "</ofd:AbbreviatedData></ofd:PathObject>";
    m_file = m_folder.filePath("print.ofd");
    QVERIFY(WriteTextDocument(m_file,
                              {TextLine(20, 40, "first page") + TextLine(20, 60, "一日之计") + bar, TextLine(20, 40, "second page") + bar,
                               TextLine(20, 40, "third page") + bar},
                              {1}));
}

void PrintTest::printOrderFollowsRangeAndCopies()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_folder.filePath("order.pdf"));
    // A PDF file holds each copy itself.
    QVERIFY(!printer.supportsMultipleCopies());

    using Order = std::vector<int>;
    const struct {
        const char* name;
        QPrinter::PrintRange range;
        int from, to, copies;
        bool collate;
        QPrinter::PageOrder pageOrder;
        Order expected;
    } cases[] = {
        {"every page", QPrinter::AllPages, 0, 0, 1, true, QPrinter::FirstPageFirst, Order{0, 1, 2, 3}},
        {"a range", QPrinter::PageRange, 2, 3, 1, true, QPrinter::FirstPageFirst, Order{1, 2}},
        {"a range past the end", QPrinter::PageRange, 3, 9, 1, true, QPrinter::FirstPageFirst, Order{2, 3}},
        {"the current page", QPrinter::CurrentPage, 0, 0, 1, true, QPrinter::FirstPageFirst, Order{1}},
        {"copies collated", QPrinter::PageRange, 1, 2, 2, true, QPrinter::FirstPageFirst, Order{0, 1, 0, 1}},
        {"copies together", QPrinter::PageRange, 1, 2, 2, false, QPrinter::FirstPageFirst, Order{0, 0, 1, 1}},
        {"last page first", QPrinter::AllPages, 0, 0, 1, true, QPrinter::LastPageFirst, Order{3, 2, 1, 0}},
    };
    // PrintOrder is given the current page, 2, and the page count, 4, and returns indices from 0:
    // range 2–3 gives {1, 2}, 3–9 is cut at the last page to {2, 3}, the current page gives {1},
    // collated copies repeat the run, uncollated ones repeat each page, and LastPageFirst reverses
    // the lot.
    for (const auto& c : cases) {
        printer.setPrintRange(c.range);
        printer.setFromTo(c.from, c.to);
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
        printer.setPageOrder(c.pageOrder);
        QVERIFY2(Ofd_Print::PrintOrder(printer, 2, 4) == c.expected, c.name);
    }
}

void PrintTest::printsEveryPageOnASheetTurnedLikeIt()
{
    ofd_filedisplaywindow window(m_file);
    window.show();
    QVERIFY(WaitUntilLoaded(window));

    const QString all = m_folder.filePath("all.pdf");
    window.print(PdfPrinter(all));
    bool ok = false;
    QVERIFY(WaitForOutput(window, ok));
    QVERIFY(ok);
    // Page 2, lying on its side, comes out on a landscape A4 sheet between two portrait ones.
    QCOMPARE(PdfPageSizes(all), (QVector<QSize>{kA4, kA4Landscape, kA4}));
    // Drawn as vectors and text, not as pictures of the pages.
    const QString text = Run("pdftotext", {"-layout", all, "-"});
    // Ideographs that fonts draw with their radicals' glyphs are written as the ideographs.
    for (const char* line : {"first page", "second page", "third page", "一日之计"})
        QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(text));
    QCOMPARE(Run("pdfimages", {"-list", all}).count('\n'), 2);  // the header only

    // Pages 2 and 3, two copies of each, not collated.
    const QString range = m_folder.filePath("range.pdf");
    auto printer = PdfPrinter(range);
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(2, 3);
    printer->setCopyCount(2);
    printer->setCollateCopies(false);
    window.print(printer);
    QVERIFY(WaitForOutput(window, ok));
    QVERIFY(ok);
    // Uncollated copies of pages 2 and 3 run 2, 2, 3, 3, so the two landscape sheets come first.
    QCOMPARE(PdfPageSizes(range), (QVector<QSize>{kA4Landscape, kA4Landscape, kA4, kA4}));
}

void PrintTest::cancelledPrintLeavesTheFileAsItWas()
{
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(m_file.toStdString(), error);
    QVERIFY(session);
    const QString file = m_folder.filePath("cancelled.pdf");
    auto printer = PdfPrinter(file);
    // The cancel flag is already set when PrintPages starts, so it gives up and reports why.
    const std::atomic<bool> cancel{true};
    QString why;
    QVERIFY(!Ofd_Print::PrintPages(*session, *printer, {0, 1, 2}, &cancel, {}, why));
    QCOMPARE(why, QString("打印已取消"));
    QVERIFY(!QFile::exists(file));
    // No file with "cancelled" in its name, hidden ones included, remains in the folder, so no
    // partly written or temporary file is left either.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).filter("cancelled"), QStringList());

    // A file of that name that was there before keeps its contents.
    QFile before(file);
    QVERIFY(before.open(QIODevice::WriteOnly));
    before.write("the user's own file");
    before.close();
    // The same cancelled print, now aimed at an existing file, must leave its bytes as they were.
    QVERIFY(!Ofd_Print::PrintPages(*session, *printer, {0, 1, 2}, &cancel, {}, why));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), QByteArray("the user's own file"));
}

void PrintTest::savesAsPdf()
{
    ofd_filedisplaywindow window(m_file);
    window.show();
    QVERIFY(WaitUntilLoaded(window));
    const QString pdf = m_folder.filePath("saved.pdf");
    window.exportPdf(pdf);
    bool ok = false;
    QVERIFY(WaitForOutput(window, ok));
    QVERIFY(ok);
    // One PDF page per page at its own size.
    QCOMPARE(PdfPageSizes(pdf), (QVector<QSize>{kA4, kA4Landscape, kA4}));
    QVERIFY(Run("pdftotext", {pdf, "-"}).contains("second page"));
}

void PrintTest::failedExportIsReported()
{
    ofd_filedisplaywindow window(m_file);
    window.show();
    QVERIFY(WaitUntilLoaded(window));
    // Answers the message box the failed export raises and records its text.
    BoxAnswerer answerer({"确定"});
    // The folder in this path does not exist, so the PDF cannot be written.
    const QString pdf = m_folder.filePath("missing-folder/saved.pdf");
    window.exportPdf(pdf);
    bool ok = true;
    QVERIFY(WaitForOutput(window, ok));
    QVERIFY(!ok);
    // Exactly one box is shown and it names the path that failed; no file is left behind.
    QCOMPARE(answerer.texts().size(), 1);
    QVERIFY(answerer.texts().first().contains(pdf));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(PrintTest)
#include "Print_test.moc"
