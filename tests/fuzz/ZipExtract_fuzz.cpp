// Extracts the input as an archive and stops the run when anything lands outside the
// destination. The destination sits two watched folders deep: root/case/out.
#include "TempFolder.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string LastName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ofdZlib::TempFolder root("fuzz-zip-");
    const ofdZlib::TempFolder work("case-", root.Path());
    const ofdZlib::TempFolder out("out-", work.Path());
    const std::string archive = work.Path() + "/input.zip";
    if (!ofdTest::WriteText(archive, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    ofdZlib::zlibHelper::ZipExtract(archive.c_str(), out.Path().c_str());

    const std::string caseEntry = LastName(work.Path()) + "/";
    const std::string outEntry = caseEntry + LastName(out.Path()) + "/";
    for (const std::string& entry : ofdTest::TreeOf(root.Path())) {
        if (entry != caseEntry && entry != caseEntry + "input.zip" && entry.compare(0, outEntry.size(), outEntry) != 0) {
            std::fprintf(stderr, "written outside the destination: %s\n", entry.c_str());
            std::abort();
        }
    }
    return 0;
}
