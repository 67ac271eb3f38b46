/*
 * Tests SkfKey, which reaches a key through the SKF interface of a shared library, and KeyLibrary,
 * which opens such libraries and picks the ones to try. The fixture writes a software token with
 * two SM2 containers and two seals, each stored as Base64 followed by "@@@@". Tests then log in,
 * read the seals and the signing certificate, sign and log out against it. The PIN-tries test
 * follows the count from six down to a locked key. The library tests check which interface a
 * library exports and the order in which candidate libraries are chosen from options, settings and
 * environment variables.
 */
#include "KeyFixtures.h"
#include "SkfKey.h"

#include <gtest/gtest.h>

using namespace ofdSignTest;
using ofdSign::KeyBytes;
using ofdSign::KeyFailure;
using ofdSign::SkfKey;

namespace {

// Stand-ins for seals: the key hands over every seal file as stored; what parses is decided above.
const std::string kSealOne = std::string("\x30\x05", 2) + "first";
// Each two-octet prefix carries the length of the text after it: 5 for "first", 6 for "second".
const std::string kSealTwo = std::string("\x30\x06", 2) + "second";

KeyBytes BytesOfText(const std::string& text)
{
    return KeyBytes(text.begin(), text.end());
}

class SkfKeyTest : public KeyTest {
protected:
    bool MakeToken(const std::string& pin = kPin)
    {
        // Stores both seals in the order read back by ReadSeals, each Base64-encoded and followed
        // by the "@@@@" separator.
        return KeyTest::MakeToken({"SM2_LOGIN", "SM2_SIGN"}, Base64(kSealOne) + "@@@@" + Base64(kSealTwo) + "@@@@", pin);
    }

    int Login(SkfKey& key, const std::string& pin = kPin)
    {
        // Passes the PIN with its length, so the PIN needs no terminator.
        return key.PinCheck(BytesOf(pin), static_cast<int>(pin.size()));
    }
};

TEST_F(SkfKeyTest, LogsInReadsTheSealFilesAndSignsWhatOpenSslVerifies)
{
    ASSERT_TRUE(MakeToken());
    SkfKey key(Library(SOLVANE_SOFT_SKF));
    ASSERT_TRUE(key.isLoadLabrarySucceed());
    ASSERT_EQ(0, Login(key));
    // A correct PIN leaves all six tries.
    EXPECT_EQ(6, key.TriesLeft());

    std::vector<KeyBytes> seals;
    EXPECT_EQ(0, key.ReadSeals(seals));
    EXPECT_EQ((std::vector<KeyBytes>{BytesOfText(kSealOne), BytesOfText(kSealTwo)}), seals);
    KeyBytes certificate;
    ASSERT_EQ(0, key.ReadSigningCertificate(certificate));
    // The signing certificate must come from the first holder, the first SM2 container with one.
    EXPECT_EQ(BytesOfText(holders[0].certificate), certificate) << "the first SM2 container with a certificate";

    KeyBytes signature;
    ASSERT_EQ(0, key.SignData(BytesOfText("data to sign"), signature));
    const std::string value(signature.begin(), signature.end());
    EXPECT_TRUE(Verifies(holders[0].certificate, "data to sign", value));
    EXPECT_FALSE(Verifies(holders[0].certificate, "other data", value));

    EXPECT_EQ(0, key.Logout());
    // After Logout the key no longer signs.
    EXPECT_NE(0, key.SignData(BytesOfText("data to sign"), signature));
}

TEST_F(SkfKeyTest, DescribesTheKeyWithoutAPin)
{
    ASSERT_TRUE(MakeToken());
    SkfKey key(Library(SOLVANE_SOFT_SKF));
    // Describe reads devices, containers, certificate, seals and tries without a login.
    const ofdSign::KeyDescription description = key.Describe();
    EXPECT_EQ(KeyFailure::None, description.failure);
    ASSERT_EQ(1u, description.devices.size());
    const ofdSign::KeyDevice& device = description.devices[0];
    EXPECT_EQ("软件UKey", device.label);
    EXPECT_EQ("SolvaneOFD", device.manufacturer);
    EXPECT_EQ(16u, device.serial.size());
    EXPECT_EQ((std::vector<std::string>{"SM2_LOGIN", "SM2_SIGN"}), device.containers);
    EXPECT_EQ(BytesOfText(holders[0].certificate), description.signingCertificate);
    EXPECT_EQ(2u, description.seals.size());
    EXPECT_EQ(6, description.triesLeft);
}

TEST_F(SkfKeyTest, TriesLeftAreToldBeforeEachLoginUntilTheKeyLocks)
{
    ASSERT_TRUE(MakeToken());
    SkfKey key(Library(SOLVANE_SOFT_SKF));
    // Each wrong PIN takes one try, from 5 down to 0. The failure is WrongPin while tries remain
    // and Locked at 0, and Describe reports the same count.
    for (int left = 5; left >= 0; --left) {
        EXPECT_NE(0, Login(key, "000000"));
        EXPECT_EQ(left, key.TriesLeft());
        EXPECT_EQ(left > 0 ? KeyFailure::WrongPin : KeyFailure::Locked, key.LastFailure());
        EXPECT_EQ(left, key.Describe().triesLeft);
    }
    EXPECT_EQ(KeyFailure::Locked, key.Describe().failure);
    // Once locked, even the right PIN is refused as Locked.
    EXPECT_NE(0, Login(key));
    EXPECT_EQ(KeyFailure::Locked, key.LastFailure());
}

TEST_F(SkfKeyTest, NoKeyInsertedIsToldApart)
{
    // No token was made here, so the key is reported missing rather than as a wrong PIN.
    SkfKey key(Library(SOLVANE_SOFT_SKF));
    EXPECT_NE(0, Login(key));
    EXPECT_EQ(KeyFailure::KeyMissing, key.LastFailure());
    EXPECT_EQ(KeyFailure::KeyMissing, key.Describe().failure);
}

TEST_F(SkfKeyTest, OnlyFilesOfTheNamesSetAreReadForSeals)
{
    ASSERT_TRUE(MakeToken());
    // The name pattern matches no seal file on the token, so reading succeeds with an empty list.
    SkfKey key(Library(SOLVANE_SOFT_SKF), {"other*"});
    ASSERT_EQ(0, Login(key));
    std::vector<KeyBytes> seals;
    EXPECT_EQ(0, key.ReadSeals(seals));
    EXPECT_TRUE(seals.empty());
}

TEST(KeyLibraryTest, TheInterfaceIsToldFromTheExportedSymbols)
{
    std::string error;
    // The interface is told from which entry points the library exports.
    EXPECT_EQ(ofdSign::KeyInterface::Saf, ofdSign::KeyLibrary::Open(SOLVANE_SOFT_SAF, error)->Interface());
    const auto skf = ofdSign::KeyLibrary::Open(SOLVANE_SOFT_SKF, error);
    ASSERT_TRUE(skf);
    EXPECT_EQ(ofdSign::KeyInterface::Skf, skf->Interface());
    EXPECT_EQ(std::string(SOLVANE_SOFT_SKF), skf->Path());

    // A library exporting neither interface is refused with an error naming why, and an unopenable
    // path with an error naming the path.
    EXPECT_FALSE(ofdSign::KeyLibrary::Open("libz.so.1", error)) << "a library with neither interface";
    EXPECT_NE(std::string::npos, error.find("不是SAF或SKF接口的UKey库")) << error;
    EXPECT_FALSE(ofdSign::KeyLibrary::Open("/nonexistent/libkey.so", error));
    EXPECT_NE(std::string::npos, error.find("/nonexistent/libkey.so")) << error;
}

// The option, the variable and the setting each name the only library tried; without them the
// software key is chosen when its folder is named, else the vendor's library comes first.
TEST(KeyLibraryTest, TheLibraryIsChosenInOrder)
{
    const std::string soft = ofdSign::SoftKeyLibraryPath();
    const struct {
        const char* variable;
        const char* softkey;
        ofdSign::KeyLibraryRequest request;
        std::vector<std::string> expected;
    } cases[] = {
        {"/v.so", "", {"/o.so", "/s.so", {}}, {"/o.so"}},
        {"/v.so", "", {"", "/s.so", {}}, {"/v.so"}},
        {"", "", {"", "/s.so", {}}, {"/s.so"}},
        {"", "/token", {"", "", {}}, {soft}},
        {"", "", {"", "", {}}, {ofdSign::kSystemKeyLibrary, soft}},
    };
    for (const auto& c : cases) {
        ::setenv("SOLVANE_KEY_LIBRARY", c.variable, 1);
        ::setenv("SOLVANE_SOFTKEY", c.softkey, 1);
        EXPECT_EQ(c.expected, ofdSign::KeyLibraryCandidates(c.request)) << c.variable << " " << c.request.option;
    }
    ::unsetenv("SOLVANE_KEY_LIBRARY");
    ::unsetenv("SOLVANE_SOFTKEY");
    // Only the end of the software library's path is fixed; what comes before it depends on where
    // it is installed.
    EXPECT_EQ("/lib/libsolvane_softkey.so", soft.substr(soft.size() - std::string("/lib/libsolvane_softkey.so").size()));
}

}  // namespace
