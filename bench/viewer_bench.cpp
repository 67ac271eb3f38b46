// The viewer, in process under the offscreen platform: time from opening a document to its
// first page on screen (an invoice from the corpus, the generated 500-page document and a
// generated 100,000-page one), time from End to the last of those 100,000 pages on screen,
// time to draw a page that is not held, peak memory while paging through 1,000 pages and
// while showing a 4500 × 4500 mm page at 400 %, how long closing a document that is drawing
// keeps the interface thread, and the longest the interface thread goes without an
// event-loop turn while a changed 150 MB document is saved. Run one benchmark per process
// (--benchmark_filter), as the peaks are the process's. Process start-up itself is measured
// by bench/viewer_startup.sh.

#include "BenchDocument.h"
#include "DocumentSession.h"
#include "Ofd_Document.h"
#include "Ofd_Global.h"
#include "PackageBuilder.h"
#include "TempFolder.h"
#include "ViewRules.h"
#include "zlibHelper.h"
#include "ofd_filedisplaywindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const ofdZlib::TempFolder& Work()
{
    static const ofdZlib::TempFolder work{"viewer-bench-"};
    return work;
}

const std::string& GeneratedFile()
{
    static const BenchDocument data;
    static const std::string file = [&] {
        const std::string path = Work().Path() + "/bench500.ofd";
        ofdZlib::zlibHelper::ZipCompress(data.folder.Path().c_str(), path.c_str());
        return path;
    }();
    return file;
}

// A document of `pages` light A4 pages (a bar each), or a 4500 mm square drawing and an A4
// page when `pages` is 0.
std::string LightFile(int pages)
{
    const std::string path = Work().Path() + "/light" + std::to_string(pages) + ".ofd";
    const std::string bar = R"(<ofd:PathObject ID="1" Boundary="20 20 100 10" Fill="true"><ofd:AbbreviatedData>)"
                            R"(M 0 0 L 100 0 L 100 10 L 0 10 C</ofd:AbbreviatedData></ofd:PathObject>)";
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(std::vector<std::string>(pages > 0 ? pages : 2, bar));
    if (pages == 0)
        builder.Remove("Doc_0/Pages/Page_0/Content.xml")
            .Add("Doc_0/Pages/Page_0/Content.xml",
                 R"(<?xml version="1.0" encoding="UTF-8"?><ofd:Page xmlns:ofd="http://www.ofdspec.org/2016">)"
                 R"(<ofd:Area><ofd:PhysicalBox>0 0 4500 4500</ofd:PhysicalBox></ofd:Area><ofd:Content>)"
                 R"(<ofd:Layer ID="900"><ofd:PathObject ID="2" Boundary="0 0 4500 4500" LineWidth="20">)"
                 R"(<ofd:AbbreviatedData>M 0 0 L 4500 4500</ofd:AbbreviatedData></ofd:PathObject>)"
                 R"(</ofd:Layer></ofd:Content></ofd:Page>)");
    builder.WriteZip(path);
    return path;
}

const std::string kInvoice = std::string(SOLVANE_CORPUS_DIR) + "/ofd/发票示例.ofd";

bool PageDrawn(const ofd_filedisplaywindow& window, int index)
{
    const Ofd_PictureLable* page = window.scrollArea()->page(index - 1);
    return page && page->hasImage();
}

bool Idle(const ofd_filedisplaywindow& window)
{
    return QTest::qWaitFor([&] { return !window.document()->isBusy(); }, 120000);
}

// Opens the file in a window of the usual size; false when its first page did not show.
bool Show(ofd_filedisplaywindow& window)
{
    QSignalSpy shown(&window, &ofd_filedisplaywindow::documentShown);
    window.resize(1400, 700);
    window.show();
    return shown.wait(120000);
}

// Opens `file` and times its first page on screen; `then`, when given, goes on with the
// window and gives the seconds it took (negative when it failed), counted too.
void FirstPage(benchmark::State& state, const std::string& file,
               const std::function<double(ofd_filedisplaywindow&)>& then = {})
{
    if (!QFile::exists(QString::fromStdString(file))) {
        state.SkipWithError("file absent");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        ofd_filedisplaywindow window(QString::fromStdString(file));
        if (!Show(window)) {
            state.SkipWithError("no page shown");
            return;
        }
        const double first = Since(start);
        state.counters["first_page_s"] = first;
        if (!Idle(window))
            state.SkipWithError("the neighbouring pages were not drawn");
        const double more = then ? then(window) : 0;
        if (more < 0) {
            state.SkipWithError("the window did not go on");
            return;
        }
        state.SetIterationTime(first + more);
    }
}

void BM_FirstPageInvoice(benchmark::State& state) { FirstPage(state, kInvoice); }
void BM_FirstPage500Pages(benchmark::State& state) { FirstPage(state, GeneratedFile()); }

// Opening, then End: the first and the last of 100,000 pages on screen.
void BM_HundredThousandPages(benchmark::State& state)
{
    FirstPage(state, LightFile(100000), [&state](ofd_filedisplaywindow& window) {
        const auto end = Clock::now();
        window.gotoPageByIndex(window.totalPages());
        if (!QTest::qWaitFor([&] { return PageDrawn(window, window.totalPages()); }, 120000))
            return -1.0;
        const double last = Since(end);
        state.counters["last_page_s"] = last;
        Idle(window);
        return last;
    });
}

// From the wish for a far page to that page handed over, at 125 %.
void BM_UncachedPage(benchmark::State& state)
{
    Ofd_Document document;
    QSignalSpy opened(&document, &Ofd_Document::openFinished);
    document.open(QString::fromStdString(GeneratedFile()));
    opened.wait(120000);
    int page = 0;
    for (auto _ : state) {
        page = (page + 37) % BenchDocument::kPages;
        Ofd_PageRequest request;
        request.page = page;
        request.zoom = ViewRules::kStartRatio * 1.34f;
        QSignalSpy ready(&document, &Ofd_Document::pageReady);
        const auto start = Clock::now();
        document.request({request});
        ready.wait(120000);
        state.SetIterationTime(Since(start));
    }
}

// 1,000 pages shown in turn with the keyboard's next-page command; the peak memory against
// the page budget.
void BM_PageThroughAThousand(benchmark::State& state)
{
    const std::string file = LightFile(1000);
    for (auto _ : state) {
        ofd_filedisplaywindow window(QString::fromStdString(file));
        bool walked = Show(window);
        for (int page = 2; walked && page <= window.totalPages(); ++page) {
            window.pageUp();
            walked = QTest::qWaitFor([&] { return PageDrawn(window, page); }, 120000);
        }
        if (!walked || !Idle(window))
            state.SkipWithError("a page was not shown");
        state.counters["held_MB"] = window.scrollArea()->cachedBytes() / 1048576.0;
    }
    state.counters["budget_MB"] = Ofd_Global::PageCacheBytes() / 1048576.0;
    state.counters["peak_MB"] = PeakMegabytes();
}

// The first page of a large-format drawing zoomed to 400 % (68,000 pixels square).
void BM_LargePageAt400(benchmark::State& state)
{
    const std::string file = LightFile(0);
    for (auto _ : state) {
        ofd_filedisplaywindow window(QString::fromStdString(file));
        bool shown = Show(window);
        window.zoomOutIn(400);
        shown = shown && QTest::qWaitFor([&] { return PageDrawn(window, 1) && window.zoomRatio() == 4.0f; }, 120000)
             && Idle(window);
        // Down the page a screen at a time: more tiles come, those far away go.
        for (int step = 0; shown && step < 20; ++step) {
            window.scrollArea()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            shown = Idle(window);
        }
        if (!shown)
            state.SkipWithError("the page did not show");
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

// A two-page document of about 150 MB: thirty incompressible 5 MB resources.
std::string LargeFile()
{
    static const ofdZlib::TempFolder work{"viewer-bench-large-"};
    static const std::string file = [&] {
        ofdTest::PackageBuilder package;
        package.AddStandardDocument({"", ""});
        std::mt19937 random(7);
        for (int i = 0; i < 30; ++i) {
            std::string bytes(size_t{5} << 20, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random());
            package.Add("Doc_0/Res/scan_" + std::to_string(i) + ".bin", bytes);
        }
        const std::string path = work.Path() + "/large.ofd";
        return package.WriteZip(path) ? path : std::string();
    }();
    return file;
}

// Counts the longest time between two turns of the event loop.
class LoopGaps : public QObject {
public:
    LoopGaps()
    {
        m_clock.start();
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_longest = 0;
};

// Ctrl+S on a changed 150 MB document: the save time, and the longest the interface thread
// was kept from its event loop meanwhile (at most 50 ms is the aim).
void BM_SaveLargeDocument(benchmark::State& state)
{
    const std::string file = LargeFile();
    if (file.empty()) {
        state.SkipWithError("the document could not be written");
        return;
    }
    ofd_filedisplaywindow window(QString::fromStdString(file));
    if (!Show(window)) {
        state.SkipWithError("no page shown");
        return;
    }
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        window.document()->session()->ChangeWorkingFolder([](const auto&, std::string&) { return true; }, error);
        QTest::qWait(100);
        state.ResumeTiming();
        LoopGaps gaps;
        QTest::qWait(20);
        if (!window.savePreesed())
            state.SkipWithError("saving failed");
        longest = std::max(longest, gaps.longestMs());
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longest);
}

// How long closing a document keeps the interface thread while its pages are drawn.
void BM_RetireWhileDrawing(benchmark::State& state)
{
    const std::string file = GeneratedFile();
    for (auto _ : state) {
        auto* document = new Ofd_Document;
        QSignalSpy opened(document, &Ofd_Document::openFinished);
        document->open(QString::fromStdString(file));
        opened.wait(120000);
        QVector<Ofd_PageRequest> all;
        for (int page = 0; page < 50; ++page) {
            Ofd_PageRequest request;
            request.page = page;
            request.zoom = 4 * 1.34f;
            all.append(request);
        }
        document->request(all);
        QTest::qWait(50);
        const auto start = Clock::now();
        Ofd_Document::Retire(document);
        state.SetIterationTime(Since(start));
        Ofd_Document::WaitForRetired();
    }
}

}  // namespace

BENCHMARK(BM_FirstPageInvoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPage500Pages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HundredThousandPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UncachedPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PageThroughAThousand)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LargePageAt400)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RetireWhileDrawing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
