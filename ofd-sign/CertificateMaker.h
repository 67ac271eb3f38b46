#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ofdSign {

using PKey = std::shared_ptr<EVP_PKEY>;

PKey MakeSm2Key();
PKey MakeRsaKey(int bits = 2048);
// The private key as PKCS#8 PEM ("-----BEGIN PRIVATE KEY-----"), unencrypted; empty on failure.
std::string PrivateKeyPem(EVP_PKEY* key);
// The uncompressed public point 0x04 ‖ X ‖ Y of an SM2 key (65 bytes).
std::string Sm2PublicPoint(EVP_PKEY* key);

struct CertSpec {
    // Name entries in order, e.g. {"CN", "测试"}; "C", "O", "OU", "CN" and the like.
    std::vector<std::pair<std::string, std::string>> subject{{"CN", "Test Certificate"}};
    // Store name values as BMPString instead of UTF8String (attributes that allow only
    // PrintableString, such as C, otherwise keep it).
    bool bmpStrings = false;
    long serial = 1;
    long validFromDays = 0;  // not valid before now + this many days
    long validDays = 365;    // nor after now + this many
    bool version1 = false;  // v1 certificates carry no extensions
    // Subject key identifier octets of a v3 certificate; empty: the SHA-1 of the public key.
    std::string subjectKeyId;
    // A v3 certificate for a time-stamping authority: a critical timeStamping extended key usage.
    bool timeStamping = false;
};

// A DER X.509 certificate for `subjectKey`, signed by `issuerKey` under the name
// `issuer` (self-signed when `issuerKey` is null). SM2 keys sign with SM3
// (1.2.156.10197.1.501, signer ID "1234567812345678"), RSA keys with SHA-256.
// v3 certificates carry basic constraints and subject/authority key identifiers.
std::string MakeCertificate(const CertSpec& subject, EVP_PKEY* subjectKey, EVP_PKEY* issuerKey = nullptr,
                            const CertSpec* issuer = nullptr);

// SM2 signature (DER SEQUENCE of r and s) of `message` with SM3 and the signer ID
// "1234567812345678", as seals and signed values carry it.
std::string Sm2Sign(EVP_PKEY* key, const std::string& message);

}  // namespace ofdSign
