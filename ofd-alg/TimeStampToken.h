#pragma once

#include "CheckResult.h"
#include "SealStructs.h"

namespace ofdAlg {

// The token of an RFC 3161 time stamp, wherever a signed value carries it: as it stands, or
// in a BIT STRING, an OCTET STRING or a [0] of either form. Empty when no token is found.
Bytes TimeStampTokenIn(const Bytes& element);

// What a checked time stamp says.
struct TimeStampCheck {
    CheckResult result;
    long long time = 0;      // genTime, seconds since the epoch; 0 unless the token verifies
    Bytes tsaCertificate;    // the certificate that signed the token, when it carries one
};

// Checks a time-stamp token (a SignedData over a TSTInfo): the time-stamping authority's
// signature verifies with the certificate the token carries, over a messageDigest that is
// the digest of the TSTInfo, and the TSTInfo's message imprint is the digest of `signature`.
TimeStampCheck CheckTimeStamp(const Bytes& token, const Bytes& signature);

}  // namespace ofdAlg
