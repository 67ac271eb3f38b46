/*
 * Implements the C-linkage digest and signature-verification functions on OpenSSL EVP, EC, BIGNUM
 * and decoder calls. Every algorithm code passes through SelectDigest, which falls back to SM3.
 * The Digest wrapper carries a failure forward, so a chain of calls needs one check at the end.
 * SM2 verification decodes the point into Sm2PublicKey and builds a DER signature from r and s. It
 * then forms e, either as given or as H(Z ‖ data), reduces e modulo the curve order and hands it
 * to the EVP verifier. RSA verification builds the DigestInfo itself and checks it under PKCS#1
 * v1.5 padding; the PEM entry point only reads the key first.
 */
#include "CryptoLayer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/ec.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Deleter that hands the object to the OpenSSL free function given as a template argument, so each
// Owned alias releases with its matching call; unique_ptr calls it only for non-null pointers.
template <typename T, void (*Free)(T*)>
struct Releaser {
    void operator()(T* object) const { Free(object); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Releaser<T, Free>>;

using BigNum = Owned<BIGNUM, BN_free>;
using BigNumContext = Owned<BN_CTX, BN_CTX_free>;
using Decoder = Owned<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free>;
using DigestContext = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;
using DigestInfo = Owned<X509_SIG, X509_SIG_free>;
using EcGroup = Owned<EC_GROUP, EC_GROUP_free>;
using EcPoint = Owned<EC_POINT, EC_POINT_free>;
using EcSignature = Owned<ECDSA_SIG, ECDSA_SIG_free>;
using PKey = Owned<EVP_PKEY, EVP_PKEY_free>;
using PKeyContext = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

// Closes the file when the owning unique_ptr goes; it is not called for a null FILE, so a failed
// fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Read buffer size for file digests; it changes only how many fread calls a file takes, not the
// result.
constexpr size_t kChunkSize = 64 * 1024;
// Bytes of one coordinate or scalar of the 256-bit SM2 curve; an uncompressed point is 1 + 2 × 32
// = 65 octets.
constexpr int kSm2FieldSize = 32;

// OpenSSL counts bytes in int; no valid integer or digest comes near the limit.
int IntLength(size_t length)
{
    // Lengths above INT_MAX are clamped instead of wrapping to a negative int.
    return static_cast<int>(std::min<size_t>(length, INT_MAX));
}

// DER of any object with an i2d-style encoder: a null output pointer makes the encoder allocate
// the buffer, which is copied out and freed; a failed encode yields an empty vector, which callers
// treat as failure.
template <typename T, int (*Encode)(const T*, unsigned char**)>
Bytes ToDer(const T* object)
{
    unsigned char* der = nullptr;
    const int length = Encode(object, &der);
    Bytes out;
    if (length > 0)
        out.assign(der, der + length);
    OPENSSL_free(der);
    return out;
}

// Hash allows every table row; Sm2 and Rsa allow only the rows marked for them.
enum class DigestUse { Hash, Sm2, Rsa };

// One row of the code-to-digest table: the code, the OpenSSL digest getter, and whether SM2 and
// RSA verification may use it.
struct DigestChoice {
    unsigned long code;
    const EVP_MD* (*md)();
    bool forSm2;
    bool forRsa;
};

// A code that is missing here, or not marked for the use, selects SM3.
const DigestChoice kDigestChoices[] = {
    {DIGEST_MD5, EVP_md5, true, true},          {DIGEST_SHA, EVP_sha1, true, true},
    {DIGEST_SHA1, EVP_sha1, true, true},        {DIGEST_SHA256, EVP_sha256, true, true},
    {DIGEST_SHA384, EVP_sha384, false, false},  {DIGEST_SHA512, EVP_sha512, true, false},
    {DIGEST_SHA224, EVP_sha224, false, false},
};

// Linear search over the table. For example, DIGEST_SHA512 (674) gives SHA-512 for Hash and Sm2
// but SM3 for Rsa, and DIGEST_SM3 (1148), having no row, reaches the SM3 fallback.
const EVP_MD* SelectDigest(unsigned long code, DigestUse use)
{
    for (const DigestChoice& choice : kDigestChoices) {
        const bool allowed = use == DigestUse::Hash || (use == DigestUse::Sm2 ? choice.forSm2 : choice.forRsa);
        if (choice.code == code && allowed)
            return choice.md();
    }
    return EVP_sm3();
}

// One digest computation; once a step fails, every later step fails too.
class Digest {
public:
    // m_context is declared before m_ok, so it is constructed first and can be tested here;
    // swapping the two fields would read an unconstructed pointer. A failed allocation or init
    // leaves m_ok false.
    explicit Digest(const EVP_MD* md) : m_ok(m_context && EVP_DigestInit_ex(m_context.get(), md, nullptr) == 1) {}

    bool Ok() const { return m_ok; }

    Digest& Add(const void* data, size_t length)
    {
        // Short-circuits after a failure, so the context is never updated once it is in a bad
        // state.
        m_ok = m_ok && EVP_DigestUpdate(m_context.get(), data, length) == 1;
        return *this;
    }

    bool Finish(unsigned char* out, unsigned int* outLength)
    {
        // Finalizes only when every earlier step succeeded; out must hold EVP_MAX_MD_SIZE bytes.
        m_ok = m_ok && EVP_DigestFinal_ex(m_context.get(), out, outLength) == 1;
        return m_ok;
    }

    bool Finish(Bytes& out)
    {
        // Stack buffer sized for the largest digest, copied into the vector at the digest's actual
        // length.
        unsigned char value[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!Finish(value, &length))
            return false;
        out.assign(value, value + length);
        return true;
    }

private:
    DigestContext m_context{EVP_MD_CTX_new()};
    bool m_ok;
};

// Digests the prefix, then the file's contents; the loop stops at end of file, on a read error or
// on a digest failure. A read error is reported only while the digest is still good; a digest
// failure comes back as CRYPTO_ERR_DIGEST through Finish.
unsigned int DigestFile(std::FILE* file, const EVP_MD* md, const unsigned char* prefix, unsigned int prefixLength,
                        unsigned char* digest, unsigned int* digestLength)
{
    Digest hash(md);
    if (prefixLength > 0)
        hash.Add(prefix, prefixLength);
    std::vector<unsigned char> chunk(kChunkSize);
    size_t read = 0;
    while (hash.Ok() && (read = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        hash.Add(chunk.data(), read);
    if (hash.Ok() && std::ferror(file))
        return CRYPTO_ERR_READ_FILE;
    return hash.Finish(digest, digestLength) ? CRYPTO_OK : CRYPTO_ERR_DIGEST;
}

// Builds an EVP key from the 65 uncompressed octets. The params point into point's buffer and into
// the group string, so both must outlive the fromdata call; the non-const types are what the
// OSSL_PARAM constructors take. Returns null when any step fails.
PKey Sm2KeyFromPoint(Bytes& point)
{
    char group[] = "SM2";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()),
        OSSL_PARAM_construct_end(),
    };
    const PKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
    EVP_PKEY* key = nullptr;
    if (context && EVP_PKEY_fromdata_init(context.get()) == 1)
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params);
    return PKey(key);
}

// Left-pads the value with zeros to exactly 32 bytes, since Z needs fixed-width curve parameters;
// a value wider than 32 bytes fails.
bool AppendField(const BIGNUM* value, Bytes& out)
{
    unsigned char field[kSm2FieldSize];
    if (BN_bn2binpad(value, field, kSm2FieldSize) != kSm2FieldSize)
        return false;
    out.insert(out.end(), field, field + kSm2FieldSize);
    return true;
}

// A public key on sm2p256v1 together with what verification needs of its curve.
class Sm2PublicKey {
public:
    // False when the octets are not a point of the curve.
    bool Decode(const unsigned char* octets, size_t length)
    {
        // oct2point accepts any octet form the curve allows, compressed included. The point is
        // then re-encoded uncompressed, so m_point has the 65-octet layout IdentityDigest relies
        // on.
        const EcPoint point(m_group ? EC_POINT_new(m_group.get()) : nullptr);
        if (!point || EC_POINT_oct2point(m_group.get(), point.get(), octets, length, nullptr) != 1)
            return false;
        m_point = Uncompressed(point.get());
        if (m_point.size() != 1 + 2 * kSm2FieldSize)
            return false;
        m_key = Sm2KeyFromPoint(m_point);
        return m_key != nullptr;
    }

    EVP_PKEY* Key() const { return m_key.get(); }

    // Z = H(ENTL ‖ ID ‖ a ‖ b ‖ xG ‖ yG ‖ xA ‖ yA), ENTL being the ID length in bits in two bytes.
    bool IdentityDigest(const EVP_MD* md, const unsigned char* id, size_t idLength, Bytes& z) const
    {
        const BigNum a(BN_new());
        const BigNum b(BN_new());
        // ENTL holds the bit length in 16 bits, so an ID of 0x2000 bytes (65536 bits) or more is
        // refused.
        if (idLength >= 0x2000 || !a || !b || EC_GROUP_get_curve(m_group.get(), nullptr, a.get(), b.get(), nullptr) != 1)
            return false;
        // The bit length is split into two bytes, and idLength >> 5 equals (idLength × 8) >> 8.
        // For a 16-byte ID: 128 bits, giving bytes 0x00 0x80.
        Bytes input{static_cast<unsigned char>(idLength >> 5), static_cast<unsigned char>(idLength << 3 & 0xFF)};
        input.insert(input.end(), id, id + idLength);
        if (!AppendField(a.get(), input) || !AppendField(b.get(), input))
            return false;
        const Bytes generator = Uncompressed(EC_GROUP_get0_generator(m_group.get()));
        // The leading 0x04 of the generator and of the key point is skipped; only the coordinates
        // enter Z.
        input.insert(input.end(), generator.begin() + 1, generator.end());
        input.insert(input.end(), m_point.begin() + 1, m_point.end());
        return Digest(md).Add(input.data(), input.size()).Finish(z);
    }

    // The verifier takes e as a field-sized integer; reducing it modulo the group order
    // leaves the verification equation unchanged for digests of any length.
    bool Reduce(const Bytes& e, Bytes& reduced) const
    {
        // An empty e gives zero; an e longer than 32 bytes is folded into the range of the order
        // instead of being cut.
        const BigNum value(BN_bin2bn(e.data(), IntLength(e.size()), nullptr));
        const BigNum remainder(BN_new());
        const BigNumContext context(BN_CTX_new());
        // BN_bn2binpad zero-pads the remainder, so reduced is 32 bytes whenever this succeeds.
        reduced.resize(kSm2FieldSize);
        return value && remainder && context
            && BN_nnmod(remainder.get(), value.get(), EC_GROUP_get0_order(m_group.get()), context.get()) == 1
            && BN_bn2binpad(remainder.get(), reduced.data(), kSm2FieldSize) == kSm2FieldSize;
    }

private:
    // Returns the 65-octet encoding, or an empty vector when conversion fails (point2oct then
    // returns 0).
    Bytes Uncompressed(const EC_POINT* point) const
    {
        Bytes octets(1 + 2 * kSm2FieldSize);
        octets.resize(EC_POINT_point2oct(m_group.get(), point, POINT_CONVERSION_UNCOMPRESSED, octets.data(),
                                         octets.size(), nullptr));
        return octets;
    }

    // The curve, built once per key object; Decode, IdentityDigest and Reduce all read their curve
    // parameters from it.
    EcGroup m_group{EC_GROUP_new_by_curve_name(NID_sm2)};
    Bytes m_point;  // 0x04 ‖ X ‖ Y
    PKey m_key;
};

// e of message mode: H(Z ‖ data) with a user ID, H(data) without.
bool Sm2MessageDigest(const Sm2PublicKey& key, const EVP_MD* md, const unsigned char* userId,
                      unsigned int userIdLength, const unsigned char* data, unsigned int dataLength, Bytes& e)
{
    Bytes z;
    // Z is computed only for a non-empty ID; otherwise z stays empty and the digest covers data
    // alone. Z uses the same digest as the message.
    if (userId && userIdLength > 0 && !key.IdentityDigest(md, userId, userIdLength, z))
        return false;
    return Digest(md).Add(z.data(), z.size()).Add(data, dataLength).Finish(e);
}

// DER SEQUENCE { r, s }, the form the verifier takes.
Bytes EncodeSm2Signature(const unsigned char* r, unsigned int rLength, const unsigned char* s, unsigned int sLength)
{
    const EcSignature signature(ECDSA_SIG_new());
    BigNum rValue(BN_bin2bn(r, IntLength(rLength), nullptr));
    BigNum sValue(BN_bin2bn(s, IntLength(sLength), nullptr));
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds; the release calls after it
    // keep the BigNums from freeing what the signature now owns. On failure the empty result later
    // fails verification as a bad signature.
    if (!signature || !rValue || !sValue || ECDSA_SIG_set0(signature.get(), rValue.get(), sValue.get()) != 1)
        return {};
    rValue.release();
    sValue.release();
    return ToDer<ECDSA_SIG, i2d_ECDSA_SIG>(signature.get());
}

bool VerifySm2Digest(EVP_PKEY* key, const Bytes& signature, const Bytes& e)
{
    // The verifier checks a precomputed value, so e must already be the 32-byte reduced digest.
    const PKeyContext context(EVP_PKEY_CTX_new(key, nullptr));
    return context && EVP_PKEY_verify_init(context.get()) == 1
        && EVP_PKEY_verify(context.get(), signature.data(), signature.size(), e.data(), e.size()) == 1;
}

// DER DigestInfo { algorithm of md with NULL parameters, digest }: what a PKCS#1 v1.5
// signature block carries. Built here because the RSA verifier refuses SM3.
Bytes EncodeDigestInfo(const EVP_MD* md, const Bytes& digest)
{
    // info owns the algorithm and value that getm returns; X509_ALGOR_set0 gives the digest's
    // object to the algorithm, with NULL parameters. An empty result means encoding failed.
    const DigestInfo info(X509_SIG_new());
    if (!info)
        return {};
    X509_ALGOR* algorithm = nullptr;
    ASN1_OCTET_STRING* value = nullptr;
    X509_SIG_getm(info.get(), &algorithm, &value);
    if (X509_ALGOR_set0(algorithm, OBJ_nid2obj(EVP_MD_get_type(md)), V_ASN1_NULL, nullptr) != 1
        || ASN1_OCTET_STRING_set(value, digest.data(), IntLength(digest.size())) != 1)
        return {};
    return ToDer<X509_SIG, i2d_X509_SIG>(info.get());
}

PKey ReadRsaPublicKey(const char* pem, size_t length)
{
    EVP_PKEY* key = nullptr;
    // "type-specific" selects the PKCS#1 RSAPublicKey structure; key stays null unless decoding
    // succeeds, and the returned PKey then owns it.
    const Decoder decoder(OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", "type-specific", "RSA",
                                                        OSSL_KEYMGMT_SELECT_PUBLIC_KEY, nullptr, nullptr));
    auto next = reinterpret_cast<const unsigned char*>(pem);
    if (decoder)
        OSSL_DECODER_from_data(decoder.get(), &next, &length);
    return PKey(key);
}

}  // namespace

unsigned int hashDigest(unsigned long code, const unsigned char* data, unsigned int dataLength,
                        unsigned char* digest, unsigned int* digestLength)
{
    // Empty data is refused as a missing argument; digest must hold DIGEST_MAX_LENGTH bytes.
    if (!data || dataLength == 0 || !digest || !digestLength)
        return CRYPTO_ERR_MISSING_ARGUMENT;
    Digest hash(SelectDigest(code, DigestUse::Hash));
    return hash.Add(data, dataLength).Finish(digest, digestLength) ? CRYPTO_OK : CRYPTO_ERR_DIGEST;
}

unsigned int hashDigestWithFilePath(unsigned long code, const char* path, unsigned int pathLength,
                                    unsigned char* digest, unsigned int* digestLength)
{
    return hashDigestWithPrefixAndFilePath(code, nullptr, 0, path, pathLength, digest, digestLength);
}

unsigned int hashDigestWithPrefixAndFilePath(unsigned long code, const unsigned char* prefix, unsigned int prefixLength,
                                             const char* path, unsigned int pathLength, unsigned char* digest,
                                             unsigned int* digestLength)
{
    // A null prefix is allowed only with zero length.
    if (!path || pathLength == 0 || !digest || !digestLength || (prefixLength > 0 && !prefix))
        return CRYPTO_ERR_MISSING_ARGUMENT;
    const EVP_MD* md = SelectDigest(code, DigestUse::Hash);
    // The path need not end in a null byte, so it is copied into a string; the file closes when
    // this function returns.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(std::string(path, pathLength).c_str(), "rb"));
    if (!file)
        return CRYPTO_ERR_OPEN_FILE;
    return DigestFile(file.get(), md, prefix, prefixLength, digest, digestLength);
}

unsigned int SM2_VerifySign(unsigned long code, const unsigned char* userId, unsigned int userIdLength,
                            const unsigned char* data, unsigned int dataLength,
                            const unsigned char* publicKey, unsigned int publicKeyLength,
                            const unsigned char* r, unsigned int rLength,
                            const unsigned char* s, unsigned int sLength, int mode)
{
    // userId may be null; it is read only in message mode.
    if (!publicKey || publicKeyLength == 0 || !data || dataLength == 0 || !r || rLength == 0 || !s || sLength == 0)
        return CRYPTO_ERR_MISSING_ARGUMENT;
    Sm2PublicKey key;
    if (!key.Decode(publicKey, publicKeyLength))
        return CRYPTO_ERR_BAD_PUBLIC_KEY;
    const Bytes signature = EncodeSm2Signature(r, rLength, s, sLength);
    Bytes e;
    // In mode 0, data is e as it stands, and code and userId go unused. Otherwise a failed digest
    // is reported as a setup error.
    if (mode == 0)
        e.assign(data, data + dataLength);
    else if (!Sm2MessageDigest(key, SelectDigest(code, DigestUse::Sm2), userId, userIdLength, data, dataLength, e))
        return CRYPTO_ERR_KEY_SETUP;
    Bytes reduced;
    // A failed reduction counts as a bad signature, not as a setup error.
    const bool valid = key.Reduce(e, reduced) && VerifySm2Digest(key.Key(), signature, reduced);
    return valid ? CRYPTO_OK : CRYPTO_ERR_BAD_SIGNATURE;
}

unsigned int SM2_SignerIdDigest(const unsigned char* publicKey, unsigned int publicKeyLength,
                                const unsigned char* userId, unsigned int userIdLength,
                                unsigned char* z, unsigned int* zLength)
{
    // Z here always uses SM3, whatever digest a later verification picks, so it is 32 bytes long.
    if (!publicKey || publicKeyLength == 0 || !userId || userIdLength == 0 || !z || !zLength)
        return CRYPTO_ERR_MISSING_ARGUMENT;
    Sm2PublicKey key;
    if (!key.Decode(publicKey, publicKeyLength))
        return CRYPTO_ERR_BAD_PUBLIC_KEY;
    Bytes digest;
    if (!key.IdentityDigest(EVP_sm3(), userId, userIdLength, digest))
        return CRYPTO_ERR_KEY_SETUP;
    std::copy(digest.begin(), digest.end(), z);
    *zLength = static_cast<unsigned int>(digest.size());
    return CRYPTO_OK;
}

// key is borrowed and not freed here.
unsigned int GMSSL_RSA_VerifySign(unsigned long code, const unsigned char* data, unsigned int dataLength,
                                  const unsigned char* signature, unsigned int signatureLength,
                                  EVP_PKEY* key, int mode)
{
    if (!data || dataLength == 0 || !signature || signatureLength == 0 || !key)
        return CRYPTO_ERR_MISSING_ARGUMENT;
    // The digest choice matters in both modes, because it names the algorithm in the DigestInfo. A
    // code not marked for RSA, such as DIGEST_SHA512, gives the SM3 identifier.
    const EVP_MD* md = SelectDigest(code, DigestUse::Rsa);
    Bytes digest;
    if (mode == 0)
        digest.assign(data, data + dataLength);
    else if (!Digest(md).Add(data, dataLength).Finish(digest))
        return CRYPTO_ERR_KEY_SETUP;
    const Bytes info = EncodeDigestInfo(md, digest);
    const PKeyContext context(EVP_PKEY_CTX_new(key, nullptr));
    // PKCS#1 v1.5 padding is set explicitly. No signature digest is set on the context, so the
    // verifier compares the recovered block with info as given.
    if (info.empty() || !context || EVP_PKEY_verify_init(context.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1)
        return CRYPTO_ERR_KEY_SETUP;
    const bool valid = EVP_PKEY_verify(context.get(), signature, signatureLength, info.data(), info.size()) == 1;
    return valid ? CRYPTO_OK : CRYPTO_ERR_BAD_SIGNATURE;
}

unsigned int RSA_VerifySignWithPubKey(unsigned long code, const unsigned char* data, unsigned int dataLength,
                                      const char* pemKey, unsigned int pemKeyLength,
                                      const unsigned char* signature, unsigned int signatureLength, int mode)
{
    if (!data || dataLength == 0 || !pemKey || pemKeyLength == 0 || !signature || signatureLength == 0)
        return CRYPTO_ERR_MISSING_ARGUMENT;
    // The key is freed when this function returns.
    const PKey key = ReadRsaPublicKey(pemKey, pemKeyLength);
    if (!key)
        return CRYPTO_ERR_KEY_SETUP;
    return GMSSL_RSA_VerifySign(code, data, dataLength, signature, signatureLength, key.get(), mode);
}
