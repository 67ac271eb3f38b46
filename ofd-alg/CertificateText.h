#pragma once

#include "Certificate.h"

#include <string>

namespace ofdAlg {

// The texts people see of a certificate. Subject values are read as UTF-8 when every one
// of them is valid UTF-8, otherwise all as big-endian UTF-16 (BMPString).
std::string SubjectText(const Certificate& certificate);
std::string IssuerText(const Certificate& certificate);
// The subject's CN in the same reading; the last one when there are several.
std::string CommonName(const Certificate& certificate);
// The display name of an algorithm OID ("SM3WithSM2", "SM3", "sha-256", ...); the trimmed OID
// itself when it has none.
std::string AlgorithmName(const std::string& oid);
// "0A FF " style: two upper-case hex digits and a blank per byte.
std::string HexString(const std::string& bytes);

}  // namespace ofdAlg
