#pragma once

#include "Certificate.h"

#include <optional>
#include <string>
#include <vector>

// What `sealinfo` tells about a seal file or a signed-value file, in either layout.
struct SealReport {
    std::string layout;  // "GBStamp" or "GMStamp"
    std::string kind;    // "seal" or "signedValue"
    std::string name;
    std::string esID;
    std::string pictureType;
    int width = 0;  // millimetres
    int height = 0;
    long long validStart = 0;  // seconds since the epoch
    long long validEnd = 0;
    // The signer's certificate of a signed value, the issuer's of a seal.
    ofdAlg::Certificate certificate;
};

std::optional<SealReport> ReadSealFile(const std::string& path);
std::optional<SealReport> ReadSealBytes(const std::vector<unsigned char>& bytes);
// "YYYY-MM-DD hh:mm:ss" in UTC.
std::string FormatTime(long long secondsSinceEpoch);
// A certificate time (UTCTime or GeneralizedTime) in the same form; empty when unset.
std::string FormatCertificateTime(const ofdAlg::Asn1Data& time);
