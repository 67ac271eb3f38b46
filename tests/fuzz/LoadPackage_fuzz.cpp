// Extracts the input as a package and loads it, as opening a document does.
#include "OFDReader.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ofdZlib::TempFolder work("fuzz-load-");
    const std::string archive = work.Path() + "/input.ofd";
    const std::string folder = work.Path() + "/package";
    // The run ends early when the input cannot be written or unzipped, so only extracted packages
    // reach the reader.
    if (!ofdTest::WriteText(archive, std::string(reinterpret_cast<const char*>(data), size))
        || !ofdBase::OFDReader::UnZip(archive, folder))
        return 0;
    ofdBase::OFDReader reader(folder);
    // The package is parsed before the page queries, which then walk pages 0 to GetPageCount() -
    // 1.
    reader.PraseOFD();
    for (int i = 0; i < reader.GetPageCount(); ++i)
        reader.GetPageSize(static_cast<unsigned>(i));
    reader.GetMaxSignID();
    reader.GetDroppedObjectCount();
    return 0;
}
