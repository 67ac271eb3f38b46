// Decodes the input as Base64 text with every decoder entry point.
#include "AlgorithmMgr.h"
#include "Base64Coder.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ofdPublic::Base64Coder;
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);

    // Four Base64 characters decode to at most three bytes, and 4 bytes of slack cover a final
    // partial group. For example, size 10 gives 2 × 3 + 4 = 10 bytes.
    std::vector<unsigned char> out(size / 4 * 3 + 4);
    Base64Coder::Decode(text, length, out.data());
    // This overload returns an array allocated with new[], which is released here so leak checking
    // stays quiet.
    delete[] Base64Coder::Decode(text, 0, length);
    std::ostringstream stream;
    Base64Coder::Decode(text, 0, length, stream);
    Base64Coder::Decode(std::string(text, size));

    int count = 0;
    ofdAlg::AlgorithmMgr().base64Decode(text, length, count);
    return 0;
}
