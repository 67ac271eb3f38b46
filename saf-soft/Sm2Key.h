#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <string>

namespace softkey {

// The SM2 private key of a container.
class Sm2Key {
public:
    // Null unless the PEM text holds an unencrypted SM2 private key.
    static std::unique_ptr<Sm2Key> FromPem(const unsigned char* pem, size_t length);

    // True when the DER certificate carries this key's public half.
    bool Matches(const std::string& certificateDer) const;
    // DER SEQUENCE { r, s } of the data, signed with SM3 and the signer ID "1234567812345678".
    bool Sign(const unsigned char* data, size_t length, std::string& signature) const;
    // DER SEQUENCE { r, s } of a digest computed by the caller (SM3 over Z and the data).
    bool SignDigest(const unsigned char* digest, size_t length, std::string& signature) const;

private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };

    explicit Sm2Key(EVP_PKEY* key) : m_key(key) {}

    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
};

}  // namespace softkey
