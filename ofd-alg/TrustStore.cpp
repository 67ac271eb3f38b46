/*
 * Keeps a library certificate store of trusted anchors and checks certificate chains against it.
 * Load and FromCertificates fill a new store from the files of a folder or from DER values,
 * counting each certificate the store accepts. Chain builds a chain from a leaf and untrusted
 * intermediates at a given time, then checks the leaf's key usage. Every certificate is decoded
 * through ReadDer, which attaches the SM2 signer ID first. Results separate a check not made
 * (empty store, no anchor, unreadable input) from a failed one.
 */
#include "TrustStore.h"

#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ofdAlg {

namespace {

// Nothing a certificate file holds comes near this.
constexpr std::uintmax_t kLargestCertificateFile = 1024 * 1024;

using OwnedX509 = std::unique_ptr<X509, decltype(&X509_free)>;
using CertificateStack = std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)>;

// SM2 signatures on certificates are checked with the signer ID "1234567812345678", which the
// library takes from the certificate being checked.
void UseSm2SignerId(X509* cert)
{
    // Sixteen ASCII characters; sizeof minus one leaves out the terminating 0.
    static const char kSignerId[] = "1234567812345678";
    if (!cert || X509_get_signature_nid(cert) != NID_SM2_with_SM3)
        return;
    ASN1_OCTET_STRING* id = ASN1_OCTET_STRING_new();
    // On success X509_set0_distinguishing_id takes ownership of id; otherwise it is freed here.
    if (id && ASN1_OCTET_STRING_set(id, reinterpret_cast<const unsigned char*>(kSignerId), sizeof kSignerId - 1) == 1)
        X509_set0_distinguishing_id(cert, id);
    else
        ASN1_OCTET_STRING_free(id);
}

OwnedX509 ReadDer(const Bytes& der)
{
    const unsigned char* p = der.data();
    // d2i_X509 returns null for bytes that are not a DER certificate, and the signer ID is then
    // skipped.
    OwnedX509 cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
    UseSm2SignerId(cert.get());
    return cert;
}

void FreeChain(STACK_OF(X509)* chain)
{
    sk_X509_pop_free(chain, X509_free);
}

// A certificate that limits its key's use must allow signing.
bool MaySign(X509* cert)
{
    // Without a key-usage extension every use is allowed.
    if (!(X509_get_extension_flags(cert) & EXFLAG_KUSAGE))
        return true;
    // Either digitalSignature or nonRepudiation is enough.
    return (X509_get_key_usage(cert) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

bool MayStampTime(X509* cert)
{
    // Unlike MaySign, this requires the extended key usage to be present and to list timeStamping.
    return (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) && (X509_get_extended_key_usage(cert) & XKU_TIMESTAMP);
}

// The errors that mean the store holds no anchor for the chain, rather than a broken chain.
bool NoAnchor(int error)
{
    return error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY || error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT
        || error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT || error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN;
}

std::string BrokenChainText(int error)
{
    switch (error) {
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return "证书链中的证书签名无效";
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return "证书链中的证书在签章时已过期";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return "证书链中的证书在签章时尚未生效";
    case X509_V_ERR_INVALID_CA:
        return "证书链中的签发者不是CA证书";
    case X509_V_ERR_CERT_REVOKED:
        return "证书链中的证书已被吊销";
    case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION:
        return "证书链中的证书含有无法识别的关键扩展";
    default:
        return "证书链验证失败（错误码 " + std::to_string(error) + "）";
    }
}

}  // namespace

TrustStore::TrustStore() : m_store(X509_STORE_new()) {}

TrustStore::~TrustStore()
{
    X509_STORE_free(m_store);
}

std::shared_ptr<const TrustStore> TrustStore::Load(const std::string& folder)
{
    std::shared_ptr<TrustStore> store(new TrustStore());
    std::error_code error;
    // An unreadable folder sets error and yields no entries, giving an empty store; entries that
    // hold no certificate add nothing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        for (const Bytes& der : CertificatesInFile(entry.path().string()))
            store->Add(der);
    }
    return store;
}

std::shared_ptr<const TrustStore> TrustStore::FromCertificates(const std::vector<Bytes>& certificates)
{
    std::shared_ptr<TrustStore> store(new TrustStore());
    for (const Bytes& der : certificates)
        store->Add(der);
    return store;
}

bool TrustStore::Add(const Bytes& der)
{
    const OwnedX509 cert = ReadDer(der);
    // Only certificates the store accepts are counted; Chain relies on m_count to recognise an
    // empty store.
    if (!m_store || !cert || X509_STORE_add_cert(m_store, cert.get()) != 1)
        return false;
    ++m_count;
    return true;
}

std::vector<Bytes> CertificatesInFile(const std::string& path)
{
    std::error_code error;
    // The size is read only for a regular file; files over 1 MiB are ignored.
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > kLargestCertificateFile)
        return {};
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes whole(bytes.begin(), bytes.end());
    // A file that is one DER certificate is returned as it is; any other file is read as PEM.
    if (ReadDer(whole))
        return {whole};
    std::vector<Bytes> certificates;
    const std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())),
                                                        BIO_free);
    // Each PEM block is re-encoded to DER; reading stops at the first block that does not parse or
    // encode.
    while (pem) {
        const OwnedX509 cert(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr), X509_free);
        unsigned char* der = nullptr;
        const int length = cert ? i2d_X509(cert.get(), &der) : 0;
        if (length <= 0)
            break;
        certificates.emplace_back(der, der + length);
        OPENSSL_free(der);
    }
    return certificates;
}

CheckResult TrustStore::Chain(const Bytes& certificate, const std::vector<Bytes>& intermediates, long long when,
                              Use use) const
{
    // An empty store has no anchor at all, so no check is made.
    if (m_count == 0)
        return CheckResult::NotMade("信任库中没有证书");
    const OwnedX509 leaf = ReadDer(certificate);
    const CertificateStack untrusted(sk_X509_new_null(), FreeChain);
    const StoreContext context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!leaf || !untrusted || !context)
        return CheckResult::NotMade("证书无法解析");
    for (const Bytes& der : intermediates) {
        OwnedX509 cert = ReadDer(der);
        // After a successful push the stack owns the certificate and FreeChain frees it; an
        // unreadable intermediate is skipped.
        if (cert && sk_X509_push(untrusted.get(), cert.get()) > 0)
            cert.release();
    }
    if (X509_STORE_CTX_init(context.get(), m_store, leaf.get(), untrusted.get()) != 1)
        return CheckResult::NotMade("证书链无法检查");
    // A certificate of the store is an anchor even when it is not self-signed.
    X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN);
    // A time of 0 or less leaves the library's default, the current time.
    if (when > 0)
        X509_STORE_CTX_set_time(context.get(), 0, static_cast<time_t>(when));
    // Key usage is checked only on a verified chain, and only for the leaf.
    if (X509_verify_cert(context.get()) == 1) {
        if (!MaySign(leaf.get()))
            return CheckResult::Failed("证书的密钥用途不允许数字签名");
        if (use == Use::TimeStamping && !MayStampTime(leaf.get()))
            return CheckResult::Failed("证书的扩展密钥用途不含时间戳");
        return CheckResult::Passed();
    }
    const int error = X509_STORE_CTX_get_error(context.get());
    // A missing issuer or a self-signed certificate outside the store means no anchor; any other
    // error means the chain is broken.
    if (NoAnchor(error))
        return CheckResult::NotMade("信任库中没有签发该证书的根证书");
    return CheckResult::Failed(BrokenChainText(error));
}

}  // namespace ofdAlg
