// Rendering at the viewer's 100 % (ratio 1.0): every page of the generated, text-heavy
// 500-page document (200 text objects a page), and every page of the corpus documents
// when they are present. Reports pages
// per second and the peak resident memory.

#include "BenchDocument.h"
#include "OFDRender.h"
#include "TestFiles.h"
#include "Units.h"
#include "zlibHelper.h"

#include <benchmark/benchmark.h>

namespace {

// Every page is drawn at the viewer's own zoom factor, the 100 % ratio.
constexpr float kRatioOne = ofdBase::kViewerZoomFactor;

// Draws each page of an opened document once and adds to the caller's counter, so the item count
// covers every iteration. A document without pages marks the benchmark failed, but the other
// documents are still drawn.
void RenderAll(benchmark::State& state, ofdRender::OFDRender& render, long long& pages)
{
    render.SetZoomLevel(kRatioOne);
    for (int i = 0; i < render.GetPageCount(); ++i) {
        // DoNotOptimize keeps the rendered result from being optimised away.
        benchmark::DoNotOptimize(render.RenderPage(i));
        ++pages;
    }
    if (render.GetPageCount() == 0)
        state.SkipWithError("no pages");
}

// The package is opened once, outside the timed loop, so only drawing is timed; the single
// iteration covers all 500 pages.
void BM_RenderGenerated(benchmark::State& state)
{
    static const BenchDocument data;
    ofdZlib::TempFolder work;
    ofdRender::OFDRender render;
    render.SetTempFloder(work.Path());
    render.OpenFile(data.Package());
    long long pages = 0;
    for (auto _ : state)
        RenderAll(state, render, pages);
    state.SetItemsProcessed(pages);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_RenderCorpus(benchmark::State& state)
{
    // An empty list, as when the corpus folder is absent, skips this benchmark.
    const auto files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    if (files.empty()) {
        state.SkipWithError("corpus not present");
        return;
    }
    ofdZlib::TempFolder work;
    std::vector<std::unique_ptr<ofdRender::OFDRender>> documents;
    for (const std::string& file : files) {
        documents.push_back(std::make_unique<ofdRender::OFDRender>());
        // Each document gets its own numbered subfolder, taken from the vector's size after
        // push_back (1, 2, …), so the working files of different documents stay apart.
        documents.back()->SetTempFloder(work.Path() + "/" + std::to_string(documents.size()));
        ofdZlib::zlibHelper::CreateFolder(work.Path() + "/" + std::to_string(documents.size()));
        documents.back()->OpenFile(file);
    }
    long long pages = 0;
    for (auto _ : state) {
        for (auto& render : documents)
            RenderAll(state, *render, pages);
    }
    state.SetItemsProcessed(pages);
    state.counters["peak_MB"] = PeakMegabytes();
}

BENCHMARK(BM_RenderGenerated)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RenderCorpus)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithGui(argc, argv);
}
