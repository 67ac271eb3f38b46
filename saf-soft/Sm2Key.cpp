/*
 * Wraps an OpenSSL SM2 private key that can only be built from unencrypted PEM text. Once a key
 * exists, Matches compares it with a DER certificate, Sign hashes and signs raw data with SM3 and
 * a fixed signer ID, and SignDigest signs a digest the caller already computed. Releaser gives
 * OpenSSL objects unique_ptr ownership, so every early return frees them.
 */
#include "Sm2Key.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <climits>

namespace softkey {

namespace {

constexpr char kSignerId[] = "1234567812345678";

template <typename T, void (*Free)(T*)>
struct Releaser {
    void operator()(T* object) const { Free(object); }
};
using Bio = std::unique_ptr<BIO, Releaser<BIO, BIO_free_all>>;
using Certificate = std::unique_ptr<X509, Releaser<X509, X509_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Releaser<EVP_MD_CTX, EVP_MD_CTX_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Releaser<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

// Without a callback OpenSSL would prompt on the terminal for the passphrase of an encrypted key.
int NoPassphrase(char*, int, int, void*)
{
    // Returning 0 makes reading an encrypted key fail, so FromPem returns null instead of
    // prompting.
    return 0;
}

}  // namespace

std::unique_ptr<Sm2Key> Sm2Key::FromPem(const unsigned char* pem, size_t length)
{
    // BIO_new_mem_buf takes an int length, so longer input is refused outright.
    const Bio text(length <= INT_MAX ? BIO_new_mem_buf(pem, static_cast<int>(length)) : nullptr);
    EVP_PKEY* key = text ? PEM_read_bio_PrivateKey(text.get(), nullptr, NoPassphrase, nullptr) : nullptr;
    // A key of any other type is freed below and null is returned.
    if (key && EVP_PKEY_is_a(key, "SM2"))
        return std::unique_ptr<Sm2Key>(new Sm2Key(key));
    EVP_PKEY_free(key);
    return nullptr;
}

bool Sm2Key::Matches(const std::string& certificateDer) const
{
    const auto* der = reinterpret_cast<const unsigned char*>(certificateDer.data());
    const unsigned char* end = der;
    const Certificate certificate(d2i_X509(nullptr, &end, static_cast<long>(certificateDer.size())));
    // Requiring end to reach the last byte rejects a certificate with trailing bytes after it.
    return certificate && end == der + certificateDer.size()
           && EVP_PKEY_eq(m_key.get(), X509_get0_pubkey(certificate.get())) == 1;
}

bool Sm2Key::Sign(const unsigned char* data, size_t length, std::string& signature) const
{
    const DigestContext context(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;
    // EVP_PKEY_get_size is the largest possible signature. The string is shrunk to the real DER
    // length afterwards, since the encodings of r and s vary in length.
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(m_key.get()));
    signature.assign(size, '\0');
    if (!context || EVP_DigestSignInit(context.get(), &keyContext, EVP_sm3(), nullptr, m_key.get()) != 1
        || EVP_PKEY_CTX_set1_id(keyContext, kSignerId, sizeof kSignerId - 1) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&signature[0]), &size, data, length) != 1)
        return false;
    signature.resize(size);
    return true;
}

bool Sm2Key::SignDigest(const unsigned char* digest, size_t length, std::string& signature) const
{
    const KeyContext context(EVP_PKEY_CTX_new(m_key.get(), nullptr));
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(m_key.get()));
    signature.assign(size, '\0');
    if (!context || EVP_PKEY_sign_init(context.get()) != 1
        || EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(&signature[0]), &size, digest, length) != 1)
        return false;
    signature.resize(size);
    return true;
}

}  // namespace softkey
