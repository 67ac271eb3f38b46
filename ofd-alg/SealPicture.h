#pragma once

#include "SealStructs.h"

#include <string>

namespace ofdAlg {

// The seal picture of a signature, for drawing: from its signed value, else from its Seal
// file, so that a seal whose signed value cannot be read still shows where it was stamped.
class SealPicture {
public:
    enum class Source { None, SignedValue, SealFile };

    // Either path may be empty. `stamp` is filled only when a picture was found.
    static Source Read(const std::string& signedValuePath, const std::string& sealPath, OFDStamp& stamp);
};

}  // namespace ofdAlg
