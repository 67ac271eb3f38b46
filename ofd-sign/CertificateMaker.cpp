#include "CertificateMaker.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace ofdSign {

namespace {

const char kSignerId[] = "1234567812345678";

struct Release {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_PUBKEY* p) const { X509_PUBKEY_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(ASN1_STRING* p) const { ASN1_STRING_free(p); }
    void operator()(BASIC_CONSTRAINTS* p) const { BASIC_CONSTRAINTS_free(p); }
    void operator()(AUTHORITY_KEYID* p) const { AUTHORITY_KEYID_free(p); }
    void operator()(EXTENDED_KEY_USAGE* p) const { EXTENDED_KEY_USAGE_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Release>;

PKey Wrap(EVP_PKEY* key)
{
    return PKey(key, EVP_PKEY_free);
}

// SM2 keys sign with SM3 over the signer ID, all others with SHA-256.
bool SignInit(EVP_MD_CTX* ctx, EVP_PKEY* key)
{
    if (!EVP_PKEY_is_a(key, "SM2"))
        return EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1;
    EVP_PKEY_CTX* keyCtx = nullptr;
    return EVP_DigestSignInit(ctx, &keyCtx, EVP_sm3(), nullptr, key) == 1
           && EVP_PKEY_CTX_set1_id(keyCtx, kSignerId, sizeof kSignerId - 1) == 1;
}

bool AddEntry(X509_NAME* name, const std::string& field, const std::string& value, bool bmp)
{
    const auto* text = reinterpret_cast<const unsigned char*>(value.data());
    const int length = static_cast<int>(value.size());
    if (!bmp)
        return X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8, text, length, -1, 0) == 1;
    ASN1_STRING* converted = nullptr;
    if (ASN1_mbstring_copy(&converted, text, length, MBSTRING_UTF8, B_ASN1_BMPSTRING) <= 0)
        return false;
    Owned<ASN1_STRING> utf16(converted);
    return X509_NAME_add_entry_by_txt(name, field.c_str(), V_ASN1_BMPSTRING, ASN1_STRING_get0_data(converted),
                                      ASN1_STRING_length(converted), -1, 0)
           == 1;
}

bool FillName(X509_NAME* name, const CertSpec& certSpec)
{
    for (const auto& [field, value] : certSpec.subject)
        if (!AddEntry(name, field, value, certSpec.bmpStrings))
            return false;
    return true;
}

std::string KeyId(const CertSpec& certSpec, EVP_PKEY* key)
{
    if (!certSpec.subjectKeyId.empty())
        return certSpec.subjectKeyId;
    X509_PUBKEY* encoded = nullptr;
    if (X509_PUBKEY_set(&encoded, key) != 1)
        return {};
    Owned<X509_PUBKEY> owner(encoded);
    const unsigned char* bits = nullptr;
    int length = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (X509_PUBKEY_get0_param(nullptr, &bits, &length, nullptr, encoded) != 1
        || EVP_Digest(bits, static_cast<size_t>(length), digest, &digestLength, EVP_sha1(), nullptr) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(digest), digestLength);
}

ASN1_OCTET_STRING* Octets(const std::string& bytes)
{
    ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
    if (octets && ASN1_OCTET_STRING_set(octets, reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()))
                      != 1) {
        ASN1_OCTET_STRING_free(octets);
        return nullptr;
    }
    return octets;
}

bool AddExtensions(X509* cert, const std::string& subjectId, const std::string& issuerId, bool ca)
{
    Owned<BASIC_CONSTRAINTS> constraints(BASIC_CONSTRAINTS_new());
    Owned<ASN1_OCTET_STRING> subject(Octets(subjectId));
    Owned<AUTHORITY_KEYID> authority(AUTHORITY_KEYID_new());
    if (!constraints || !subject || !authority || subjectId.empty() || issuerId.empty())
        return false;
    constraints->ca = ca ? 0xFF : 0;
    authority->keyid = Octets(issuerId);
    return authority->keyid
           && X509_add1_ext_i2d(cert, NID_basic_constraints, constraints.get(), 1, X509V3_ADD_DEFAULT) == 1
           && X509_add1_ext_i2d(cert, NID_subject_key_identifier, subject.get(), 0, X509V3_ADD_DEFAULT) == 1
           && X509_add1_ext_i2d(cert, NID_authority_key_identifier, authority.get(), 0, X509V3_ADD_DEFAULT) == 1;
}

bool AddTimeStampingUsage(X509* cert)
{
    Owned<EXTENDED_KEY_USAGE> usage(sk_ASN1_OBJECT_new_null());
    ASN1_OBJECT* timeStamping = OBJ_nid2obj(NID_time_stamp);
    return usage && timeStamping && sk_ASN1_OBJECT_push(usage.get(), timeStamping) > 0
           && X509_add1_ext_i2d(cert, NID_ext_key_usage, usage.get(), 1, X509V3_ADD_DEFAULT) == 1;
}

bool Sign(X509* cert, EVP_PKEY* key)
{
    Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    return ctx && SignInit(ctx.get(), key) && X509_sign_ctx(cert, ctx.get()) > 0;
}

std::string Der(X509* cert)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    if (length <= 0)
        return {};
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

}  // namespace

PKey MakeSm2Key()
{
    return Wrap(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"));
}

PKey MakeRsaKey(int bits)
{
    return Wrap(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)));
}

std::string PrivateKeyPem(EVP_PKEY* key)
{
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || !key || PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

std::string Sm2PublicPoint(EVP_PKEY* key)
{
    unsigned char* point = nullptr;
    const size_t length = key ? EVP_PKEY_get1_encoded_public_key(key, &point) : 0;
    if (!point)
        return {};
    std::string bytes(reinterpret_cast<const char*>(point), length);
    OPENSSL_free(point);
    return bytes;
}

std::string MakeCertificate(const CertSpec& subject, EVP_PKEY* subjectKey, EVP_PKEY* issuerKey,
                            const CertSpec* issuer)
{
    const bool selfSigned = issuerKey == nullptr;
    EVP_PKEY* signer = selfSigned ? subjectKey : issuerKey;
    const CertSpec& signerSpec = issuer ? *issuer : subject;
    Owned<X509> cert(X509_new());
    if (!cert || !subjectKey)
        return {};
    X509* x = cert.get();
    const bool made =
        X509_set_version(x, subject.version1 ? X509_VERSION_1 : X509_VERSION_3) == 1
        && ASN1_INTEGER_set(X509_get_serialNumber(x), subject.serial) == 1
        && X509_time_adj_ex(X509_getm_notBefore(x), static_cast<int>(subject.validFromDays), 0, nullptr)
        && X509_time_adj_ex(X509_getm_notAfter(x), static_cast<int>(subject.validDays), 0, nullptr)
        && FillName(X509_get_subject_name(x), subject) && FillName(X509_get_issuer_name(x), signerSpec)
        && X509_set_pubkey(x, subjectKey) == 1
        && (subject.version1
            || AddExtensions(x, KeyId(subject, subjectKey), KeyId(signerSpec, signer), selfSigned))
        && (!subject.timeStamping || subject.version1 || AddTimeStampingUsage(x)) && Sign(x, signer);
    return made ? Der(x) : std::string();
}

std::string Sm2Sign(EVP_PKEY* key, const std::string& message)
{
    Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!ctx || !key || !SignInit(ctx.get(), key))
        return {};
    std::string signature(static_cast<size_t>(EVP_PKEY_get_size(key)), '\0');
    size_t length = signature.size();
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size())
        != 1)
        return {};
    signature.resize(length);
    return signature;
}

}  // namespace ofdSign
