// The document session as the viewer uses it:
// - from "open" to the first page image, for a one-page document, the generated 500-page
//   document and a corpus invoice (keyword2.ofd, when the corpus is present);
// - walking every page of the 500-page document (peak memory follows the pages in use);
// - pages rendered per second by one and by two threads, each with its own document.
// Run each with --benchmark_filter in a process of its own for a clean peak_MB.

#include "BenchDocument.h"
#include "DocumentSession.h"
#include "Units.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

const float kZoom = ofdBase::kViewerZoomFactor * 1.25f;  // the viewer's opening zoom, 125 %

QImage RenderPage(const ofdSession::DocumentSession& session, int page)
{
    ofdSession::RenderRequest request;
    request.pageIndex = page;
    request.zoom = kZoom;
    return session.Render(request).image;
}

void FirstPage(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        std::string error;
        auto session = ofdSession::DocumentSession::Open(file, error);
        if (!session || RenderPage(*session, 0).isNull()) {
            state.SkipWithError("cannot open or render");
            return;
        }
        // Closing (removing the extracted files) is not part of showing the first page.
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_FirstPageOnePage(benchmark::State& state)
{
    static const BenchDocument one(1);
    FirstPage(state, one.Package());
}

void BM_FirstPage500Pages(benchmark::State& state)
{
    static const BenchDocument long_;
    FirstPage(state, long_.Package());
}

void BM_FirstPageInvoice(benchmark::State& state)
{
    const std::string invoice = std::string(SOLVANE_CORPUS_DIR) + "/ofd/keyword2.ofd";
    if (FILE* f = std::fopen(invoice.c_str(), "rb")) {
        std::fclose(f);
        FirstPage(state, invoice);
    } else {
        state.SkipWithError("corpus not present");
    }
}

void BM_WalkEveryPage(benchmark::State& state)
{
    static const BenchDocument long_;
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(long_.Package(), error);
    long long pages = 0;
    for (auto _ : state) {
        for (int page = 0; page < session->PageCount(); ++page, ++pages)
            benchmark::DoNotOptimize(RenderPage(*session, page));
    }
    state.SetItemsProcessed(pages);
    state.counters["peak_MB"] = PeakMegabytes();
}

// Each thread renders pages of its own copy of the document (fonts are loaded on each
// thread's first pass; the timing runs long enough to make that small).
void BM_RenderThreads(benchmark::State& state)
{
    static const BenchDocument document(40);
    const int threads = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<ofdSession::DocumentSession>> sessions;
    for (int i = 0; i < threads; ++i) {
        std::string error;
        sessions.push_back(ofdSession::DocumentSession::Open(document.Package(), error));
    }
    long long pages = 0;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        std::atomic<long long> rendered{0};
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&, i] {
                for (int page = 0; page < sessions[i]->PageCount(); ++page, ++rendered)
                    benchmark::DoNotOptimize(RenderPage(*sessions[i], page));
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        pages += rendered;
    }
    state.SetItemsProcessed(pages);
}

BENCHMARK(BM_FirstPageOnePage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FirstPage500Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FirstPageInvoice)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_WalkEveryPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RenderThreads)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithGui(argc, argv);
}
