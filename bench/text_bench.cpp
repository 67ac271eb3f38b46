// Text extraction and PDF export through the document session: every page of the
// generated 500-page document (200 text objects a page) and of the corpus documents when
// they are present. Reports pages per second and the peak resident memory.

#include "BenchDocument.h"
#include "DocumentSession.h"
#include "TestFiles.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Files that fail to open are left out and their error text is dropped, so the result can be
// shorter than the list, or empty.
std::vector<std::unique_ptr<ofdSession::DocumentSession>> OpenAll(const std::vector<std::string>& files)
{
    std::vector<std::unique_ptr<ofdSession::DocumentSession>> sessions;
    for (const std::string& file : files) {
        std::string error;
        if (auto session = ofdSession::DocumentSession::Open(file, error))
            sessions.push_back(std::move(session));
    }
    return sessions;
}

// Used by both the generated and the corpus benchmarks; when no document opens, for example
// because the corpus is absent, the benchmark is skipped.
void ExtractAll(benchmark::State& state, const std::vector<std::string>& files)
{
    const auto sessions = OpenAll(files);
    if (sessions.empty()) {
        state.SkipWithError("no documents");
        return;
    }
    long long pages = 0;
    for (auto _ : state) {
        for (const auto& session : sessions) {
            // Every page of every session is counted on each iteration, so items per second is
            // pages per second.
            for (int i = 0; i < session->PageCount(); ++i, ++pages)
                benchmark::DoNotOptimize(session->Text(i));
        }
    }
    state.SetItemsProcessed(pages);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_ExtractTextGenerated(benchmark::State& state)
{
    // A static, so the 500-page document is generated once and shared.
    static const BenchDocument data;
    ExtractAll(state, {data.Package()});
}

void BM_ExtractTextCorpus(benchmark::State& state)
{
    ExtractAll(state, ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR));
}

void BM_ExportPdfGenerated(benchmark::State& state)
{
    static const BenchDocument data;
    std::string error;
    // The session is opened once, outside the timed loop, so only the export is timed.
    const auto session = ofdSession::DocumentSession::Open(data.Package(), error);
    const ofdZlib::TempFolder out("bench-pdf-");
    long long pages = 0;
    for (auto _ : state) {
        // Each iteration exports the whole document to the same out.pdf, overwriting the previous
        // one; items count the pages of each export.
        if (!session->ExportPdf(out.Path() + "/out.pdf", {}, error))
            state.SkipWithError(error.c_str());
        pages += session->PageCount();
    }
    state.SetItemsProcessed(pages);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_FindGenerated(benchmark::State& state)
{
    static const BenchDocument data;
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(data.Package(), error);
    // One Find call searches every page for "text", so each call adds the full page count to the
    // items.
    ofdSession::FindRequest request;
    request.query = "text";
    long long pages = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(session->Find(request));
        pages += session->PageCount();
    }
    state.SetItemsProcessed(pages);
}

// The generated document takes one pass over its 500 pages; the corpus is repeated for at least
// two seconds.
BENCHMARK(BM_ExtractTextGenerated)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExtractTextCorpus)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindGenerated)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ExportPdfGenerated)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // Text needs a GUI application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before the benchmarks run and outlive them, so it lives
    // through main.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
