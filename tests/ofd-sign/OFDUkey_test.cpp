#include "CertificateMaker.h"
#include "OFDUkey.h"
#include "SoftToken.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using ofdSign::OFDUkey;

namespace {

constexpr char kPin[] = "123456";
constexpr OFDUkey::HashAlgorithm kSm2WithSm3 = OFDUkey::kSgdSm2Sign;

const unsigned char* BytesOf(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// A seal text of `length` characters that ends in the separator.
std::string StampText(size_t length = 200)
{
    return std::string(length - 4, 'A') + "@@@@";
}

std::string Base64(const std::string& bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), BytesOf(bytes),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Checks an SM2 signature with OpenSSL alone: SM3 over `data` with the signer ID.
bool Verifies(const std::string& certDer, const std::string& data, const std::string& signature)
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

struct Holder {
    ofdSign::PKey key = ofdSign::MakeSm2Key();
    std::string certificate = ofdSign::MakeCertificate({}, key.get());
};

struct Signature {
    int code = -1;
    std::string value;
};

Signature Sign(OFDUkey& key, const std::string& data)
{
    unsigned char out[128] = {};
    unsigned int length = sizeof out;
    Signature signature;
    signature.code = key.Sm2Sign(kSm2WithSm3, BytesOf(data), static_cast<unsigned int>(data.size()), out, &length);
    if (signature.code == 0)
        signature.value.assign(reinterpret_cast<const char*>(out), length);
    return signature;
}

int Login(OFDUkey& key, const std::string& pin = kPin)
{
    return key.PinCheck(BytesOf(pin), static_cast<int>(pin.size()));
}

// Each test gets a token folder of its own, where the software key library looks.
class OFDUkeyTest : public ::testing::Test {
protected:
    OFDUkeyTest() { ::setenv("SOLVANE_SOFTKEY", token.Path().c_str(), 1); }
    ~OFDUkeyTest() override { ::unsetenv("SOLVANE_SOFTKEY"); }

    // One container per name, each with a holder of its own.
    bool MakeToken(const std::vector<std::string>& names, const std::string& sealText = StampText(),
                   const std::string& pin = kPin)
    {
        holders.resize(names.size());
        std::vector<softkey::Container> containers;
        for (size_t i = 0; i < names.size(); ++i)
            containers.push_back({names[i], holders[i].certificate, ofdSign::PrivateKeyPem(holders[i].key.get())});
        return softkey::CreateToken(token.Path(), containers, sealText, pin);
    }

    ofdZlib::TempFolder token;
    std::vector<Holder> holders;
};

TEST_F(OFDUkeyTest, LogsInWithTheFirstSm2EntryAndSignsWithTheEntryAfterIt)
{
    ASSERT_TRUE(MakeToken({"RSA_ENTRY", "SM2_LOGIN", "SM2_SIGN"}));
    OFDUkey key;
    ASSERT_TRUE(key.isLoadLabrarySucceed());
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.isLogin());
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ(StampText(), key.StampData());

    EXPECT_EQ(0, key.LoadCertificates());
    EXPECT_EQ((std::vector<std::string>{Base64(holders[1].certificate), Base64(holders[2].certificate)}),
              key.Certificates());

    const Signature signature = Sign(key, "digest to sign");
    ASSERT_EQ(0, signature.code);
    EXPECT_LE(signature.value.size(), 128u);
    EXPECT_TRUE(Verifies(holders[2].certificate, "digest to sign", signature.value));
    EXPECT_FALSE(Verifies(holders[1].certificate, "digest to sign", signature.value));
    EXPECT_FALSE(Verifies(holders[2].certificate, "other data", signature.value));
}

TEST_F(OFDUkeyTest, WithoutSm2NamesEntryZeroLogsInAndEntryOneSigns)
{
    ASSERT_TRUE(MakeToken({"LOGIN", "SIGN", "SPARE"}));
    OFDUkey key;
    ASSERT_EQ(0, Login(key));
    const Signature signature = Sign(key, "data");
    ASSERT_EQ(0, signature.code);
    EXPECT_TRUE(Verifies(holders[1].certificate, "data", signature.value));
    key.LoadCertificates();
    EXPECT_TRUE(key.Certificates().empty());
}

TEST_F(OFDUkeyTest, AKeyWithOneSm2EntryOffersNoSigningCertificate)
{
    ASSERT_TRUE(MakeToken({"SM2_ONLY"}));
    OFDUkey key;
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.LoadCertificates());
    EXPECT_EQ(1u, key.Certificates().size());
    EXPECT_NE(0, Sign(key, "data").code);
}

TEST_F(OFDUkeyTest, AKeyWithoutCertificatesIsReported)
{
    OFDUkey key;
    EXPECT_EQ(0x2000310, Login(key));
    EXPECT_EQ(0, key.LoadCertificates());
    EXPECT_TRUE(key.Certificates().empty());
}

TEST_F(OFDUkeyTest, StampDataEndsAtTheLastSeparator)
{
    const std::string kept = std::string(120, 'A') + "@@@@" + std::string(20, 'B') + "@@@@";
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, kept + "xyz"));
    OFDUkey key;
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ(kept, key.StampData());
}

TEST_F(OFDUkeyTest, StampDataWithoutSeparatorIsItsFirstThreeCharacters)
{
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, "xyz" + std::string(150, 'A')));
    OFDUkey key;
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ("xyz", key.StampData());
}

TEST_F(OFDUkeyTest, ASealTextShorterThanAHundredCharactersIsRefused)
{
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(99)));
    OFDUkey key;
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(-1, key.LoadStampData());
    EXPECT_EQ("", key.StampData());

    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(100)));
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ(StampText(100), key.StampData());
}

TEST_F(OFDUkeyTest, AWrongPinIsRefusedAndLogoutEndsTheSession)
{
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}));
    OFDUkey key;
    EXPECT_NE(0, Login(key, "654321"));
    EXPECT_NE(0, key.isLogin());
    EXPECT_NE(0, Sign(key, "data").code);

    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.Logout());
    EXPECT_NE(0, key.isLogin());
    EXPECT_NE(0, Sign(key, "data").code);
}

// Opened before the key object, the stand-in library is the one the key object gets.
class ForgetfulLibrary {
public:
    ForgetfulLibrary() : m_library(dlopen(SOLVANE_FORGETFUL_SAF, RTLD_LAZY | RTLD_LOCAL)) {}
    ~ForgetfulLibrary()
    {
        if (m_library)
            dlclose(m_library);
    }
    ForgetfulLibrary(const ForgetfulLibrary&) = delete;
    ForgetfulLibrary& operator=(const ForgetfulLibrary&) = delete;

    bool IsLoaded() const { return m_library != nullptr; }

private:
    void* m_library;
};

TEST_F(OFDUkeyTest, ALongPinLogsInAgainWhenReadingTheSealEndsTheLogin)
{
    const std::string longPin(40, '7');
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(), longPin));
    const ForgetfulLibrary forgetful;
    ASSERT_TRUE(forgetful.IsLoaded());
    OFDUkey key;
    ASSERT_EQ(0, Login(key, longPin));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ(0, key.isLogin());
    EXPECT_EQ(StampText(), key.StampData());
    const Signature signature = Sign(key, "data");
    ASSERT_EQ(0, signature.code);
    EXPECT_TRUE(Verifies(holders[1].certificate, "data", signature.value));
}

TEST_F(OFDUkeyTest, APinShorterThanFourBytesIsNotUsedToLogInAgain)
{
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(), "123"));
    const ForgetfulLibrary forgetful;
    ASSERT_TRUE(forgetful.IsLoaded());
    OFDUkey key;
    ASSERT_EQ(0, Login(key, "123"));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_NE(0, key.isLogin());
}

}  // namespace
