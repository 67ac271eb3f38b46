#pragma once

#include <string>

namespace ofdAlg {

// Compares the digest of a file with an expected Base64 text, written as
// AlgorithmMgr::base64Encode writes it. Results are the codes of CryptoLayer.h;
// problems with the file are also reported on standard output.
class DigestChecker {
public:
    // Names, in any case: "1.2.156.10197.1.401" (SM3), "MD5", "SHA1" or "SHA", "SHA224",
    // "SHA256", "SHA384", "SHA512".
    static int hashCheck(const std::string& path, const std::string& algorithmName, const std::string& expected);

    static int sm3HashCheck(const std::string& path, const std::string& expected);
    static int md5HashCheck(const std::string& path, const std::string& expected);
    static int sha1HashCheck(const std::string& path, const std::string& expected);
    static int sha224HashCheck(const std::string& path, const std::string& expected);
    static int sha256HashCheck(const std::string& path, const std::string& expected);
    static int sha384HashCheck(const std::string& path, const std::string& expected);
    static int sha512HashCheck(const std::string& path, const std::string& expected);

private:
    static int CheckFile(unsigned long code, const std::string& path, const std::string& expected);
};

}  // namespace ofdAlg
