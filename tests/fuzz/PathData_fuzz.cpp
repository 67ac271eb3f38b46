// Builds a path from the input read as abbreviated path data.
#include "PathData.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ofdRender::ParseAbbreviatedData(std::string(reinterpret_cast<const char*>(data), size)).boundingRect();
    return 0;
}
