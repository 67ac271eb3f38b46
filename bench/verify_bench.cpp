// Verifying a document whose signature list names one signature many times (1, 4,000 and
// 20,000 entries): each signature is verified once and the package looked at once, so the
// time grows with the list's length only as reading it does.

#include "CertificateMaker.h"
#include "DocumentVerification.h"
#include "OFDReader.h"
#include "PackageBuilder.h"
#include "SealMaker.h"
#include "SignedPackage.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

namespace {

// A signed two-page package in `folder` whose list names its signature `entries` times.
void WriteListedTimes(const std::string& folder, int entries)
{
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    ofdSign::SealSpec sealSpec;
    sealSpec.picture = "\x89PNG";
    sealSpec.certList = {cert};
    const std::string seal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    ofdTest::PackageBuilder package;
    package.AddStandardDocument({"", ""});
    ofdTest::SignatureRecipe recipe;
    recipe.seal = seal;
    ofdTest::AddSignature(package, recipe, [&](const std::string& xml) {
        return ofdSign::MakeGbSignedValue(seal, ofdTest::Sm3Of(xml), cert, key.get());
    });
    std::string list = "<ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:MaxSignId>1</ofd:MaxSignId>";
    for (int i = 1; i <= entries; ++i)
        list += "<ofd:Signature ID=\"" + std::to_string(i) + "\" Type=\"Seal\" BaseLoc=\"/Doc_0/Signs/Sign_0/Signature.xml\"/>";
    package.Remove("Doc_0/Signs/Signatures.xml").Add("Doc_0/Signs/Signatures.xml", list + "</ofd:Signatures>");
    package.WriteFolder(folder);
}

void BM_VerifyListedTimes(benchmark::State& state)
{
    const ofdZlib::TempFolder scratch;
    const std::string folder = scratch.Path() + "/pkg";
    WriteListedTimes(folder, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ofdBase::OFDReader reader(folder);
        reader.PraseOFD();
        const ofdSession::DocumentVerification verification = ofdSession::VerifyDocument(reader, {});
        if (verification.signatures.size() != 1) {
            state.SkipWithError("not one signature");
            return;
        }
        benchmark::DoNotOptimize(verification);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VerifyListedTimes)->Arg(1)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
