// make-document OUT.ofd PAGES [--large | --padding MB]: an A4 document of PAGES pages, each
// with a bar near its top as long as its page number (up to nine) and a row of squares below
// it spelling the page number in binary, so that every page can be told from the others on
// screen. With --large the first page is a 4500 × 4500 mm drawing: a black square of 50 mm at
// its top left corner. With --padding the package also holds MB megabytes of bytes that do
// not compress, so that reading, hashing and writing it take a while.
#include "PackageBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMaxPages = 100000;

std::string Filled(const std::string& box, const std::string& colour, const std::string& path)
{
    return R"(<ofd:PathObject ID="1" Boundary=")" + box + R"(" Fill="true" Stroke="false"><ofd:FillColor Value=")"
           + colour + R"("/><ofd:AbbreviatedData>)" + path + "</ofd:AbbreviatedData></ofd:PathObject>";
}

std::string PageObjects(int page)
{
    const std::string length = std::to_string(20 * ((page - 1) % 9 + 1));
    std::string objects =
        Filled("20 20 " + length + " 10", "30 60 160", "M 0 0 L " + length + " 0 L " + length + " 10 L 0 10 C");
    for (int bit = 0; (page >> bit) > 0; ++bit)
        if ((page >> bit) & 1)
            objects += Filled(std::to_string(20 + 6 * bit) + " 34 4 4", "160 30 30", "M 0 0 L 4 0 L 4 4 L 0 4 C");
    return objects;
}

const char kLargePage[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ofd:Page xmlns:ofd="http://www.ofdspec.org/2016"><ofd:Area><ofd:PhysicalBox>0 0 4500 4500</ofd:PhysicalBox></ofd:Area>)"
    R"(<ofd:Content><ofd:Layer ID="900"><ofd:PathObject ID="2" Boundary="0 0 50 50" Fill="true" Stroke="false">)"
    R"(<ofd:FillColor Value="0 0 0"/><ofd:AbbreviatedData>M 0 0 L 50 0 L 50 50 L 0 50 C</ofd:AbbreviatedData>)"
    R"(</ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>)";

}  // namespace

int main(int argc, char** argv)
{
    const int pages = argc >= 3 ? std::atoi(argv[2]) : 0;
    const bool large = argc == 4 && std::strcmp(argv[3], "--large") == 0;
    const bool padded = argc == 5 && std::strcmp(argv[3], "--padding") == 0;
    const int paddingMb = padded ? std::atoi(argv[4]) : 0;
    if (pages < 1 || pages > kMaxPages || (argc == 4 && !large) || (argc == 5 && (paddingMb < 1 || paddingMb > 1024))
        || argc > 5) {
        std::fprintf(stderr, "usage: make-document OUT.ofd PAGES [--large | --padding MB] (PAGES from 1 to %d)\n",
                     kMaxPages);
        return 64;
    }
    std::vector<std::string> objects;
    for (int page = 1; page <= pages; ++page)
        objects.push_back(PageObjects(page));
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(objects);
    if (large)
        builder.Remove("Doc_0/Pages/Page_0/Content.xml").Add("Doc_0/Pages/Page_0/Content.xml", kLargePage);
    if (padded) {
        std::string bytes(static_cast<size_t>(paddingMb) << 20, '\0');
        std::mt19937 random(7);
        for (char& c : bytes)
            c = static_cast<char>(random());
        builder.Add("Doc_0/Res/padding.bin", bytes);
    }
    return builder.WriteZip(argv[1]) ? 0 : 1;
}
