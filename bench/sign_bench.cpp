// Verifying a signed 50 MB package and stamping the generated 500-page document.
// `sign_bench --write-data=DIR` only writes the signed package folder into DIR/package
// for bench/compare_verify.sh.

#include "AlgorithmMgr.h"
#include "BenchDocument.h"
#include "BenchPackage.h"
#include "CertificateMaker.h"
#include "OFDStamper.h"
#include "SealMaker.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>

namespace {

// The members are built once, in declaration order: the SM2 key first, then the certificate made
// with it, then the seal made from both. Reordering them would read members that are not yet
// built.
struct Signer {
    ofdSign::PKey key = ofdSign::MakeSm2Key();
    std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    // The lambda is called at once, so the seal can be built from a filled-in SealSpec inside a
    // member initialiser.
    std::string seal = [this] {
        ofdSign::SealSpec sealSpec;
        sealSpec.picture = "\x89PNG";
        return ofdSign::MakeGmSeal(sealSpec, cert, key.get());
    }();

    // One stamp on the first page of the package extracted at `root`.
    bool Stamp(const std::string& root) const
    {
        // Parses the package, hands the seal and certificate to the stamper and places a stamp on
        // page 0. The stamper's base64 hash data is decoded and SM2-signed with the same key, and
        // the signature goes back through AddSignedValue. A failed placement returns false before
        // anything is signed.
        ofdBase::OFDReader reader(root);
        reader.PraseOFD();
        ofdBase::OFDStamper stamper(&reader);
        stamper.SetSealData(reinterpret_cast<const unsigned char*>(seal.data()), static_cast<int>(seal.size()));
        stamper.SetCertData(reinterpret_cast<const unsigned char*>(cert.data()), static_cast<int>(cert.size()));
        if (!stamper.AddStampAt(0, ofdBase::ST_Box(20, 20, 40, 40)))
            return false;
        const std::string text = stamper.GetHashData();
        int count = 0;
        // base64Decode reports the decoded length in count, and only that many bytes are signed.
        const std::string toSign = ofdAlg::AlgorithmMgr().base64Decode(text.data(), static_cast<int>(text.size()), count);
        const std::string signature = ofdSign::Sm2Sign(key.get(), toSign.substr(0, static_cast<size_t>(count)));
        return stamper.AddSignedValue(reinterpret_cast<const unsigned char*>(signature.data()),
                                      static_cast<int>(signature.size()));
    }
};

const Signer& TheSigner()
{
    // A function-local static, so keys and seal are made on first use and shared by both
    // benchmarks and the --write-data path.
    static const Signer signer;
    return signer;
}

// The members are built in order: the folder, the package root inside it, the written package,
// whose byte count is 0 or less on failure, and then the signing, which && runs only when bytes is
// positive.
struct SignedPackage {
    ofdZlib::TempFolder folder{"sign-bench-"};
    std::string root = folder.Path() + "/package";
    long long bytes = WriteBenchPackage(root);
    bool signedOk = bytes > 0 && TheSigner().Stamp(root);
};

void BM_VerifySignedPackage(benchmark::State& state)
{
    // A static, so the large package is written and signed once for all repetitions.
    static const SignedPackage package;
    if (!package.signedOk) {
        state.SkipWithError("could not sign the package");
        return;
    }
    // The document is loaded once, as in the viewer; verification digests every referenced file.
    ofdBase::OFDReader reader(package.root);
    reader.PraseOFD();
    for (auto _ : state) {
        if (!ofdBase::OFDStamper(&reader).VerifySignature(1))
            state.SkipWithError("signature invalid");
    }
    // Throughput is reported from the written package's size times the iterations.
    state.SetBytesProcessed(state.iterations() * package.bytes);
}

void BM_Stamp500Pages(benchmark::State& state)
{
    static const BenchDocument document;
    // Each iteration reads and stamps the same extracted folder of the static document.
    for (auto _ : state) {
        if (!TheSigner().Stamp(document.folder.Path()))
            state.SkipWithError("stamp failed");
    }
    state.counters["peak_MB"] = PeakMegabytes();
}

BENCHMARK(BM_VerifySignedPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Stamp500Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    const char* flag = "--write-data=";
    // Exactly one argument starting with --write-data= takes the data path instead of the
    // benchmarks: the rest of that argument is the target directory, and the exit code is 0 on
    // success, 1 on failure.
    if (argc == 2 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0) {
        const std::string root = std::string(argv[1] + std::strlen(flag)) + "/package";
        const bool ok = WriteBenchPackage(root) > 0 && TheSigner().Stamp(root);
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    // Unrecognised arguments end the program with 64 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 64;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
