/*
 * Computes the digest that an SM2 signature signs, and encodes raw r and s values as DER.
 * Sm2SignedDigest takes the uncompressed public point from the certificate and builds Z from these
 * parts in order: the ID bit length, the ID, the curve's a, b and generator coordinates, and the
 * public x and y. It hashes Z with SM3, then hashes Z followed by the data. Sm2SignatureDer loads
 * big-endian r and s into an ECDSA_SIG and serialises it. Any failure yields an empty vector.
 */
#include "Sm2Digest.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

namespace ofdSign {

namespace {

constexpr char kSignerId[] = "1234567812345678";
// Every coordinate and curve parameter is 32 bytes, so an uncompressed point is 65 bytes.
constexpr size_t kCoordinate = 32;
constexpr size_t kPoint = 1 + 2 * kCoordinate;  // 04 ‖ x ‖ y

// The deleter is the free function held as a compile-time constant, so the pointer needs no stored
// deleter.
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

// a ‖ b ‖ xG ‖ yG of the SM2 curve.
bool CurveBytes(KeyBytes& out)
{
    const Owned<EC_GROUP, EC_GROUP_free> group(EC_GROUP_new_by_curve_name(NID_sm2));
    const Owned<BIGNUM, BN_free> p(BN_new()), a(BN_new()), b(BN_new());
    unsigned char point[kPoint];
    // point2oct returns the bytes written, so anything other than 65 bytes is rejected.
    if (!group || !p || !a || !b || EC_GROUP_get_curve(group.get(), p.get(), a.get(), b.get(), nullptr) != 1
        || EC_POINT_point2oct(group.get(), EC_GROUP_get0_generator(group.get()), POINT_CONVERSION_UNCOMPRESSED,
                              point, sizeof point, nullptr) != kPoint)
        return false;
    // Appends after whatever the caller already put in out; on failure out may be left grown, and
    // Sm2SignedDigest then discards it.
    const size_t start = out.size();
    out.resize(start + 2 * kCoordinate);
    // Pads a and b with leading zeros to 32 bytes each; binpad returns -1 when a number needs more
    // bytes.
    if (BN_bn2binpad(a.get(), out.data() + start, kCoordinate) < 0
        || BN_bn2binpad(b.get(), out.data() + start + kCoordinate, kCoordinate) < 0)
        return false;
    // Skips the 0x04 prefix and appends the 64 bytes xG ‖ yG.
    out.insert(out.end(), point + 1, point + kPoint);
    return true;
}

// 04 ‖ x ‖ y of the certificate's SM2 key.
bool PublicPoint(const KeyBytes& certificateDer, unsigned char (&point)[kPoint])
{
    const unsigned char* p = certificateDer.data();
    const Owned<X509, X509_free> certificate(d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())));
    // The key is borrowed from the certificate and stays valid only while certificate lives.
    EVP_PKEY* key = certificate ? X509_get0_pubkey(certificate.get()) : nullptr;
    char group[32] = {};
    size_t length = 0;
    return key && EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) == 1
           && std::string(group) == "SM2"
           && EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length) == 1
           && length == kPoint && point[0] == 0x04;
}

KeyBytes Sm3(const KeyBytes& bytes)
{
    // Sized for the largest digest, then shrunk to the length written, which is 32 for SM3.
    KeyBytes digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sm3(), nullptr) != 1)
        return {};
    digest.resize(length);
    return digest;
}

}  // namespace

KeyBytes Sm2SignedDigest(const KeyBytes& certificateDer, const KeyBytes& data)
{
    unsigned char point[kPoint];
    if (!PublicPoint(certificateDer, point))
        return {};
    // ENTL is the ID length in bits, without the terminator: 16 characters give 128, written as
    // the bytes 0x00 0x80.
    const size_t idBits = 8 * (sizeof kSignerId - 1);
    KeyBytes z{static_cast<unsigned char>(idBits >> 8), static_cast<unsigned char>(idBits & 0xFF)};
    z.insert(z.end(), kSignerId, kSignerId + sizeof kSignerId - 1);
    if (!CurveBytes(z))
        return {};
    z.insert(z.end(), point + 1, point + kPoint);
    // Z hashes 210 bytes: 2 (ENTL) + 16 (ID) + 64 (a, b) + 64 (generator) + 64 (public point).
    KeyBytes message = Sm3(z);
    if (message.empty())
        return {};
    message.insert(message.end(), data.begin(), data.end());
    return Sm3(message);
}

KeyBytes Sm2SignatureDer(const unsigned char* r, size_t rLength, const unsigned char* s, size_t sLength)
{
    Owned<ECDSA_SIG, ECDSA_SIG_free> signature(ECDSA_SIG_new());
    BIGNUM* rNumber = BN_bin2bn(r, static_cast<int>(rLength), nullptr);
    BIGNUM* sNumber = BN_bin2bn(s, static_cast<int>(sLength), nullptr);
    // set0 takes ownership only when it succeeds, so this branch frees both numbers itself; a zero
    // r or s is refused.
    if (!signature || !rNumber || !sNumber || BN_is_zero(rNumber) || BN_is_zero(sNumber)
        || ECDSA_SIG_set0(signature.get(), rNumber, sNumber) != 1) {
        BN_free(rNumber);
        BN_free(sNumber);
        return {};
    }
    // The first call only measures; the second writes and advances out, and the lengths must
    // agree.
    const int length = i2d_ECDSA_SIG(signature.get(), nullptr);
    KeyBytes der(static_cast<size_t>(std::max(length, 0)));
    unsigned char* out = der.data();
    if (length <= 0 || i2d_ECDSA_SIG(signature.get(), &out) != length)
        return {};
    return der;
}

}  // namespace ofdSign
