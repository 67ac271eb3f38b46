#pragma once

#include "Certificate.h"

#include <openssl/types.h>

#include <string>

namespace ofdAlg {

// Turns DER certificates into Certificate values and reads whole files.
class TransformEntityMgr {
public:
    // On failure prints "错误原因-->" and the library's error, leaves `out` as it was and
    // returns false.
    static bool transformCertDataWithBin(Certificate& out, std::string der);
    // Fills `out` from a decoded certificate; false, with `out` as it was, when it is null
    // or cannot be re-encoded.
    static bool transformCertDataWithStruct(Certificate& out, X509* cert);
    // A new[] buffer of length + 1 bytes, the last one 0, owned by the caller. False, with
    // nothing allocated and both outputs untouched, for a missing or unreadable file, a
    // folder, or a file over 256 MB.
    static bool readFileData(std::string path, unsigned char*& buffer, unsigned long& length);
};

}  // namespace ofdAlg

extern "C" {
// DER of `cert` in a malloc buffer owned by the caller; 0 and null when it cannot be encoded.
int x5092bin(X509* cert, unsigned char** out);
// *out is the decoded certificate, or null.
void bin2X509(X509** out, const unsigned char** in, long length);
}
