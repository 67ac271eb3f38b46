// The viewer, in process under the offscreen platform: time from opening a document to its
// first page on screen (an invoice from the corpus and the generated 500-page document),
// time to draw a page that is not cached, and peak memory while paging from the first to the
// last page of the 500-page document, and the longest the interface thread goes without an
// event-loop turn while a changed 150 MB document is saved. Process start-up itself is
// measured by bench/viewer_startup.sh.

#include "BenchDocument.h"
#include "DocumentSession.h"
#include "PackageBuilder.h"
#include "Ofd_Document.h"
#include "Ofd_PictureLable.h"
#include "TempFolder.h"
#include "zlibHelper.h"
#include "ofd_filedisplaywindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

const std::string& GeneratedFile()
{
    static const BenchDocument data;
    static const ofdZlib::TempFolder work{"viewer-bench-"};
    static const std::string file = [&] {
        const std::string path = work.Path() + "/bench500.ofd";
        ofdZlib::zlibHelper::ZipCompress(data.folder.Path().c_str(), path.c_str());
        return path;
    }();
    return file;
}

// Shows the window at 1400 × 700 and waits for its first page; false when none came.
bool ShowFirstPage(ofd_filedisplaywindow& window)
{
    QSignalSpy shown(&window, &ofd_filedisplaywindow::documentShown);
    window.resize(1400, 700);
    window.show();
    return shown.wait(60000);
}

const std::string kInvoice = std::string(SOLVANE_CORPUS_DIR) + "/ofd/发票示例.ofd";

void FirstPage(benchmark::State& state, const std::string& file)
{
    if (!QFile::exists(QString::fromStdString(file))) {
        state.SkipWithError("file absent");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ofd_filedisplaywindow window(QString::fromStdString(file));
        if (!ShowFirstPage(window)) {
            state.SkipWithError("no page shown");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!QTest::qWaitFor([&] { return !window.document()->isBusy(); }, 60000))
            state.SkipWithError("the neighbouring pages were not drawn");
    }
}

void BM_FirstPageInvoice(benchmark::State& state) { FirstPage(state, kInvoice); }
void BM_FirstPage500Pages(benchmark::State& state) { FirstPage(state, GeneratedFile()); }

// From the request for a far page to that page handed over, at 125 %.
void BM_UncachedPage(benchmark::State& state)
{
    Ofd_Document document;
    document.setDocumentLoc(QString::fromStdString(GeneratedFile()));
    document.setRequestType(Ofd_Document::Open);
    document.setNextRadio(1.25f);
    QSignalSpy opened(&document, &Ofd_Document::openFinished);
    document.submit();
    opened.wait(60000);
    int page = 1;
    for (auto _ : state) {
        page = page + 37 > BenchDocument::kPages ? 1 : page + 37;
        QSignalSpy ready(&document, &Ofd_Document::pageReady);
        const auto start = std::chrono::steady_clock::now();
        document.setRequestType(Ofd_Document::PageChanged);
        document.setCurrPage(page);
        document.setUserBreak(false);
        QSignalSpy finished(&document, &Ofd_Document::openFinished);
        document.submit();
        ready.wait(60000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        finished.wait(60000);
    }
}

// Every page shown in turn with the keyboard's next-page command; reports the peak memory.
void BM_WalkAllPages(benchmark::State& state)
{
    for (auto _ : state) {
        ofd_filedisplaywindow window(QString::fromStdString(GeneratedFile()));
        bool walked = ShowFirstPage(window);
        for (int page = 2; walked && page <= window.totalPages(); ++page) {
            window.pageUp();
            walked = QTest::qWaitFor([&] { return !window.pageLabels()[page - 1]->pixmap().isNull(); }, 60000);
        }
        if (!walked || !QTest::qWaitFor([&] { return !window.document()->isBusy(); }, 60000))
            state.SkipWithError("a page was not shown");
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
    if (!ShowFirstPage(window)) {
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

}  // namespace

BENCHMARK(BM_FirstPageInvoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPage500Pages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UncachedPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WalkAllPages)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SaveLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
