#pragma once

#include <string>

namespace ofdTest {

// Checks a signed value the way another verifier does, with OpenSSL alone and none of this
// project's readers: its TBS_Sign carries the SM3 digest of `signatureXml`, and its signature,
// SM2 with SM3 and the signer ID "1234567812345678" over the DER of the TBS_Sign, verifies with
// the certificate it carries. GM layout: { TBS_Sign { .., dataHash, .., cert, .. }, signature };
// GB layout: { TBS_Sign { 4, .., dataHash, .. }, cert, algorithm, signature }.
// Empty when the value passes, else what is wrong.
std::string OpenSslObjection(const std::string& signedValue, const std::string& signatureXml);

}  // namespace ofdTest
