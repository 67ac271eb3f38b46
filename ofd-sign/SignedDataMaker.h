#pragma once

#include "CertificateMaker.h"

#include <string>
#include <vector>

namespace ofdSign {

// What a made SignedData holds besides its signer.
struct SignedDataSpec {
    bool gbTypes = true;  // GB/T 35275 content types (1.2.156.10197.6.1.4.2.x), else PKCS#7's
    std::string content;  // the encapsulated content
    bool detached = false;  // the content is left out
    std::string contentType;  // of the content; empty: data
    bool signedAttributes = true;
    std::string messageDigest;  // the messageDigest attribute's value
    std::string signingTime;    // UTCTime text of a signingTime attribute; empty: none
    std::string timeStampToken;  // an unsigned signature time-stamp attribute; empty: none
    bool carryCertificate = true;
    std::vector<std::string> otherCertificates;  // carried before the signer's
};

// A ContentInfo holding a SignedData with one signer: SM2 keys sign with SM3 and the signer
// ID "1234567812345678" (SM3WithSM2), RSA keys with SHA-256 (PKCS#1 v1.5); over the signed
// attributes as a SET when there are any, else over the content.
std::string MakeSignedData(const SignedDataSpec& recipe, const std::string& signerCertDer, EVP_PKEY* signerKey);

// An RFC 3161 time-stamp token at `genTime` (GeneralizedTime text) whose message imprint
// is the SM3 digest of `signature`, signed by the time-stamping authority's key.
std::string MakeTimeStampToken(const std::string& signature, const std::string& genTime,
                               const std::string& tsaCertDer, EVP_PKEY* tsaKey);

}  // namespace ofdSign
