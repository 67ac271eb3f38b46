// Loading a generated 500-page document: every page with 200 text codes, 50 paths,
// 2 images and a template. Reports pages loaded per second and the peak resident memory.

#include "OFDReader.h"
#include "PackageBuilder.h"
#include "TempFolder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kPages = 500;

std::string PageObjects()
{
    std::string objects;
    for (int i = 0; i < 200; ++i) {
        objects += "<ofd:TextObject ID=\"" + std::to_string(i + 10) + "\" Boundary=\"20 " + std::to_string(i) +
                   " 170 6\" Font=\"3\" Size=\"4.2\"><ofd:FillColor Value=\"0 0 0\"/><ofd:TextCode X=\"0\" Y=\"4\" "
                   "DeltaX=\"g 9 4.2\">合同条款第" + std::to_string(i) + "条内容</ofd:TextCode></ofd:TextObject>";
    }
    for (int i = 0; i < 50; ++i) {
        objects += "<ofd:PathObject ID=\"" + std::to_string(i + 300) + "\" Boundary=\"10 " + std::to_string(i * 5) +
                   " 190 1\" LineWidth=\"0.3\" Stroke=\"true\"><ofd:StrokeColor Value=\"0 0 0\"/>"
                   "<ofd:AbbreviatedData>M 0 0.5 L 190 0.5</ofd:AbbreviatedData></ofd:PathObject>";
    }
    for (int i = 0; i < 2; ++i) {
        objects += "<ofd:ImageObject ID=\"" + std::to_string(i + 400) +
                   "\" Boundary=\"20 200 40 40\" CTM=\"40 0 0 40 0 0\" ResourceID=\"5\"/>";
    }
    return objects;
}

struct LoadData {
    ofdZlib::TempFolder folder{"load-bench-"};
    LoadData()
    {
        const std::string commonData =
            "<ofd:TemplatePage ID=\"2\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
        ofdTest::PackageBuilder package;
        package.Add("OFD.xml", ofdTest::OfdXml())
            .Add("Doc_0/Document.xml", ofdTest::DocumentXml(kPages, commonData))
            .Add("Doc_0/Tpls/Tpl_0/Content.xml", ofdTest::PageContentXml(PageObjects().substr(0, 2000)));
        const std::string page = ofdTest::PageContentXml(PageObjects(), 2);
        for (int i = 0; i < kPages; ++i)
            package.Add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", page);
        package.WriteFolder(folder.Path());
    }
};

void BM_LoadDocument(benchmark::State& state)
{
    static const LoadData data;
    for (auto _ : state) {
        ofdBase::OFDReader reader(data.folder.Path());
        reader.PraseOFD();
        if (reader.GetPageCount() != kPages)
            state.SkipWithError("pages missing");
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
