/*
 * Tests the software token behind the SAF interface, loaded with dlopen and dlsym as the stamping
 * path loads it. Saf holds the resolved entry points once per suite. Each test first points
 * SOLVANE_SOFTKEY at a new temporary folder, creates a token with two SM2 containers and seal text
 * there, and opens an application handle that TearDown closes. Tests recreating the token call
 * Reinitialize to open a new handle. Coverage runs from enumeration, login, signing and reading
 * user data in pieces to PIN lockout, also across processes, and on to file permissions, damaged
 * files and token creation.
 */
#include "CertificateMaker.h"
#include "SafApi.h"
#include "SoftToken.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kPin[] = "246810";
constexpr char kConfig[] = "saf_cfg_watch.dat";
constexpr char kSignerId[] = "1234567812345678";
// The read buffer: each read returns at most kUserDataSize - 1 characters plus a terminating NUL.
constexpr uint32_t kUserDataSize = 16384;

// A stateless deleter, so each unique_ptr stays a single pointer and calls the given OpenSSL free
// function.
template <typename T, void (*Free)(T*)>
struct Releaser {
    void operator()(T* object) const { Free(object); }
};
using Bio = std::unique_ptr<BIO, Releaser<BIO, BIO_free_all>>;
using Certificate = std::unique_ptr<X509, Releaser<X509, X509_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Releaser<EVP_MD_CTX, EVP_MD_CTX_free>>;

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

uint32_t Size(const std::string& text)
{
    return static_cast<uint32_t>(text.size());
}

std::string PrivateKeyPem(EVP_PKEY* key)
{
    // Writes the key unencrypted to a memory BIO, then copies the text out before the BIO is
    // freed, since BIO_get_mem_data points into the BIO's own buffer. Any failure gives an empty
    // string.
    const Bio bio(BIO_new(BIO_s_mem()));
    char* text = nullptr;
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    const long length = BIO_get_mem_data(bio.get(), &text);
    return std::string(text, static_cast<size_t>(length));
}

softkey::Container MakeContainer(const std::string& name)
{
    // Each container gets a new SM2 key and a certificate whose subject CN is the container name.
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    ofdSign::CertSpec certSpec;
    certSpec.subject = {{"CN", name}};
    return {name, ofdSign::MakeCertificate(certSpec, key.get()), PrivateKeyPem(key.get())};
}

// SM2 with SM3 and the signer ID, checked against the public key of the certificate.
bool Verifies(const std::string& certificateDer, const std::string& message, const std::string& signature)
{
    const unsigned char* der = Bytes(certificateDer);
    // d2i_X509 advances der. A certificate that does not parse gives null, and the short-circuit
    // then returns false.
    const Certificate certificate(d2i_X509(nullptr, &der, static_cast<long>(certificateDer.size())));
    const DigestContext context(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;
    return certificate && context
           && EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sm3(), nullptr, X509_get0_pubkey(certificate.get()))
                  == 1
           && EVP_PKEY_CTX_set1_id(keyContext, kSignerId, sizeof kSignerId - 1) == 1
           && EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message), message.size()) == 1;
}

// Seals as the key holds them: Base64 texts, each followed by "@@@@".
std::string SealText()
{
    // 120 + 6 + 60 + 4 = 190 characters: two Base64 texts, each followed by "@@@@".
    return std::string(120, 'A') + "==@@@@" + std::string(60, 'B') + "@@@@";
}

// The entry points, loaded as the stamping path loads them.
struct Saf {
    void* library = nullptr;
    SAF_InitializeFn initialize = nullptr;
    SAF_FinalizeFn finalize = nullptr;
    SAF_ConfigFn config = nullptr;
    SAF_EnumCertificatesFn enumCertificates = nullptr;
    SAF_EnumCertificatesFreeFn enumCertificatesFree = nullptr;
    SAF_LoginFn login = nullptr;
    SAF_LogoutFn logout = nullptr;
    SAF_Ext_isLoginFn isLogin = nullptr;
    SAF_Ext_ReadUsrDataFileFn readUsrDataFile = nullptr;
    SAF_EccSignFn eccSign = nullptr;
    SAF_RsaSignFn rsaSign = nullptr;

    template <typename Fn>
    void Resolve(Fn& entry, const char* name)
    {
        entry = reinterpret_cast<Fn>(dlsym(library, name));
    }

    bool Load()
    {
        // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails
        // here, and RTLD_LOCAL keeps its symbols away from later loads.
        library = dlopen(SAF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        Resolve(initialize, "SAF_Initialize");
        Resolve(finalize, "SAF_Finalize");
        Resolve(config, "SAF_Config");
        Resolve(enumCertificates, "SAF_EnumCertificates");
        Resolve(enumCertificatesFree, "SAF_EnumCertificatesFree");
        Resolve(login, "SAF_Login");
        Resolve(logout, "SAF_Logout");
        Resolve(isLogin, "SAF_Ext_isLogin");
        Resolve(readUsrDataFile, "SAF_Ext_ReadUsrDataFile");
        Resolve(eccSign, "SAF_EccSign");
        Resolve(rsaSign, "SAF_RsaSign");
        // The library stays loaded even when an entry is missing, and TearDownTestSuite closes it
        // either way.
        return initialize && finalize && config && enumCertificates && enumCertificatesFree && login && logout
               && isLogin && readUsrDataFile && eccSign && rsaSign;
    }
};

class SoftTokenTest : public ::testing::Test {
protected:
    // The library is loaded once for the suite, and SetUp fails each test when it did not load.
    static void SetUpTestSuite() { loaded = saf.Load(); }
    static void TearDownTestSuite()
    {
        if (saf.library)
            dlclose(saf.library);
        // Resets every entry to null, so no pointer into the closed library remains.
        saf = Saf{};
    }

    void SetUp() override
    {
        ASSERT_TRUE(loaded) << dlerror();
        ASSERT_TRUE(temp.IsValid());
        folder = temp.Path() + "/softkey";
        // The variable is set before initialize, which finds the token through it.
        ASSERT_EQ(0, setenv("SOLVANE_SOFTKEY", folder.c_str(), 1));
        containers = {MakeContainer("SM2_LOGIN"), MakeContainer("SM2_SIGN")};
        // The last argument false refuses to replace a token, which is fine in a new folder.
        ASSERT_EQ(softkey::CreateResult::Created, softkey::CreateToken(folder, containers, SealText(), kPin, false));
        ASSERT_EQ(SAR_OK, saf.initialize(&app, kConfig));
    }

    void TearDown() override
    {
        if (app)
            saf.finalize(app);
    }

    void Reinitialize()
    {
        ASSERT_EQ(SAR_OK, saf.finalize(app));
        // Clearing the handle between the calls keeps TearDown from finalizing it twice if
        // initialize fails.
        app = nullptr;
        ASSERT_EQ(SAR_OK, saf.initialize(&app, kConfig));
    }

    // The remaining-tries count comes back through the reference; logins default to the SM2_LOGIN
    // container.
    uint32_t Login(const std::string& pin, uint32_t& remaining, const std::string& container = "SM2_LOGIN")
    {
        return saf.login(app, SAF_USER_TYPE_USER, Bytes(container), Size(container), Bytes(pin), Size(pin),
                         &remaining);
    }

    uint32_t Login(const std::string& pin)
    {
        uint32_t remaining = 0;
        return Login(pin, remaining);
    }

    uint32_t IsLogin(const std::string& container = "SM2_LOGIN")
    {
        return saf.isLogin(app, Bytes(container), Size(container), SAF_USER_TYPE_USER);
    }

    uint32_t Sign(const std::string& container, const std::string& message, std::string& signature,
                  uint32_t capacity = 128)
    {
        // The length goes in as the capacity and comes back as the signature's size, or as the
        // size needed when the buffer is too small, and the string is resized to it either way.
        signature.assign(capacity, '\0');
        uint32_t length = capacity;
        const uint32_t result = saf.eccSign(app, Bytes(container), Size(container), SAF_ALG_SM2_SM3, Bytes(message),
                                            Size(message), reinterpret_cast<unsigned char*>(&signature[0]), &length);
        signature.resize(length);
        return result;
    }

    uint32_t CertificateCount()
    {
        SafCertList list{};
        // Starts at 99 so a list the call leaves untouched does not pass for a count; 99 is
        // returned on failure as well.
        list.count = 99;
        const uint32_t result = saf.enumCertificates(app, &list);
        EXPECT_EQ(SAR_OK, result);
        saf.enumCertificatesFree(app, &list);
        return result == SAR_OK ? list.count : 99;
    }

    static Saf saf;
    static bool loaded;

    ofdZlib::TempFolder temp;
    std::string folder;
    std::vector<softkey::Container> containers;
    void* app = nullptr;
};

Saf SoftTokenTest::saf;
bool SoftTokenTest::loaded = false;

TEST_F(SoftTokenTest, EnumeratesTheContainersWithTheirCertificates)
{
    SafCertList list{};
    ASSERT_EQ(SAR_OK, saf.enumCertificates(app, &list));
    ASSERT_EQ(2u, list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const auto* name = reinterpret_cast<const char*>(list.containerName[i]);
        const auto* certificate = reinterpret_cast<const char*>(list.certificate[i]);
        // Containers come back in the order they were created, each with its certificate.
        EXPECT_EQ(containers[i].name, std::string(name, list.containerNameLength[i]));
        EXPECT_EQ(containers[i].certificateDer, std::string(certificate, list.certificateLength[i]));
        EXPECT_EQ(SAF_KEY_USAGE_SIGN, list.keyUsage[i]);
    }
    EXPECT_EQ(SAR_OK, saf.enumCertificatesFree(app, &list));
    // Freeing clears the count and the pointers.
    EXPECT_EQ(0u, list.count);
    EXPECT_EQ(nullptr, list.certificate[0]);
}

TEST_F(SoftTokenTest, SignsWithTheKeyOfTheNamedContainer)
{
    uint32_t remaining = 0;
    ASSERT_EQ(SAR_OK, Login(kPin, remaining));
    // A successful login leaves every try.
    EXPECT_EQ(SAF_PIN_TRIES, remaining);
    EXPECT_EQ(SAR_OK, IsLogin());

    const std::string message = "digest of the signed files";
    std::string signature;
    ASSERT_EQ(SAR_OK, Sign("SM2_SIGN", message, signature));
    EXPECT_EQ(0x30, static_cast<unsigned char>(signature[0]));
    // A DER SM2 signature is a SEQUENCE of two INTEGERs of at most 33 octets each: 2 + 2 * (2 +
    // 33) = 72 octets at most.
    EXPECT_LE(signature.size(), 72u);
    EXPECT_TRUE(Verifies(containers[1].certificateDer, message, signature));
    EXPECT_FALSE(Verifies(containers[0].certificateDer, message, signature));
    // Each signature checks only against its own container's certificate and the exact message.
    EXPECT_FALSE(Verifies(containers[1].certificateDer, message + ".", signature));

    ASSERT_EQ(SAR_OK, Sign("SM2_LOGIN", message, signature));
    EXPECT_TRUE(Verifies(containers[0].certificateDer, message, signature));

    unsigned char empty[128];
    uint32_t length = sizeof empty;
    const std::string name = "SM2_SIGN";
    // A null message of length 0 is signed as the empty message.
    ASSERT_EQ(SAR_OK, saf.eccSign(app, Bytes(name), Size(name), SAF_ALG_SM2_SM3, nullptr, 0, empty, &length));
    EXPECT_TRUE(Verifies(containers[1].certificateDer, "", std::string(reinterpret_cast<char*>(empty), length)));
}

TEST_F(SoftTokenTest, ReportsTheLengthNeededWhenTheSignatureDoesNotFit)
{
    ASSERT_EQ(SAR_OK, Login(kPin));
    std::string signature;
    // Both a short buffer and a zero capacity return the needed length of at least 70.
    EXPECT_EQ(SAR_BUFFER_TOO_SMALL, Sign("SM2_SIGN", "data", signature, 8));
    EXPECT_GE(signature.size(), 70u);
    EXPECT_EQ(SAR_BUFFER_TOO_SMALL, Sign("SM2_SIGN", "data", signature, 0));
    EXPECT_GE(signature.size(), 70u);
}

TEST_F(SoftTokenTest, RefusesWhatItCannotSign)
{
    ASSERT_EQ(SAR_OK, Login(kPin));
    std::string signature;
    EXPECT_EQ(SAR_NO_CONTAINER, Sign("SM2_OTHER", "data", signature));
    uint32_t length = 128;
    unsigned char out[128];
    const std::string name = "SM2_SIGN";
    EXPECT_EQ(SAR_NOT_SUPPORTED, saf.eccSign(app, Bytes(name), Size(name), 1, Bytes(name), 1, out, &length));
    EXPECT_EQ(SAR_NOT_SUPPORTED,
              saf.rsaSign(app, Bytes(name), Size(name), SAF_ALG_SM2_SM3, Bytes(name), 1, out, &length));
    // A null message with a nonzero length is refused.
    EXPECT_EQ(SAR_INVALID_PARAM, saf.eccSign(app, Bytes(name), Size(name), SAF_ALG_SM2_SM3, nullptr, 4, out, &length));
}

TEST_F(SoftTokenTest, ReadsTheSealTextAsAZeroTerminatedText)
{
    ASSERT_EQ(SAR_OK, Login(kPin));
    // The buffer is filled with 'x' so the terminator and any untouched bytes show up.
    std::vector<unsigned char> buffer(kUserDataSize, 'x');
    const std::string name = "SM2_LOGIN";
    ASSERT_EQ(SAR_OK, saf.readUsrDataFile(app, Bytes(name), Size(name), SAF_USER_DATA_SEALS, SAF_USER_TYPE_USER, 0,
                                          kUserDataSize, buffer.data()));
    EXPECT_EQ(SealText(), reinterpret_cast<const char*>(buffer.data()));

    std::fill(buffer.begin(), buffer.end(), 'x');
    ASSERT_EQ(SAR_OK, saf.readUsrDataFile(app, Bytes(name), Size(name), SAF_USER_DATA_SEALS, SAF_USER_TYPE_USER, 0, 10,
                                          buffer.data()));
    // With room for 10, nine characters and a NUL are written, and byte 10 keeps its 'x'.
    EXPECT_EQ(SealText().substr(0, 9), reinterpret_cast<const char*>(buffer.data()));
    EXPECT_EQ('x', buffer[10]);

    EXPECT_EQ(SAR_FILE_NOT_FOUND, saf.readUsrDataFile(app, Bytes(name), Size(name), 35, SAF_USER_TYPE_USER, 0,
                                                      kUserDataSize, buffer.data()));
}

TEST_F(SoftTokenTest, ASealTextOfAnyLengthIsStoredAndReadInPieces)
{
    std::string text;
    // Builds at least 40000 characters, so reads of up to 16383 characters take three pieces.
    for (int i = 0; text.size() < 40000; ++i)
        text += std::to_string(i) + ",";
    ASSERT_EQ(softkey::CreateResult::Created, softkey::CreateToken(folder, containers, text, kPin, true));
    Reinitialize();
    const std::string name = "SM2_LOGIN";
    std::string read;
    std::vector<unsigned char> buffer(kUserDataSize);
    for (;;) {
        ASSERT_EQ(SAR_OK, saf.readUsrDataFile(app, Bytes(name), Size(name), SAF_USER_DATA_SEALS, SAF_USER_TYPE_USER,
                                              Size(read), kUserDataSize, buffer.data()));
        const std::string piece = reinterpret_cast<const char*>(buffer.data());
        read += piece;
        if (piece.size() < kUserDataSize - 1)
            break;
    }
    EXPECT_EQ(text, read);
    // An offset one past the end of the text is refused.
    EXPECT_EQ(SAR_INVALID_PARAM, saf.readUsrDataFile(app, Bytes(name), Size(name), SAF_USER_DATA_SEALS,
                                                     SAF_USER_TYPE_USER, Size(text) + 1, kUserDataSize, buffer.data()));
}

TEST_F(SoftTokenTest, SixWrongPinsLockTheTokenUntilItIsCreatedAgain)
{
    uint32_t remaining = 99;
    // left-- > 0 counts the reported tries from SAF_PIN_TRIES - 1 down to 0.
    for (uint32_t left = SAF_PIN_TRIES; left-- > 0;) {
        EXPECT_EQ(SAR_PIN_INCORRECT, Login("000000", remaining));
        EXPECT_EQ(left, remaining);
    }
    remaining = 99;
    EXPECT_EQ(SAR_PIN_LOCKED, Login(kPin, remaining));
    EXPECT_EQ(0u, remaining);
    EXPECT_NE(SAR_OK, IsLogin());

    // The lock survives a new handle, because the failures are kept in the token folder.
    Reinitialize();
    EXPECT_EQ(SAR_PIN_LOCKED, Login(kPin));

    // Without replacing, an existing token is kept and reported; replacing it clears the lock.
    EXPECT_EQ(softkey::CreateResult::KeyExists, softkey::CreateToken(folder, containers, SealText(), kPin, false));
    ASSERT_EQ(softkey::CreateResult::Created, softkey::CreateToken(folder, containers, SealText(), kPin, true));
    Reinitialize();
    EXPECT_EQ(SAR_OK, Login(kPin));
}

TEST_F(SoftTokenTest, ARightPinRestoresEveryTry)
{
    uint32_t remaining = 0;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(SAR_PIN_INCORRECT, Login("135790", remaining));
    // Five wrong PINs leave one try, and the right PIN then restores all of them.
    EXPECT_EQ(1u, remaining);
    EXPECT_EQ(SAR_OK, Login(kPin, remaining));
    EXPECT_EQ(SAF_PIN_TRIES, remaining);
    EXPECT_EQ(SAR_PIN_INCORRECT, Login("135790", remaining));
    EXPECT_EQ(SAF_PIN_TRIES - 1, remaining);
}

TEST_F(SoftTokenTest, LogoutForgetsTheKeys)
{
    EXPECT_EQ(SAR_NOT_LOGIN, IsLogin());
    ASSERT_EQ(SAR_OK, Login(kPin));
    EXPECT_EQ(SAR_OK, IsLogin("SM2_SIGN"));
    ASSERT_EQ(SAR_OK, saf.logout(app, SAF_USER_TYPE_USER));
    EXPECT_EQ(SAR_NOT_LOGIN, IsLogin());
    std::string signature;
    EXPECT_EQ(SAR_NOT_LOGIN, Sign("SM2_SIGN", "data", signature));

    ASSERT_EQ(SAR_OK, Login(kPin));
    // A wrong PIN after a successful login also ends the login.
    EXPECT_EQ(SAR_PIN_INCORRECT, Login("wrong"));
    EXPECT_EQ(SAR_NOT_LOGIN, IsLogin());
}

TEST_F(SoftTokenTest, InitialisingALiveHandleStartsAnew)
{
    ASSERT_EQ(SAR_OK, Login(kPin));
    // Initializing a handle that is still live starts a new session without the earlier login.
    ASSERT_EQ(SAR_OK, saf.initialize(&app, kConfig));
    EXPECT_EQ(SAR_NOT_LOGIN, IsLogin());
}

TEST_F(SoftTokenTest, AMissingTokenIsNotFoundAndAnEmptyOneHasNoCertificates)
{
    const std::string missing = temp.Path() + "/none";
    ASSERT_EQ(0, setenv("SOLVANE_SOFTKEY", missing.c_str(), 1));
    void* handle = nullptr;
    // A missing folder is reported as not found, and initialize creates nothing.
    EXPECT_EQ(SAR_TOKEN_NOT_FOUND, saf.initialize(&handle, kConfig)) << "no folder";
    EXPECT_EQ(nullptr, handle);
    EXPECT_FALSE(ofdTest::Exists(missing));
    ASSERT_TRUE(std::filesystem::create_directory(missing));
    EXPECT_EQ(SAR_TOKEN_NOT_FOUND, saf.initialize(&handle, kConfig)) << "a folder without a token";
    ASSERT_TRUE(ofdTest::WriteText(temp.Path() + "/file", "not a folder"));
    ASSERT_EQ(0, setenv("SOLVANE_SOFTKEY", (temp.Path() + "/file").c_str(), 1));
    EXPECT_EQ(SAR_IO_ERROR, saf.initialize(&handle, kConfig)) << "a file where the folder should be";
    ASSERT_EQ(0, unsetenv("SOLVANE_SOFTKEY"));
    // With neither SOLVANE_SOFTKEY nor HOME set there is no folder to look in; HOME is put back
    // afterwards.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    ASSERT_EQ(0, unsetenv("HOME"));
    EXPECT_EQ(SAR_TOKEN_NOT_FOUND, saf.initialize(&handle, kConfig)) << "nowhere to look";
    ASSERT_EQ(0, setenv("HOME", home.c_str(), 1));

    ASSERT_EQ(0, setenv("SOLVANE_SOFTKEY", missing.c_str(), 1));
    // A token with no containers lists no certificates and has no container to log in to.
    ASSERT_EQ(softkey::CreateResult::Created, softkey::CreateToken(missing, {}, SealText(), kPin, false));
    Reinitialize();
    EXPECT_EQ(0u, CertificateCount());
    EXPECT_EQ(SAR_NO_CONTAINER, Login(kPin));
}

TEST_F(SoftTokenTest, LongPinsCountInFull)
{
    const std::string pin(100, 'p');
    ASSERT_EQ(softkey::CreateResult::Created, softkey::CreateToken(folder, containers, SealText(), pin, true));
    Reinitialize();
    // The whole PIN counts: its first 16 or 99 characters are wrong.
    EXPECT_EQ(SAR_PIN_INCORRECT, Login(pin.substr(0, 99)));
    EXPECT_EQ(SAR_PIN_INCORRECT, Login(pin.substr(0, 16)));
    EXPECT_EQ(SAR_OK, Login(pin));
}

TEST_F(SoftTokenTest, KeepsNeitherThePinNorThePlainKeys)
{
    const std::string pin = "distinctive-pin-7391";
    ASSERT_EQ(softkey::CreateResult::Created, softkey::CreateToken(folder, containers, SealText(), pin, true));
    // No stored file may hold the PIN or a PEM private-key header.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_directory())
            continue;
        const std::string content = ofdTest::ReadText(entry.path().string());
        EXPECT_EQ(std::string::npos, content.find(pin)) << entry.path();
        EXPECT_EQ(std::string::npos, content.find("PRIVATE KEY")) << entry.path();
    }
}

TEST_F(SoftTokenTest, OnlyTheOwnerCanReadTheToken)
{
    // The wrong login runs before the listing, so any file a failed login writes is checked too.
    EXPECT_EQ(SAR_PIN_INCORRECT, Login("000000"));
    struct stat status {};
    ASSERT_EQ(0, stat(folder.c_str(), &status));
    // The folder and its subfolders are 0700 and each file 0600.
    EXPECT_EQ(0700u, status.st_mode & 0777);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
        ASSERT_EQ(0, stat(entry.path().c_str(), &status));
        EXPECT_EQ(entry.is_directory() ? 0700u : 0600u, status.st_mode & 0777) << entry.path();
    }
    std::sort(names.begin(), names.end());
    // The seal files of the SKF interface beside the SAF interface's user data file.
    EXPECT_EQ((std::vector<std::string>{"failures", "files", "files/seal1.esl", "lock", kConfig, "token.dat",
                                        "userdata.34"}),
              names);
}

// Each process tries six wrong PINs and reports, per try, the tries left or 'L' for a locked token.
int TryWrongPins(const Saf& saf, int out)
{
    void* app = nullptr;
    if (saf.initialize(&app, kConfig) != SAR_OK)
        return 1;
    const std::string name = "SM2_LOGIN";
    const std::string pin = "999999";
    for (uint32_t i = 0; i < SAF_PIN_TRIES; ++i) {
        uint32_t remaining = 0;
        const uint32_t result = saf.login(app, SAF_USER_TYPE_USER, Bytes(name), Size(name), Bytes(pin), Size(pin),
                                          &remaining);
        // Each try is reported as one character: the digit of the tries left, 'L' when locked, '?'
        // for anything else.
        const char report = result == SAR_PIN_INCORRECT ? static_cast<char>('0' + remaining)
                            : result == SAR_PIN_LOCKED  ? 'L'
                                                        : '?';
        if (write(out, &report, 1) != 1)
            return 1;
    }
    // Returns 0 only when every report was written and the handle closed.
    return saf.finalize(app) == SAR_OK ? 0 : 1;
}

TEST_F(SoftTokenTest, ProcessesTryingPinsTogetherGetSixTriesInAll)
{
    int channel[2];
    ASSERT_EQ(0, pipe(channel));
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child closes the read end and leaves with _exit, so the parent's test framework and
        // exit handlers do not run in it.
        if (child == 0) {
            close(channel[0]);
            _exit(TryWrongPins(saf, channel[1]));
        }
        children.push_back(child);
    }
    // The parent closes its write end, so the read loop ends once both children have exited.
    close(channel[1]);
    std::string reports;
    char report = 0;
    while (read(channel[0], &report, 1) == 1)
        reports += report;
    close(channel[0]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::sort(reports.begin(), reports.end());
    // Sorted, the twelve reports show six wrong tries shared across both processes, counting 5
    // down to 0, and six refusals as locked.
    EXPECT_EQ("012345LLLLLL", reports);
    EXPECT_EQ("6\n", ofdTest::ReadText(folder + "/failures"));
    EXPECT_EQ(SAR_PIN_LOCKED, Login(kPin));
}

TEST_F(SoftTokenTest, RefusesUnknownHandlesAndBadArguments)
{
    int other = 0;
    SafCertList list{};
    // The address of a local int is not a handle the library issued.
    EXPECT_EQ(SAR_INVALID_HANDLE, saf.enumCertificates(&other, &list));
    EXPECT_EQ(SAR_INVALID_HANDLE, saf.finalize(nullptr));
    const std::string name = "SM2_LOGIN";
    EXPECT_EQ(SAR_INVALID_HANDLE, saf.isLogin(&other, Bytes(name), Size(name), SAF_USER_TYPE_USER));
    EXPECT_EQ(SAR_INVALID_PARAM, saf.enumCertificates(app, nullptr));
    EXPECT_EQ(SAR_NO_CONTAINER, IsLogin("SM2"));
    EXPECT_EQ(SAR_NOT_SUPPORTED, saf.logout(app, 0));

    void* handle = nullptr;
    // A configuration name leading out of the folder is refused, as is a null one, and the handle
    // stays null.
    EXPECT_EQ(SAR_INVALID_PARAM, saf.initialize(&handle, "../saf_cfg_watch.dat"));
    EXPECT_EQ(SAR_INVALID_PARAM, saf.initialize(&handle, nullptr));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(SAR_OK, saf.config(nullptr, 11, &list.count, 4));
}

TEST_F(SoftTokenTest, ADamagedTokenIsReportedNotRead)
{
    const std::string token = ofdTest::ReadText(folder + "/token.dat");
    ASSERT_GT(token.size(), 100u);
    // Truncation to 0, 3 or 40 octets, one octet short, or one extra octet at the end is each
    // reported as damaged.
    for (const size_t cut : {size_t{0}, size_t{3}, size_t{40}, token.size() - 1}) {
        ASSERT_TRUE(ofdTest::WriteText(folder + "/token.dat", token.substr(0, cut)));
        void* handle = nullptr;
        EXPECT_EQ(SAR_TOKEN_DAMAGED, saf.initialize(&handle, kConfig)) << cut;
    }
    ASSERT_TRUE(ofdTest::WriteText(folder + "/token.dat", token + "x"));
    void* handle = nullptr;
    EXPECT_EQ(SAR_TOKEN_DAMAGED, saf.initialize(&handle, kConfig));

    // A failure count that is not a number makes login report an I/O error.
    ASSERT_TRUE(ofdTest::WriteText(folder + "/failures", "many\n"));
    EXPECT_EQ(SAR_IO_ERROR, Login(kPin));
}

TEST(SoftTokenCreation, RefusesKeysThatDoNotMatchTheirCertificates)
{
    ofdZlib::TempFolder temp;
    ASSERT_TRUE(temp.IsValid());
    softkey::Container login = MakeContainer("SM2_LOGIN");
    softkey::Container sign = MakeContainer("SM2_SIGN");
    // Swapping the private keys makes each key mismatch its certificate.
    std::swap(login.privateKeyPem, sign.privateKeyPem);
    EXPECT_EQ(softkey::CreateResult::Unusable, softkey::CreateToken(temp.Path() + "/a", {login, sign}, SealText(), kPin, false));
    EXPECT_EQ(softkey::CreateResult::Unusable,
              softkey::CreateToken(temp.Path() + "/b", {MakeContainer("SM2"), MakeContainer("SM2")}, "", kPin, false));
    EXPECT_EQ(softkey::CreateResult::Unusable, softkey::CreateToken(temp.Path() + "/c", {MakeContainer("SM2")}, "", "", false));
    // A refused token leaves no folder behind.
    EXPECT_FALSE(ofdTest::Exists(temp.Path() + "/a"));
    EXPECT_EQ(softkey::CreateResult::Created, softkey::CreateToken(temp.Path() + "/d", {MakeContainer("SM2")}, "", kPin, false));
    // A path below a regular file cannot be created, so nothing is written.
    EXPECT_EQ(softkey::CreateResult::NotWritten,
              softkey::CreateToken(temp.Path() + "/d/token.dat/x", {MakeContainer("SM2")}, "", kPin, false));
}

TEST(SoftTokenFolder, FollowsTheEnvironmentElseTheHomeFolder)
{
    ASSERT_EQ(0, setenv("SOLVANE_SOFTKEY", "/somewhere/token", 1));
    EXPECT_EQ("/somewhere/token", softkey::DefaultTokenFolder());
    ASSERT_EQ(0, unsetenv("SOLVANE_SOFTKEY"));
    ASSERT_EQ(0, setenv("HOME", "/home/someone", 1));
    // Without the variable the folder sits under HOME at .local/share/SolvaneOFD/softkey.
    EXPECT_EQ("/home/someone/.local/share/SolvaneOFD/softkey", softkey::DefaultTokenFolder());
}

}  // namespace
