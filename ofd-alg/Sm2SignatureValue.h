#pragma once

#include "AlgorithmMgr.h"

#include <cstddef>

namespace ofdAlg {

// The r and s of an SM2 signature value, read as producers write them: a DER SEQUENCE of
// two INTEGERs taken as unsigned magnitudes whatever their lengths (a missing 0x00 before a
// high bit, superfluous leading 0x00 octets, zero octets after the SEQUENCE), the same after
// one stray leading octet, or else raw r ‖ s (64 octets; of 65 to 69 the last 64; of 70 to
// 79 the first 64). False, with `out` cleared, when the value is shorter than any of these
// forms or r or s exceeds 32 octets.
bool ReadSm2SignatureValue(const unsigned char* value, size_t length, SM2SignResult& out);

}  // namespace ofdAlg
