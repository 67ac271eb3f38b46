// Loading a generated 500-page document: every page with 200 text codes, 50 paths,
// 2 images and a template. Reports pages loaded per second and the peak resident memory.

#include "BenchDocument.h"
#include "OFDReader.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LoadDocument(benchmark::State& state)
{
    static const BenchDocument data;
    for (auto _ : state) {
        ofdBase::OFDReader reader(data.folder.Path());
        reader.PraseOFD();
        if (reader.GetPageCount() != BenchDocument::kPages)
            state.SkipWithError("pages missing");
    }
    state.SetItemsProcessed(state.iterations() * BenchDocument::kPages);
    state.counters["peak_MB"] = PeakMegabytes();
}

BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
