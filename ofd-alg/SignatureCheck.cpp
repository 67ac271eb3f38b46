/*
 * Maps digest and signature-algorithm names or OIDs to digest codes and key kinds, computes
 * digests through OpenSSL EVP, and verifies signatures with the public key of a DER certificate.
 * Verifies parses the certificate and sends SM2 keys to AlgorithmMgr with the fixed signer ID, and
 * RSA and ECDSA keys to EVP_PKEY_verify. In message mode the data is digested, or for SM2 hashed
 * with Z, before checking; in digest mode the data is taken as the digest itself. The public
 * wrappers differ only in that mode flag.
 */
#include "SignatureCheck.h"

#include "AlgorithmMgr.h"
#include "CryptoLayer.h"
#include "Sm2SignatureValue.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace ofdAlg {

namespace {

// The signer ID used for Z. Its length excludes the terminating NUL, so it is 16.
const char kSignerId[] = "1234567812345678";
constexpr unsigned int kSignerIdLength = sizeof kSignerId - 1;

struct DigestName {
    unsigned long code;
    const char* name;
    const char* oid;
};

// A code may appear in several rows so that both alternate names and alternate OIDs match; a
// lookup returns the first matching row.
const DigestName kDigestNames[] = {
    {DIGEST_SM3, "SM3", "1.2.156.10197.1.401"},          {DIGEST_SM3, "SM3", "1.2.156.10197.1.401.1"},
    {DIGEST_SHA1, "SHA1", "1.3.14.3.2.26"},              {DIGEST_SHA1, "SHA", "1.3.14.3.2.26"},
    {DIGEST_SHA256, "SHA256", "2.16.840.1.101.3.4.2.1"}, {DIGEST_SHA384, "SHA384", "2.16.840.1.101.3.4.2.2"},
    {DIGEST_SHA512, "SHA512", "2.16.840.1.101.3.4.2.3"}, {DIGEST_SHA224, "SHA224", "2.16.840.1.101.3.4.2.4"},
    {DIGEST_MD5, "MD5", "1.2.840.113549.2.5"},
};

// Pairs of a signature-algorithm OID and the digest it signs with, in the SM2, RSA and ECDSA
// families.
const std::pair<const char*, unsigned long> kSignatureAlgorithms[] = {
    {"1.2.156.10197.1.501", DIGEST_SM3},      {"1.2.156.10197.1.301.1", DIGEST_SM3},
    {"1.2.840.113549.1.1.4", DIGEST_MD5},     {"1.2.840.113549.1.1.5", DIGEST_SHA1},
    {"1.2.840.113549.1.1.11", DIGEST_SHA256}, {"1.2.840.113549.1.1.12", DIGEST_SHA384},
    {"1.2.840.113549.1.1.13", DIGEST_SHA512}, {"1.2.840.113549.1.1.14", DIGEST_SHA224},
    {"1.2.840.10045.4.1", DIGEST_SHA1},       {"1.2.840.10045.4.3.1", DIGEST_SHA224},
    {"1.2.840.10045.4.3.2", DIGEST_SHA256},   {"1.2.840.10045.4.3.3", DIGEST_SHA384},
    {"1.2.840.10045.4.3.4", DIGEST_SHA512},
};

// Any code outside the switch, 0 included, falls back to SHA-256. DIGEST_SHA and DIGEST_SHA1 both
// give SHA-1.
const EVP_MD* MessageDigest(unsigned long code)
{
    switch (code) {
    case DIGEST_MD5:
        return EVP_md5();
    case DIGEST_SHA:
    case DIGEST_SHA1:
        return EVP_sha1();
    case DIGEST_SHA224:
        return EVP_sha224();
    case DIGEST_SHA384:
        return EVP_sha384();
    case DIGEST_SHA512:
        return EVP_sha512();
    case DIGEST_SM3:
        return EVP_sm3();
    default:
        return EVP_sha256();
    }
}

// `key` comes from X509_get0_pubkey and belongs to `cert`, so it is usable only while this struct
// is alive.
struct CertificateKey {
    std::unique_ptr<X509, decltype(&X509_free)> cert{nullptr, X509_free};
    EVP_PKEY* key = nullptr;  // owned by the certificate
};

CertificateKey KeyOf(const Bytes& certificate)
{
    CertificateKey out;
    const unsigned char* p = certificate.data();
    out.cert.reset(d2i_X509(nullptr, &p, static_cast<long>(certificate.size())));
    out.key = out.cert ? X509_get0_pubkey(out.cert.get()) : nullptr;
    return out;
}

// A key is SM2 when OpenSSL types it as SM2, or when it is an EC key whose group name equals "SM2"
// in any letter case.
bool IsSm2(EVP_PKEY* key)
{
    if (EVP_PKEY_is_a(key, "SM2"))
        return true;
    char group[64] = {};
    size_t length = 0;
    return EVP_PKEY_is_a(key, "EC")
        && EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) == 1
        && strcasecmp(group, "SM2") == 0;
}

// For EC keys the encoded public key is the point. The result is empty when the parameter is
// missing or longer than 256 bytes.
Bytes PointOf(EVP_PKEY* key)
{
    unsigned char point[256];
    size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point, &length) != 1)
        return {};
    return Bytes(point, point + length);
}

// With `message` false, `data` is passed as the digest, without a signer ID. With `message` true,
// the check first tries SM3 over Z ‖ data using the signer ID, then the data without an ID, and
// accepts either. AlgorithmMgr returns 0 on success.
bool Sm2Verifies(const Bytes& point, const Bytes& data, const Bytes& signature, bool message)
{
    SM2SignResult rs;
    // An empty point or empty data fails here, as does a signature value that reads in no known
    // form.
    if (point.empty() || data.empty() || !ReadSm2SignatureValue(signature.data(), signature.size(), rs))
        return false;
    const AlgorithmMgr algorithms;
    const int keyLength = static_cast<int>(point.size());
    const int dataLength = static_cast<int>(data.size());
    if (!message)
        return algorithms.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data.data(), dataLength, point.data(), keyLength,
                                             rs, 0) == 0;
    const auto* id = reinterpret_cast<const unsigned char*>(kSignerId);
    return algorithms.SM2_VerifySignData(DIGEST_SM3, id, kSignerIdLength, data.data(), dataLength, point.data(),
                                         keyLength, rs, 1) == 0
        || algorithms.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data.data(), dataLength, point.data(), keyLength, rs,
                                         1) == 0;
}

// RSA (PKCS#1 v1.5) and ECDSA keys; `message` false: `data` is the digest.
bool OtherKeyVerifies(EVP_PKEY* key, const Bytes& data, const Bytes& signature, unsigned long code, bool message)
{
    if (data.empty() || signature.empty())
        return false;
    // Code 0 means SHA-256, both for digesting the message and for the digest named in the RSA
    // DigestInfo.
    const unsigned long digestCode = code ? code : DIGEST_SHA256;
    const Bytes digest = message ? DigestOf(digestCode, data) : data;
    const std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key, nullptr),
                                                                             EVP_PKEY_CTX_free);
    // ECDSA keys need no further context settings: EVP_PKEY_verify checks the DER signature over
    // the digest.
    if (!context || EVP_PKEY_verify_init(context.get()) != 1)
        return false;
    // RSA wraps the digest in a DigestInfo naming it: every digest of the signature algorithm.
    if (EVP_PKEY_is_a(key, "RSA")
        && (EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1
            || EVP_PKEY_CTX_set_signature_md(context.get(), MessageDigest(digestCode)) != 1))
        return false;
    return EVP_PKEY_verify(context.get(), signature.data(), signature.size(), digest.data(), digest.size()) == 1;
}

bool Verifies(const Bytes& certificate, const Bytes& data, const Bytes& signature, unsigned long code, bool message)
{
    const CertificateKey key = KeyOf(certificate);
    if (!key.key)
        return false;
    // SM2 is tested first because an SM2 key may also report itself as EC.
    return IsSm2(key.key) ? Sm2Verifies(PointOf(key.key), data, signature, message)
                          : OtherKeyVerifies(key.key, data, signature, code, message);
}

}  // namespace

std::string Trimmed(const std::string& text)
{
    // Strips space, tab, CR and LF from both ends. "  SM3\n" gives "SM3"; an empty or all-blank
    // text gives "".
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

unsigned long DigestCodeOf(const std::string& nameOrOid)
{
    // Hyphens are removed only for the name comparison, so "sha-256" becomes "sha256" and matches
    // SHA256 in any letter case. OIDs are compared trimmed but otherwise exactly.
    std::string name = Trimmed(nameOrOid);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    for (const DigestName& digest : kDigestNames) {
        if (strcasecmp(name.c_str(), digest.name) == 0 || Trimmed(nameOrOid) == digest.oid)
            return digest.code;
    }
    return 0;
}

unsigned long DigestOfSignatureAlgorithm(const std::string& oid)
{
    // Exact match of the trimmed OID; any other text, a name included, gives 0.
    for (const auto& [algorithm, code] : kSignatureAlgorithms) {
        if (Trimmed(oid) == algorithm)
            return code;
    }
    return 0;
}

Bytes DigestOf(unsigned long code, const Bytes& data)
{
    // Code 0 returns empty without digesting. A nonzero unknown code is digested with SHA-256
    // through MessageDigest, and a failing digest returns empty.
    if (code == 0)
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, MessageDigest(code), nullptr) != 1)
        return {};
    return Bytes(digest, digest + length);
}

KeyType KeyTypeOf(const Bytes& certificate)
{
    const CertificateKey key = KeyOf(certificate);
    if (!key.key)
        return KeyType::None;
    // SM2 is tested before RSA and EC because an SM2 key may be typed as EC.
    if (IsSm2(key.key))
        return KeyType::Sm2;
    if (EVP_PKEY_is_a(key.key, "RSA"))
        return KeyType::Rsa;
    return EVP_PKEY_is_a(key.key, "EC") ? KeyType::Ecdsa : KeyType::None;
}

KeyType KeyTypeOfSignatureMethod(const std::string& nameOrOid)
{
    std::string name = Trimmed(nameOrOid);
    // OIDs are tested first. A family prefix counts only with at least one more character after
    // it, so "1.2.840.113549.1.1.11" gives Rsa while the bare prefix does not.
    if (name == "1.2.156.10197.1.501" || name == "1.2.156.10197.1.301.1")
        return KeyType::Sm2;
    if (name.compare(0, 19, "1.2.840.113549.1.1.") == 0 && name.size() > 19)
        return KeyType::Rsa;
    if (name.compare(0, 16, "1.2.840.10045.4.") == 0 && name.size() > 16)
        return KeyType::Ecdsa;
    // Names are matched in upper case and must contain "WITH". "SHA256withRSA" becomes
    // "SHA256WITHRSA" and gives Rsa. SM2 is tested before RSA, and ECDSA last.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (name.find("WITH") == std::string::npos)
        return KeyType::None;
    if (name.find("SM2") != std::string::npos)
        return KeyType::Sm2;
    if (name.find("RSA") != std::string::npos)
        return KeyType::Rsa;
    return name.find("ECDSA") != std::string::npos ? KeyType::Ecdsa : KeyType::None;
}

Bytes Sm2PublicPoint(const Bytes& certificate)
{
    const CertificateKey key = KeyOf(certificate);
    // Empty for an unreadable DER or a key that is not SM2.
    return key.key && IsSm2(key.key) ? PointOf(key.key) : Bytes();
}

Bytes Sm2SignerDigest(const Bytes& sm2Point)
{
    unsigned char z[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Z is computed by CryptoLayer from the point and the signer ID; any result other than
    // CRYPTO_OK gives empty.
    if (SM2_SignerIdDigest(sm2Point.data(), static_cast<unsigned>(sm2Point.size()),
                           reinterpret_cast<const unsigned char*>(kSignerId), kSignerIdLength, z, &length)
        != CRYPTO_OK)
        return {};
    return Bytes(z, z + length);
}

bool SignatureVerifies(const Bytes& certificate, const Bytes& message, const Bytes& signature,
                       unsigned long digestCode)
{
    return Verifies(certificate, message, signature, digestCode, true);
}

bool DigestSignatureVerifies(const Bytes& certificate, const Bytes& digest, const Bytes& signature,
                             unsigned long digestCode)
{
    return Verifies(certificate, digest, signature, digestCode, false);
}

}  // namespace ofdAlg
