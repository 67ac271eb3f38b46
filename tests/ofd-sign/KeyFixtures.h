#pragma once

// What the tests of the key classes share: holders of SM2 keys, token folders of the software
// key, the software key libraries and a check of signatures with OpenSSL alone.

#include "CertificateMaker.h"
#include "KeyLibrary.h"
#include "SoftToken.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ofdSignTest {

constexpr char kPin[] = "123456";

inline const unsigned char* BytesOf(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

inline std::string Base64(const std::string& bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), BytesOf(bytes),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Checks an SM2 signature with OpenSSL alone: SM3 over `data` with the signer ID.
inline bool Verifies(const std::string& certDer, const std::string& data, const std::string& signature)
{
    const unsigned char* p = BytesOf(certDer);
    const std::unique_ptr<X509, decltype(&X509_free)> cert(
        d2i_X509(nullptr, &p, static_cast<long>(certDer.size())), &X509_free);
    EVP_PKEY* key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyCtx = nullptr;
    return key && EVP_DigestVerifyInit(md.get(), &keyCtx, EVP_sm3(), nullptr, key) == 1
           && EVP_PKEY_CTX_set1_id(keyCtx, "1234567812345678", 16) == 1
           && EVP_DigestVerify(md.get(), BytesOf(signature), signature.size(), BytesOf(data), data.size()) == 1;
}

inline std::shared_ptr<const ofdSign::KeyLibrary> Library(const char* path = SOLVANE_SOFT_SAF)
{
    std::string error;
    return ofdSign::KeyLibrary::Open(path, error);
}

struct Holder {
    ofdSign::PKey key = ofdSign::MakeSm2Key();
    std::string certificate = ofdSign::MakeCertificate({}, key.get());
};

// Each test gets a token folder of its own, where the software key libraries look.
class KeyTest : public ::testing::Test {
protected:
    KeyTest() { ::setenv("SOLVANE_SOFTKEY", token.Path().c_str(), 1); }
    ~KeyTest() override { ::unsetenv("SOLVANE_SOFTKEY"); }

    // One container per name, each with a holder of its own.
    bool MakeToken(const std::vector<std::string>& names, const std::string& sealText, const std::string& pin = kPin)
    {
        holders.resize(names.size());
        std::vector<softkey::Container> containers;
        for (size_t i = 0; i < names.size(); ++i)
            containers.push_back({names[i], holders[i].certificate, ofdSign::PrivateKeyPem(holders[i].key.get())});
        return softkey::CreateToken(token.Path(), containers, sealText, pin, true) == softkey::CreateResult::Created;
    }

    ofdZlib::TempFolder token;
    std::vector<Holder> holders;
};

}  // namespace ofdSignTest
