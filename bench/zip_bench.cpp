// Extraction and compression of a generated 50 MB package through the zip helper.
// `zip_bench --write-data=DIR` only writes DIR/package (folder) and DIR/package.ofd for
// bench/compare_zip.sh.

#include "BenchPackage.h"
#include "TempFolder.h"
#include "zlibHelper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>

using ofdZlib::zlibHelper;

namespace {

// Members are initialised in declaration order, and each one uses the ones before it: the scratch
// folder, the two paths inside it, the written package (bytes is negative on failure), and the
// archive (compressed is 0 on success).
struct BenchData {
    ofdZlib::TempFolder scratch{"zip-bench-"};
    std::string folder = scratch.Path() + "/package";
    std::string archive = scratch.Path() + "/package.ofd";
    long long bytes = WriteBenchPackage(folder);
    int compressed = zlibHelper::ZipCompress(folder.c_str(), archive.c_str());
};

const BenchData& Data()
{
    // The function-local static writes and compresses the package once, on the first call. main
    // makes that call before running any benchmark, so the setup is never timed.
    static const BenchData data;
    return data;
}

void BM_ZipExtract(benchmark::State& state)
{
    const BenchData& data = Data();
    for (auto _ : state) {
        // Each iteration extracts into a new folder under scratch, so no run finds files left by
        // the one before.
        ofdZlib::TempFolder out("extract-", data.scratch.Path());
        if (zlibHelper::ZipExtract(data.archive.c_str(), (out.Path() + "/pkg").c_str()) != 0)
            state.SkipWithError("extraction failed");
        // Deleting the extracted tree is kept out of the timing, so only ZipExtract is measured.
        state.PauseTiming();
        zlibHelper::DeleteFolder(out.Path());
        state.ResumeTiming();
    }
    // Both benchmarks report throughput against the uncompressed package size, so their bytes per
    // second can be compared directly.
    state.SetBytesProcessed(state.iterations() * data.bytes);
}

void BM_ZipCompress(benchmark::State& state)
{
    const BenchData& data = Data();
    // Every iteration compresses into this same path inside the scratch folder.
    const std::string target = data.scratch.Path() + "/out.ofd";
    for (auto _ : state) {
        if (zlibHelper::ZipCompress(data.folder.c_str(), target.c_str()) != 0)
            state.SkipWithError("compression failed");
    }
    state.SetBytesProcessed(state.iterations() * data.bytes);
}

// Wall-clock time is measured, and each benchmark keeps repeating until it has run for at least 2
// seconds.
BENCHMARK(BM_ZipExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ZipCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int WriteDataOnly(const std::string& dir)
{
    // Unlike BenchData, this writes straight into the given folder. On success it prints the byte
    // count on stdout; on failure it returns 1.
    const long long bytes = WriteBenchPackage(dir + "/package");
    if (bytes < 0 || zlibHelper::ZipCompress((dir + "/package").c_str(), (dir + "/package.ofd").c_str()) != 0) {
        std::cerr << "cannot write benchmark data into " << dir << "\n";
        return 1;
    }
    std::cout << bytes << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* flag = "--write-data=";
    // The flag is handled before benchmark::Initialize, so the benchmark library never sees it. It
    // counts only as the single argument, for example "--write-data=/tmp/x" gives "/tmp/x".
    if (argc == 2 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0)
        return WriteDataOnly(argv[1] + std::strlen(flag));
    benchmark::Initialize(&argc, argv);
    // Unrecognised arguments exit with 64, the same status the CLI uses for wrong usage.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 64;
    // This first call to Data() builds the package, and the process stops here if writing or
    // compressing it failed.
    if (Data().bytes < 0 || Data().compressed != 0) {
        std::cerr << "cannot prepare the benchmark package\n";
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
