/*
 * Runs OFDUkey against the software key library and a token built fresh for each test, and checks
 * its signatures with OpenSSL alone. Container names decide the roles: the first SM2-named entry
 * logs in and the entry after it signs, or entries zero and one do so when no name has SM2. Only
 * SM2-named entries are listed as certificates. Other tests trace failure codes and tries left,
 * the length and separator rules of the seal text, and logging in again through the library that
 * ends the login once the seal is read.
 */
#include "KeyFixtures.h"
#include "OFDUkey.h"
#include "SoftToken.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using ofdSign::OFDUkey;

using namespace ofdSignTest;

namespace {

// Sm2Sign takes this value as its algorithm, and the tests check the resulting signatures as SM2
// over SM3.
constexpr OFDUkey::HashAlgorithm kSm2WithSm3 = OFDUkey::kSgdSm2Sign;

// A seal text of `length` characters that ends in the separator.
std::string StampText(size_t length = 200)
{
    // Needs a length of at least 4; a length of 200 gives 196 'A' followed by the four-character
    // separator.
    return std::string(length - 4, 'A') + "@@@@";
}

struct Signature {
    // Stays -1 unless Sm2Sign runs; value is filled only when the code is 0.
    int code = -1;
    std::string value;
};

Signature Sign(OFDUkey& key, const std::string& data)
{
    unsigned char out[128] = {};
    // Passed in as the buffer's capacity and set by Sm2Sign to the signature's length, which the
    // first test checks is at most 128.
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

class OFDUkeyTest : public KeyTest {
protected:
    bool MakeToken(const std::vector<std::string>& names, const std::string& sealText = StampText(),
                   const std::string& pin = kPin)
    {
        return KeyTest::MakeToken(names, sealText, pin);
    }
};

TEST_F(OFDUkeyTest, LogsInWithTheFirstSm2EntryAndSignsWithTheEntryAfterIt)
{
    // RSA_ENTRY has no SM2 in its name, so SM2_LOGIN logs in and SM2_SIGN signs.
    ASSERT_TRUE(MakeToken({"RSA_ENTRY", "SM2_LOGIN", "SM2_SIGN"}));
    OFDUkey key(Library());
    ASSERT_TRUE(key.isLoadLabrarySucceed());
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.isLogin());
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ(StampText(), key.StampData());

    EXPECT_EQ(0, key.LoadCertificates());
    // Certificates are listed as base64 of the DER in token order, and RSA_ENTRY is left out.
    EXPECT_EQ((std::vector<std::string>{Base64(holders[1].certificate), Base64(holders[2].certificate)}),
              key.Certificates());

    const Signature signature = Sign(key, "digest to sign");
    ASSERT_EQ(0, signature.code);
    EXPECT_LE(signature.value.size(), 128u);
    EXPECT_TRUE(Verifies(holders[2].certificate, "digest to sign", signature.value));
    // Only the signing entry's key verifies the signature; the login entry's key fails, and so
    // does altered data.
    EXPECT_FALSE(Verifies(holders[1].certificate, "digest to sign", signature.value));
    EXPECT_FALSE(Verifies(holders[2].certificate, "other data", signature.value));
}

TEST_F(OFDUkeyTest, WithoutSm2NamesEntryZeroLogsInAndEntryOneSigns)
{
    ASSERT_TRUE(MakeToken({"LOGIN", "SIGN", "SPARE"}));
    OFDUkey key(Library());
    ASSERT_EQ(0, Login(key));
    const Signature signature = Sign(key, "data");
    ASSERT_EQ(0, signature.code);
    EXPECT_TRUE(Verifies(holders[1].certificate, "data", signature.value));
    // Nothing is listed when no name has SM2, even though entry one still signs.
    key.LoadCertificates();
    EXPECT_TRUE(key.Certificates().empty());
}

TEST_F(OFDUkeyTest, AKeyWithOneSm2EntryOffersNoSigningCertificate)
{
    ASSERT_TRUE(MakeToken({"SM2_ONLY"}));
    OFDUkey key(Library());
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.LoadCertificates());
    EXPECT_EQ(1u, key.Certificates().size());
    // The lone SM2 entry is listed, but there is no entry after it, so signing fails.
    EXPECT_NE(0, Sign(key, "data").code);
}

TEST_F(OFDUkeyTest, AKeyWithoutCertificatesIsReported)
{
    ASSERT_TRUE(MakeToken({}));
    OFDUkey key(Library());
    // An empty token fails login with this code and NoCertificate, yet listing certificates still
    // returns 0.
    EXPECT_EQ(0x2000310, Login(key));
    EXPECT_EQ(OFDUkey::Failure::NoCertificate, key.LastFailure());
    EXPECT_EQ(0, key.LoadCertificates());
    EXPECT_TRUE(key.Certificates().empty());
}

TEST_F(OFDUkeyTest, AMissingOrUnreadableKeyIsToldFromAWrongPin)
{
    OFDUkey key(Library());
    EXPECT_EQ(OFDUkey::Failure::None, key.LastFailure());
    // The fixture's folder exists but holds no token. TriesLeft stays -1 and the key does not
    // count as locked.
    EXPECT_EQ(OFDUkey::kKeyNotFound, Login(key)) << "a folder without a key";
    EXPECT_EQ(OFDUkey::Failure::KeyMissing, key.LastFailure());
    EXPECT_EQ(-1, key.TriesLeft());
    EXPECT_FALSE(key.IsLocked());

    ::setenv("SOLVANE_SOFTKEY", (token.Path() + "/missing").c_str(), 1);
    EXPECT_EQ(OFDUkey::kKeyNotFound, Login(key)) << "no folder";
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}));
    ::setenv("SOLVANE_SOFTKEY", (token.Path() + "/token.dat").c_str(), 1);
    // MakeToken writes token.dat in the folder. Pointing at that file is reported as
    // KeyUnreadable, not as a missing key.
    EXPECT_EQ(OFDUkey::kKeyUnreadable, Login(key)) << "a file where the folder should be";
    EXPECT_EQ(OFDUkey::Failure::KeyUnreadable, key.LastFailure());

    ::setenv("SOLVANE_SOFTKEY", token.Path().c_str(), 1);
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(OFDUkey::Failure::None, key.LastFailure());
    EXPECT_EQ(6, key.TriesLeft());
}

TEST_F(OFDUkeyTest, WrongPinsCountTheTriesLeftUntilTheKeyLocks)
{
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}));
    OFDUkey key(Library());
    // The first five wrong PINs count down from five tries left to one without locking; the sixth
    // uses up the last try.
    for (int left = 5; left > 0; --left) {
        EXPECT_EQ(OFDUkey::kPinIncorrect, Login(key, "000000"));
        EXPECT_EQ(OFDUkey::Failure::WrongPin, key.LastFailure());
        EXPECT_EQ(left, key.TriesLeft());
        EXPECT_FALSE(key.IsLocked());
    }
    EXPECT_EQ(OFDUkey::kPinIncorrect, Login(key, "000000"));
    EXPECT_EQ(0, key.TriesLeft());
    EXPECT_TRUE(key.IsLocked()) << "the last try used up";
    // Once the key is locked, even the right PIN is refused with kPinLocked.
    EXPECT_EQ(OFDUkey::kPinLocked, Login(key));
    EXPECT_EQ(OFDUkey::Failure::Locked, key.LastFailure());
    EXPECT_EQ(0, key.TriesLeft());
    EXPECT_TRUE(key.IsLocked());
}

TEST_F(OFDUkeyTest, ASealTextLargerThanOneBufferIsReadWhole)
{
    // The 16383 characters of one buffer and its terminator, exactly, and well beyond.
    for (const size_t length : {size_t{16383}, size_t{16384}, size_t{40000}}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(length)));
        OFDUkey key(Library());
        ASSERT_EQ(0, Login(key));
        EXPECT_EQ(0, key.LoadStampData());
        EXPECT_EQ(StampText(length), key.StampData());
    }
}

TEST_F(OFDUkeyTest, StampDataEndsAtTheLastSeparator)
{
    // There are two separators with 'xyz' after the last one. Everything up to and including the
    // last separator is kept, 148 characters in all.
    const std::string kept = std::string(120, 'A') + "@@@@" + std::string(20, 'B') + "@@@@";
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, kept + "xyz"));
    OFDUkey key(Library());
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ(kept, key.StampData());
}

TEST_F(OFDUkeyTest, StampDataWithoutSeparatorIsItsFirstThreeCharacters)
{
    // A text of 153 characters with no '@@@@' shrinks to 'xyz'.
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, "xyz" + std::string(150, 'A')));
    OFDUkey key(Library());
    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_EQ("xyz", key.StampData());
}

TEST_F(OFDUkeyTest, ASealTextShorterThanAHundredCharactersIsRefused)
{
    // A text of 99 characters fails with -1 and leaves StampData empty, while 100 passes, so the
    // minimum is inclusive. The token is then rebuilt in the same folder, and the same key logs in
    // again.
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(99)));
    OFDUkey key(Library());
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
    OFDUkey key(Library());
    // A wrong PIN leaves no session, so signing fails as well.
    EXPECT_NE(0, Login(key, "654321"));
    EXPECT_NE(0, key.isLogin());
    EXPECT_NE(0, Sign(key, "data").code);

    ASSERT_EQ(0, Login(key));
    EXPECT_EQ(0, key.Logout());
    EXPECT_NE(0, key.isLogin());
    EXPECT_NE(0, Sign(key, "data").code);
}

TEST_F(OFDUkeyTest, ALongPinLogsInAgainWhenReadingTheSealEndsTheLogin)
{
    // The forgetful library logs out after the seal is read, yet isLogin is 0 afterwards.
    // LoadStampData has therefore logged in again with the 40-character PIN it was given.
    const std::string longPin(40, '7');
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(), longPin));
    OFDUkey key(Library(SOLVANE_FORGETFUL_SAF));
    ASSERT_TRUE(key.isLoadLabrarySucceed());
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
    // With a three-byte PIN no new login follows the read, so the session the library ended stays
    // ended.
    ASSERT_TRUE(MakeToken({"SM2_LOGIN", "SM2_SIGN"}, StampText(), "123"));
    OFDUkey key(Library(SOLVANE_FORGETFUL_SAF));
    ASSERT_TRUE(key.isLoadLabrarySucceed());
    ASSERT_EQ(0, Login(key, "123"));
    EXPECT_EQ(0, key.LoadStampData());
    EXPECT_NE(0, key.isLogin());
}

}  // namespace
