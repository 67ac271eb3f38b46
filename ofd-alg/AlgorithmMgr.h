#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ofdAlg {

// An SM2 signature value: r and s as unsigned big-endian integers.
struct SM2SignResult {
    int32_t rLength = 0;  // valid bytes in r
    int32_t sLength = 0;  // valid bytes in s
    unsigned char r[32] = {};
    unsigned char s[32] = {};
};

// Base64, digests and signature verification for the seal and signature code. Results
// are the codes of CryptoLayer.h (0 on success); algorithms are given by digest code.
class AlgorithmMgr {
public:
    // Base64 with "\r\n" after every 76 characters.
    std::string base64Encode(const unsigned char* data, int length) const;
    // Decodes `length` characters of `text`; adds one to `count` per decoded byte.
    std::string base64Decode(const char* text, int length, int& count) const;
    // The bytes of Base64 text as producers write it: blanks and line breaks anywhere.
    std::vector<unsigned char> base64DecodeBytes(const std::string& text) const;

    // Base64 (base64Encode) of the digest of a file or a buffer; `out` is untouched on failure.
    int hashAlgorithmWithFilePath(unsigned long code, const std::string& path, std::string& out) const;
    // The same over `prefix` followed by the file (SM3 with a signer's Z before it).
    int hashAlgorithmWithFilePath(unsigned long code, const std::string& path, std::string& out,
                                  const std::vector<unsigned char>& prefix) const;
    int hashAlgorithm(unsigned long code, const unsigned char* data, int length, std::string& out) const;

    // mode != 0: `data` is the message (digested with the user ID's prefix when one is
    // given); mode 0: `data` is the digest. `publicKey` is 0x04 ‖ X ‖ Y.
    int SM2_VerifySignData(unsigned long code, const unsigned char* userId, int userIdLength,
                           const unsigned char* data, int dataLength, const unsigned char* publicKey,
                           int publicKeyLength, const SM2SignResult& signature, int mode) const;
    int SM2_VerifySignData(unsigned long code, const unsigned char* userId, int userIdLength,
                           const unsigned char* data, int dataLength, const unsigned char* publicKey,
                           int publicKeyLength, const unsigned char* r, int rLength, const unsigned char* s,
                           int sLength, int mode) const;

    // PKCS#1 v1.5 with a PEM "RSA PUBLIC KEY"; mode 0: `data` is the digest.
    int RSA_VerifySignDataWithPubKey(unsigned long code, const unsigned char* data, int dataLength,
                                     const char* pemKey, int pemKeyLength, const unsigned char* signature,
                                     int signatureLength, int mode) const;

    // See DigestChecker::hashCheck.
    int hashCheck(const std::string& path, const std::string& algorithmName, const std::string& expected) const;
};

}  // namespace ofdAlg
