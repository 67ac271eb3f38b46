/*
 * Turns certificate bytes into DER by trying PEM first and then DER on the same bytes. Whichever
 * parse succeeds is encoded again with i2d_X509, so the result is always freshly encoded DER. When
 * neither parse succeeds, the result is an empty string.
 */
#include "CertificateDer.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

std::string CertificateDer(const std::string& bytes)
{
    // The memory BIO is a read-only view over the caller's bytes and is freed by the unique_ptr.
    // If it cannot be made, PEM is skipped and only DER is tried.
    const std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())),
                                                       &BIO_free);
    X509* pem = in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // d2i_X509 advances p, which is why a separate pointer is passed. It runs only when the PEM
    // read found nothing.
    X509* cert = pem ? pem : d2i_X509(nullptr, &p, static_cast<long>(bytes.size()));
    const std::unique_ptr<X509, decltype(&X509_free)> owner(cert, &X509_free);
    unsigned char* der = nullptr;
    // Given a pointer to nullptr, i2d_X509 allocates the output buffer, which is copied into a
    // string and then released with OPENSSL_free.
    const int length = cert ? i2d_X509(cert, &der) : 0;
    if (length <= 0)
        return "";
    std::string out(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return out;
}
