/*
 * Exercises the digest, Base64, hash-check and signature-verification entry points of
 * AlgorithmMgr, DigestChecker and the C-level functions against reference results computed
 * directly with OpenSSL. Small helpers view std::string as byte buffers, build deterministic test
 * data and wrap OpenSSL objects in unique_ptr so each is freed by its matching free function.
 * Digest tests write their inputs into a per-test temporary folder. SM2 tests make a fresh key for
 * each test and sign with OpenSSL, then hand the public point and the split r/s values to the
 * verifier. RSA tests share one 2048-bit key, created before the first RSA test and freed after
 * the last.
 */
#include "AlgorithmMgr.h"
#include "Base64Coder.h"
#include "CryptoLayer.h"
#include "DigestChecker.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ofdAlg::AlgorithmMgr;
using ofdAlg::DigestChecker;
using ofdAlg::SM2SignResult;

namespace {

// Adapts an OpenSSL free function into a unique_ptr deleter, so each alias below releases its
// object with the matching function when it leaves scope.
template <typename T, void (*Free)(T*)>
struct Releaser {
    void operator()(T* object) const { Free(object); }
};
using PKey = std::unique_ptr<EVP_PKEY, Releaser<EVP_PKEY, EVP_PKEY_free>>;
using PKeyContext = std::unique_ptr<EVP_PKEY_CTX, Releaser<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Releaser<EVP_MD_CTX, EVP_MD_CTX_free>>;
using BigNum = std::unique_ptr<BIGNUM, Releaser<BIGNUM, BN_free>>;
using Bio = std::unique_ptr<BIO, Releaser<BIO, BIO_free_all>>;
using Certificate = std::unique_ptr<X509, Releaser<X509, X509_free>>;

// Reinterprets the string's own storage without copying; the pointer is only valid while that
// string lives unchanged, which for a temporary means until the end of the full expression.
const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The APIs under test take int lengths, so sizes are narrowed here.
int Size(const std::string& text)
{
    return static_cast<int>(text.size());
}

// Turns each pair of hex digits into one byte, e.g. "0aff" becomes "\x0a\xff"; a trailing odd
// digit is dropped and a non-hex pair makes std::stoi throw.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Reference one-shot digest from OpenSSL; on failure the mismatch is recorded and the bytes
// written so far (length stays 0) are returned.
std::string Digest(const EVP_MD* md, const std::string& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(data.data(), data.size(), out, &length, md, nullptr));
    return std::string(reinterpret_cast<const char*>(out), length);
}

// Encoding under test: AlgorithmMgr's Base64, which inserts "\r\n" line breaks.
std::string Base64Lines(const std::string& bytes)
{
    return AlgorithmMgr().base64Encode(Bytes(bytes), Size(bytes));
}

// Reference encoding of the whole string with no line breaks, used to check Base64Lines once its
// breaks are removed.
std::string Unbroken(const std::string& bytes)
{
    std::ostringstream text;
    ofdPublic::Base64Coder::Encode(Bytes(bytes), 0, Size(bytes), text);
    return text.str();
}

// Deterministic non-trivial bytes: i*151 repeats every 256 positions, so i/256 shifts each block;
// i=1 gives 151, i=256 gives 38657, which truncates to 1.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 151 + i / 256);
    return bytes;
}

// ---- Base64 with line breaks ----

TEST(AlgorithmMgrBase64Test, BreaksTheLineAfterEvery76Characters)
{
    // Each 57 input bytes become 76 characters, and a break follows every complete 57-byte run
    // even at the end: 56 bytes give 76 characters with no break, 57 bytes give 76 characters plus
    // a trailing break, 114 bytes give breaks at 76 and 76+2+76=154.
    struct Case {
        size_t bytes;
        std::vector<size_t> breaks;  // positions of "\r\n" in the text
    } cases[] = {{0, {}}, {3, {}}, {56, {}}, {57, {76}}, {58, {76}}, {113, {76}}, {114, {76, 154}}, {115, {76, 154}}};
    for (const Case& c : cases) {
        const std::string bytes = Pattern(c.bytes);
        std::string text = Base64Lines(bytes);
        // Breaks are removed from the last one back, because the listed positions count the
        // earlier breaks still present in the text.
        for (auto at = c.breaks.rbegin(); at != c.breaks.rend(); ++at) {
            ASSERT_EQ("\r\n", text.substr(*at, 2)) << c.bytes;
            text.erase(*at, 2);
        }
        EXPECT_EQ(Unbroken(bytes), text) << c.bytes;
    }
    // 58 bytes make 20 groups (80 characters) plus one break, so 82 in all, and the final group of
    // one byte ends in two padding characters.
    const std::string tail = Base64Lines(Pattern(58));
    EXPECT_EQ(82u, tail.size());
    EXPECT_EQ("==", tail.substr(80));
}

// The length argument counts the break characters, e.g. 10 for "AQID\r\nBA==", and the decoder
// skips the break between groups.
TEST(AlgorithmMgrBase64Test, DecodeSkipsLineBreaksBetweenGroupsAndCounts)
{
    int count = 0;
    EXPECT_EQ(std::string("\x01\x02\x03\x04"), AlgorithmMgr().base64Decode("AQID\r\nBA==", 10, count));
    EXPECT_EQ(4, count);

    // count is added to, not reset: it starts at 5, and 7 decoded bytes leave it at 12.
    count = 5;
    EXPECT_EQ(std::string("\x01\x02\x03\x04\x05\x06\x07"), AlgorithmMgr().base64Decode("AQIDBAUG\r\nBw==", 14, count));
    EXPECT_EQ(12, count);
}

// Characters outside the alphabet decode as zero: in "/ //" the space counts as 0, so the bits
// 111111 000000 111111 111111 give FC 0F FF.
TEST(AlgorithmMgrBase64Test, DecodeTakesForeignCharactersAsZero)
{
    int count = 0;
    EXPECT_EQ(std::string("\xfc\x0f\xff"), AlgorithmMgr().base64Decode("/ //", 4, count));
    // A trailing '=' still acts as padding, so this four-character group yields two bytes; an
    // incomplete three-character group and a null input yield nothing, leaving count at 3+2+0+0 =
    // 5.
    EXPECT_EQ(std::string("\x00\x00", 2), AlgorithmMgr().base64Decode("=\xe4\x00=", 4, count));
    EXPECT_EQ("", AlgorithmMgr().base64Decode("QUJ", 3, count));
    EXPECT_EQ("", AlgorithmMgr().base64Decode(nullptr, 8, count));
    EXPECT_EQ(5, count);
}

// Round trip over every seventh length from 0 to 294, covering every remainder modulo 3 and inputs
// with several line breaks; count must equal the input length.
TEST(AlgorithmMgrBase64Test, DecodeReversesEncode)
{
    for (size_t length = 0; length < 300; length += 7) {
        const std::string bytes = Pattern(length);
        const std::string text = Base64Lines(bytes);
        int count = 0;
        EXPECT_EQ(bytes, AlgorithmMgr().base64Decode(text.c_str(), Size(text), count)) << length;
        EXPECT_EQ(Size(bytes), count);
    }
}

// ---- Digests ----

struct KnownDigest {
    // A digest code and the hex digest of "abc" it must produce.
    unsigned long code;
    const char* hexOfAbc;
};

// Reference digests kept as strings so the table below can point at their c_str().
const std::string kSha512OfAbc =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
const std::string kSm3OfAbc = "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0";
const std::string kSm3OfNothing = "1ab21d8355cfa17f8e61194831e81a8f22bec8c728fefb747ed035eb5082aa2b";

// DIGEST_SHA and DIGEST_SHA1 select the same digest, and the codes 0 and 999999 show that an
// unknown code falls back to SM3.
const KnownDigest kDigestsOfAbc[] = {
    {DIGEST_MD5, "900150983cd24fb0d6963f7d28e17f72"},
    {DIGEST_SHA, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {DIGEST_SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {DIGEST_SHA224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {DIGEST_SHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {DIGEST_SHA384,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {DIGEST_SHA512, kSha512OfAbc.c_str()},
    {DIGEST_SM3, kSm3OfAbc.c_str()},
    {0, kSm3OfAbc.c_str()},
    {999999, kSm3OfAbc.c_str()},
};

// Gives each test its own temporary folder for input files.
class DigestTest : public testing::Test {
protected:
    // Writes content to a file in the folder and returns its path; a write failure is recorded but
    // the path is still returned.
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string path = m_folder.Path() + "/" + name;
        EXPECT_TRUE(ofdTest::WriteText(path, content));
        return path;
    }

    ofdZlib::TempFolder m_folder;
};

// The raw digest from hashDigest must match the reference bytes, while hashAlgorithm and
// hashAlgorithmWithFilePath must both return the line-broken Base64 of those bytes, for every code
// including the fallback ones.
TEST_F(DigestTest, EveryCodeSelectsItsDigestInMemoryAndInFiles)
{
    const std::string path = WriteFile("abc.txt", "abc");
    for (const KnownDigest& known : kDigestsOfAbc) {
        const std::string expected = FromHex(known.hexOfAbc);
        unsigned char digest[DIGEST_MAX_LENGTH];
        unsigned int length = 0;
        ASSERT_EQ(CRYPTO_OK, hashDigest(known.code, Bytes("abc"), 3, digest, &length));
        EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(digest), length)) << known.code;

        std::string fromMemory;
        std::string fromFile;
        EXPECT_EQ(0, AlgorithmMgr().hashAlgorithm(known.code, Bytes("abc"), 3, fromMemory));
        EXPECT_EQ(0, AlgorithmMgr().hashAlgorithmWithFilePath(known.code, path, fromFile));
        EXPECT_EQ(Base64Lines(expected), fromMemory) << known.code;
        EXPECT_EQ(Base64Lines(expected), fromFile) << known.code;
    }
}

// Fixed SM3 values in Base64 for a file holding "abc" and for an empty file; the last check ties
// the empty-file result to its hex reference.
TEST_F(DigestTest, Sm3OfAFileMatchesTheKnownValues)
{
    std::string digest;
    EXPECT_EQ(0, AlgorithmMgr().hashAlgorithmWithFilePath(DIGEST_SM3, WriteFile("abc", "abc"), digest));
    EXPECT_EQ("Zsfw9GLu7dnR8tRr3BDk4kFnxIdc8veiKX2gK49LqOA=", digest);
    EXPECT_EQ(0, AlgorithmMgr().hashAlgorithmWithFilePath(DIGEST_SM3, WriteFile("empty", ""), digest));
    EXPECT_EQ("GrIdg1XPoX+OYRlIMegajyK+yMco/vt0ftA161CCqis=", digest);
    EXPECT_EQ(Base64Lines(FromHex(kSm3OfNothing)), digest);
}

// A 64-byte digest encodes to 88 characters, and the break after the first 57 bytes at position 76
// brings the total to 90.
TEST_F(DigestTest, ASha512DigestSpansTwoLines)
{
    std::string digest;
    EXPECT_EQ(0, AlgorithmMgr().hashAlgorithmWithFilePath(DIGEST_SHA512, WriteFile("abc", "abc"), digest));
    EXPECT_EQ(90u, digest.size());
    EXPECT_EQ("\r\n", digest.substr(76, 2));
}

// 3*65536+7 bytes make an input that overruns three 65536-byte blocks by 7, so a block-wise read
// must also handle a final partial block; the file digest must equal the in-memory one.
TEST_F(DigestTest, FilesLargerThanOneChunkAreDigestedWhole)
{
    const std::string content = Pattern(3 * 65536 + 7);
    for (unsigned long code : {DIGEST_SM3, DIGEST_SHA256}) {
        std::string fromFile;
        std::string fromMemory;
        EXPECT_EQ(0, AlgorithmMgr().hashAlgorithmWithFilePath(code, WriteFile("big", content), fromFile));
        EXPECT_EQ(0, AlgorithmMgr().hashAlgorithm(code, Bytes(content), Size(content), fromMemory));
        EXPECT_EQ(fromMemory, fromFile);
    }
}

// Each failing path must return its own error code and leave the previous output string untouched.
TEST_F(DigestTest, FailuresLeaveTheOutputAlone)
{
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {m_folder.Path() + "/missing", CRYPTO_ERR_OPEN_FILE},
        {m_folder.Path(), CRYPTO_ERR_READ_FILE},  // a folder opens but does not read
        {"", CRYPTO_ERR_MISSING_ARGUMENT},
    };
    for (const Case& c : cases) {
        std::string digest = "stale";
        EXPECT_EQ(c.result, AlgorithmMgr().hashAlgorithmWithFilePath(DIGEST_SM3, c.path, digest)) << c.path;
        EXPECT_EQ("stale", digest);
    }
}

// Each call nulls or zeroes one argument; for hashDigestWithFilePath the 4 is the length of the
// path "/tmp". A negative length to hashAlgorithm is refused too and leaves the output alone.
TEST(DigestArgumentsTest, MissingArgumentsAreRefused)
{
    unsigned char digest[DIGEST_MAX_LENGTH];
    unsigned int length = 0;
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, hashDigest(DIGEST_SM3, nullptr, 3, digest, &length));
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, hashDigest(DIGEST_SM3, Bytes("abc"), 0, digest, &length));
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, hashDigest(DIGEST_SM3, Bytes("abc"), 3, nullptr, &length));
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, hashDigest(DIGEST_SM3, Bytes("abc"), 3, digest, nullptr));
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, hashDigestWithFilePath(DIGEST_SM3, nullptr, 4, digest, &length));
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, hashDigestWithFilePath(DIGEST_SM3, "/tmp", 0, digest, &length));
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, hashDigestWithFilePath(DIGEST_SM3, "/tmp", 4, nullptr, &length));
    std::string out = "stale";
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, AlgorithmMgr().hashAlgorithm(DIGEST_SM3, Bytes("abc"), -1, out));
    EXPECT_EQ("stale", out);
}

// ---- Digest checker ----

TEST_F(DigestTest, CheckerAcceptsEveryNameInAnyCase)
{
    // The expected value is the Base64 file digest; the SM3 name is accepted only in OID form, and
    // "Sha" selects SHA-1.
    const std::string path = WriteFile("abc", "abc");
    struct Case {
        const char* name;
        unsigned long code;
    } cases[] = {{"1.2.156.10197.1.401", DIGEST_SM3}, {"md5", DIGEST_MD5},       {"SHA1", DIGEST_SHA1},
                 {"Sha", DIGEST_SHA1},                {"sha224", DIGEST_SHA224}, {"sha256", DIGEST_SHA256},
                 {"SHA384", DIGEST_SHA384},           {"Sha512", DIGEST_SHA512}};
    for (const Case& c : cases) {
        std::string expected;
        ASSERT_EQ(0, AlgorithmMgr().hashAlgorithmWithFilePath(c.code, path, expected));
        EXPECT_EQ(CRYPTO_OK, DigestChecker::hashCheck(path, c.name, expected)) << c.name;
        EXPECT_EQ(CRYPTO_OK, AlgorithmMgr().hashCheck(path, c.name, expected)) << c.name;
        // Lower-casing a Base64 digest changes it, and the checker must report a difference, so
        // the comparison is case-sensitive; the ASSERT_NE makes sure the copy really differs.
        std::string lower = expected;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char x) { return std::tolower(x); });
        ASSERT_NE(expected, lower);
        EXPECT_EQ(CRYPTO_ERR_DIGEST_DIFFERS, DigestChecker::hashCheck(path, c.name, lower)) << c.name;
    }
}

// Only exact names are known: hyphens, spaces, the plain name "SM3" and a longer OID are all
// refused, while an empty name or empty expected digest counts as a missing argument.
TEST_F(DigestTest, CheckerRefusesUnknownNamesAndEmptyArguments)
{
    const std::string path = WriteFile("abc", "abc");
    for (const char* name : {"SHA-256", "SM3", "sha 256", "SHA256 ", "1.2.156.10197.1.401.1"})
        EXPECT_EQ(CRYPTO_ERR_UNKNOWN_ALGORITHM, DigestChecker::hashCheck(path, name, "x")) << name;
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, DigestChecker::hashCheck(path, "", "x"));
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, DigestChecker::hashCheck(path, "SHA256", ""));
}

// An empty path and a missing file both report CRYPTO_ERR_NO_FILE, and a folder reports a read
// error, all without printing anything to stdout or stderr.
TEST_F(DigestTest, CheckerReportsFileProblemsByResultOnly)
{
    struct Case {
        std::string path;
        unsigned int result;
    } cases[] = {
        {"", CRYPTO_ERR_NO_FILE},
        {m_folder.Path() + "/missing", CRYPTO_ERR_NO_FILE},
        {m_folder.Path(), CRYPTO_ERR_READ_FILE},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, static_cast<unsigned int>(DigestChecker::sha256HashCheck(c.path, "x"))) << c.path;
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
    }
}

// A file with no permissions opens for nobody but the superuser, so the test is skipped when run
// as root.
TEST_F(DigestTest, CheckerReportsAFileThatCannotBeOpened)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop the superuser";
    const std::string path = WriteFile("locked", "abc");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRYPTO_ERR_OPEN_FILE, DigestChecker::md5HashCheck(path, "x"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// ---- SM2 ----

const std::string kUserId = "1234567812345678";

// A fresh SM2 key pair generated by OpenSSL.
PKey MakeSm2Key()
{
    return PKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2"));
}

// The public key as an octet string; for SM2's 256-bit curve the uncompressed form is 0x04
// followed by X and Y, 65 bytes.
std::string PublicPoint(const EVP_PKEY* key)
{
    unsigned char point[65];
    size_t length = 0;
    EXPECT_EQ(1, EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length));
    return std::string(reinterpret_cast<const char*>(point), length);
}

// Parses a DER ECDSA-Sig into r and s, each written big-endian and left-padded with zeros to the
// full array width; on a parse failure the default result is returned.
SM2SignResult SplitSignature(const std::string& der)
{
    SM2SignResult result;
    const unsigned char* next = Bytes(der);
    ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &next, static_cast<long>(der.size()));
    EXPECT_NE(nullptr, signature);
    if (!signature)
        return result;
    result.rLength = BN_bn2binpad(ECDSA_SIG_get0_r(signature), result.r, sizeof result.r);
    result.sLength = BN_bn2binpad(ECDSA_SIG_get0_s(signature), result.s, sizeof result.s);
    ECDSA_SIG_free(signature);
    return result;
}

// Signs like a signer of GB/T 32918.2: SM3 over Z(id) ‖ message.
SM2SignResult SignMessage(EVP_PKEY* key, const std::string& message, const std::string& id)
{
    // Setting the id makes OpenSSL hash Z(id) ahead of the message; the key context belongs to the
    // digest context and is not freed separately. A 128-byte buffer holds the DER of two 32-byte
    // integers.
    const DigestContext context(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;
    EXPECT_EQ(1, EVP_DigestSignInit_ex(context.get(), &keyContext, "SM3", nullptr, nullptr, key, nullptr));
    EXPECT_EQ(1, EVP_PKEY_CTX_set1_id(keyContext, id.data(), id.size()));
    unsigned char der[128];
    size_t length = sizeof der;
    EXPECT_EQ(1, EVP_DigestSign(context.get(), der, &length, Bytes(message), message.size()));
    return SplitSignature(std::string(reinterpret_cast<const char*>(der), length));
}

// Signs a 32-byte e as it stands.
SM2SignResult SignDigest(EVP_PKEY* key, const std::string& e)
{
    // Raw signing of the given bytes as e, with no hashing in between.
    const PKeyContext context(EVP_PKEY_CTX_new(key, nullptr));
    unsigned char der[128];
    size_t length = sizeof der;
    EXPECT_EQ(1, EVP_PKEY_sign_init(context.get()));
    EXPECT_EQ(1, EVP_PKEY_sign(context.get(), der, &length, Bytes(e), e.size()));
    return SplitSignature(std::string(reinterpret_cast<const char*>(der), length));
}

// A digest of any length as the 32-byte integer modulo the group order that stands for it.
std::string AsFieldElement(EVP_PKEY* key, const std::string& digest)
{
    // Reduces a digest of any length modulo the group order n and pads it to 32 bytes; this is the
    // e a verifier must derive from an MD5 or SHA-512 digest for these signatures to check. The
    // order BIGNUM is freed through orderOwner.
    BIGNUM* order = nullptr;
    EXPECT_EQ(1, EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_ORDER, &order));
    const BigNum orderOwner(order);
    const BigNum value(BN_bin2bn(Bytes(digest), Size(digest), nullptr));
    const BigNum reduced(BN_new());
    BN_CTX* context = BN_CTX_new();
    EXPECT_EQ(1, BN_nnmod(reduced.get(), value.get(), order, context));
    BN_CTX_free(context);
    unsigned char out[32];
    EXPECT_EQ(32, BN_bn2binpad(reduced.get(), out, sizeof out));
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

// Mode 1 means the data is a message to digest, mode 0 means the data already is the digest, as
// the tests below show.
class Sm2Test : public testing::Test {
protected:
    int Verify(const std::string& data, const SM2SignResult& signature, int mode, const std::string& id = "",
               unsigned long code = DIGEST_SM3) const
    {
        return VerifyWithKey(m_point, data, signature, mode, id, code);
    }

    static int VerifyWithKey(const std::string& point, const std::string& data, const SM2SignResult& signature, int mode,
                      const std::string& id = "", unsigned long code = DIGEST_SM3)
    {
        // An empty id is passed as a null pointer with length 0, which the verifier takes as "no
        // user id".
        const unsigned char* userId = id.empty() ? nullptr : Bytes(id);
        return AlgorithmMgr().SM2_VerifySignData(code, userId, Size(id), Bytes(data), Size(data), Bytes(point),
                                                 Size(point), signature, mode);
    }

    // m_key must be declared before m_point, since m_point is derived from m_key and members are
    // initialised in declaration order.
    const std::string m_message = "<ofd:Signature>digest of every package file</ofd:Signature>";
    PKey m_key = MakeSm2Key();
    std::string m_point = PublicPoint(m_key.get());
};

// Each id is tried on its own signature; a changed id, no id or a changed message must all be
// refused.
TEST_F(Sm2Test, MessageModeWithUserIdVerifiesSignaturesOverTheIdentityPrefix)
{
    for (const std::string& id : {kUserId, std::string("ALICE123@YAHOO.COM"), std::string("x")}) {
        const SM2SignResult signature = SignMessage(m_key.get(), m_message, id);
        EXPECT_EQ(0, Verify(m_message, signature, 1, id)) << id;
        EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(m_message, signature, 1, id + "9")) << id;
        EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(m_message, signature, 1)) << id;
        EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(m_message + " ", signature, 1, id)) << id;
    }
}

// Without a user id the verifier hashes the message alone with no Z prefix, so passing an id then
// breaks the check.
TEST_F(Sm2Test, MessageModeWithoutUserIdDigestsTheMessageAlone)
{
    const SM2SignResult signature = SignDigest(m_key.get(), Digest(EVP_sm3(), m_message));
    EXPECT_EQ(0, Verify(m_message, signature, 1));
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(m_message, signature, 1, kUserId));
}

// In message mode MD5, SHA-1, SHA-256 and SHA-512 are used as named, while SHA-384, SHA-224 and
// unknown codes fall back to SM3; other-length digests are reduced to field elements first.
TEST_F(Sm2Test, MessageModeDigestFollowsTheCode)
{
    struct Case {
        unsigned long code;
        const EVP_MD* md;
    } cases[] = {{DIGEST_MD5, EVP_md5()},       {DIGEST_SHA, EVP_sha1()},      {DIGEST_SHA1, EVP_sha1()},
                 {DIGEST_SHA256, EVP_sha256()}, {DIGEST_SHA384, EVP_sm3()},    {DIGEST_SHA512, EVP_sha512()},
                 {DIGEST_SHA224, EVP_sm3()},    {DIGEST_SM3, EVP_sm3()},       {12345, EVP_sm3()}};
    for (const Case& c : cases) {
        const SM2SignResult signature = SignDigest(m_key.get(), AsFieldElement(m_key.get(), Digest(c.md, m_message)));
        EXPECT_EQ(0, Verify(m_message, signature, 1, "", c.code)) << c.code;
    }
    // A SHA-256 signature must not verify under the SM3 code.
    const SM2SignResult sha256 = SignDigest(m_key.get(), Digest(EVP_sha256(), m_message));
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(m_message, sha256, 1, "", DIGEST_SM3));
}

// In digest mode the data is taken as e unchanged, so the user id and digest code are ignored, and
// passing the message itself fails.
TEST_F(Sm2Test, DigestModeTakesTheDataAsTheDigestWhateverTheUserId)
{
    const std::string e = Digest(EVP_sm3(), m_message);
    const SM2SignResult signature = SignDigest(m_key.get(), e);
    EXPECT_EQ(0, Verify(e, signature, 0));
    EXPECT_EQ(0, Verify(e, signature, 0, kUserId));
    EXPECT_EQ(0, Verify(e, signature, 0, kUserId, DIGEST_MD5));
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(m_message, signature, 0));
}

// Flipping the low bit of the last byte of s must break the signature in either mode.
TEST_F(Sm2Test, AWrongSIsRefusedInBothModes)
{
    const std::string e = Digest(EVP_sm3(), m_message);
    SM2SignResult inDigestMode = SignDigest(m_key.get(), e);
    SM2SignResult inMessageMode = SignMessage(m_key.get(), m_message, kUserId);
    inDigestMode.s[31] ^= 1;
    inMessageMode.s[31] ^= 1;
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(e, inDigestMode, 0));
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(m_message, inMessageMode, 1, kUserId));
}

// Refused points: the 64 coordinate bytes with no prefix byte, Y altered so the point leaves the
// curve, all-zero bytes, a single zero byte, and coordinates of all 0xff, which exceed the field
// prime.
TEST_F(Sm2Test, APublicKeyOffTheCurveIsRefused)
{
    std::string offCurve = m_point;
    offCurve[64] = static_cast<char>(offCurve[64] ^ 1);
    const std::string e = Digest(EVP_sm3(), m_message);
    const SM2SignResult signature = SignDigest(m_key.get(), e);
    for (const std::string& point : {m_point.substr(1), offCurve, std::string(65, '\0'), std::string(1, '\0'),
                                     std::string("\x04") + std::string(64, '\xff')}) {
        EXPECT_EQ(CRYPTO_ERR_BAD_PUBLIC_KEY, VerifyWithKey(point, e, signature, 0)) << point.size();
        EXPECT_EQ(CRYPTO_ERR_BAD_PUBLIC_KEY, VerifyWithKey(point, m_message, signature, 1, kUserId)) << point.size();
    }
}

// Compressed form: X alone behind a prefix of 2 for even Y or 3 for odd Y, Y's parity being the
// low bit of its last byte.
TEST_F(Sm2Test, AcceptsACompressedPublicKey)
{
    std::string compressed = m_point.substr(0, 33);
    compressed[0] = static_cast<char>(2 + (m_point[64] & 1));
    const SM2SignResult signature = SignMessage(m_key.get(), m_message, kUserId);
    EXPECT_EQ(0, VerifyWithKey(compressed, m_message, signature, 1, kUserId));
}

// This overload takes r and s as separate pointers and lengths; each call nulls or zeroes one
// argument, the last one gives s a negative length.
TEST_F(Sm2Test, MissingArgumentsAreRefused)
{
    const std::string e = Digest(EVP_sm3(), m_message);
    const SM2SignResult signature = SignDigest(m_key.get(), e);
    const unsigned char* key = Bytes(m_point);
    const unsigned char* data = Bytes(e);
    const AlgorithmMgr mgr;
    const int results[] = {
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data, 32, nullptr, 65, signature.r, 32, signature.s, 32, 0),
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data, 32, key, 0, signature.r, 32, signature.s, 32, 0),
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, nullptr, 32, key, 65, signature.r, 32, signature.s, 32, 0),
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data, 0, key, 65, signature.r, 32, signature.s, 32, 0),
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data, 32, key, 65, nullptr, 32, signature.s, 32, 0),
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data, 32, key, 65, signature.r, 0, signature.s, 32, 0),
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data, 32, key, 65, signature.r, 32, nullptr, 32, 0),
        mgr.SM2_VerifySignData(DIGEST_SM3, nullptr, 0, data, 32, key, 65, signature.r, 32, signature.s, -32, 0),
    };
    for (int result : results)
        EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, result);

    // An r length of 33 is refused as a missing argument while the same signature with its real
    // length verifies.
    SM2SignResult overlong = signature;
    overlong.rLength = 33;
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, Verify(e, overlong, 0));
    EXPECT_EQ(0, Verify(e, signature, 0));
}

// Uses an externally supplied key and certificate when present: signs with the private key,
// verifies with the point from the certificate, and a one-character change of equal length must
// fail.
TEST(Sm2CorpusTest, VerifiesASignatureOfTheCorpusKeyWithItsCertificate)
{
    const std::string keys = std::string(SOLVANE_CORPUS_DIR) + "/keys/";
    if (!ofdTest::Exists(keys + "user_sm2_key.pem") || !ofdTest::Exists(keys + "user_sm2_cert.pem"))
        GTEST_SKIP() << "corpus keys absent";
    const Bio keyFile(BIO_new_file((keys + "user_sm2_key.pem").c_str(), "r"));
    const Bio certificateFile(BIO_new_file((keys + "user_sm2_cert.pem").c_str(), "r"));
    const PKey key(PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr));
    const Certificate certificate(PEM_read_bio_X509(certificateFile.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(key && certificate);
    const std::string point = PublicPoint(X509_get0_pubkey(certificate.get()));
    ASSERT_EQ(65u, point.size());

    const std::string message = "corpus message";
    const SM2SignResult signature = SignMessage(key.get(), message, kUserId);
    const AlgorithmMgr mgr;
    EXPECT_EQ(0, mgr.SM2_VerifySignData(DIGEST_SM3, Bytes(kUserId), Size(kUserId), Bytes(message), Size(message),
                                        Bytes(point), Size(point), signature, 1));
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, mgr.SM2_VerifySignData(DIGEST_SM3, Bytes(kUserId), Size(kUserId),
                                                               Bytes("corpus messagf"), Size(message), Bytes(point),
                                                               Size(point), signature, 1));
}

// ---- RSA ----

// PKCS#1 v1.5 DigestInfo header of an SM3 digest (OID 1.2.156.10197.1.401).
const std::string kSm3DigestInfoHeader = FromHex("3030300c06082a811ccf550183110500" "0420");

// The RSA key is shared by all tests of the suite, and its public part is encoded as a
// type-specific PEM, which for RSA is the PKCS#1 RSAPublicKey form.
class RsaTest : public testing::Test {
protected:
    // An ASSERT failure here returns early and leaves s_pem null.
    static void SetUpTestSuite()
    {
        s_key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
        OSSL_ENCODER_CTX* encoder =
            OSSL_ENCODER_CTX_new_for_pkey(s_key, OSSL_KEYMGMT_SELECT_PUBLIC_KEY, "PEM", "type-specific", nullptr);
        unsigned char* pem = nullptr;
        size_t length = 0;
        ASSERT_EQ(1, OSSL_ENCODER_to_data(encoder, &pem, &length));
        s_pem = new std::string(reinterpret_cast<const char*>(pem), length);
        OPENSSL_free(pem);
        OSSL_ENCODER_CTX_free(encoder);
    }

    static void TearDownTestSuite()
    {
        EVP_PKEY_free(s_key);
        delete s_pem;
    }

    // PKCS#1 v1.5 signature over the message's digest with `md`.
    static std::string SignMessage(const EVP_MD* md, const std::string& message)
    {
        // For SM3 the DigestInfo is built from kSm3DigestInfoHeader and signed as a raw block;
        // other digests go through EVP_DigestSign, which adds their DigestInfo.
        if (md == EVP_sm3())
            return SignBlock(kSm3DigestInfoHeader + Digest(md, message));
        const DigestContext context(EVP_MD_CTX_new());
        EXPECT_EQ(1, EVP_DigestSignInit(context.get(), nullptr, md, nullptr, s_key));
        unsigned char signature[512];
        size_t length = sizeof signature;
        EXPECT_EQ(1, EVP_DigestSign(context.get(), signature, &length, Bytes(message), message.size()));
        return std::string(reinterpret_cast<const char*>(signature), length);
    }

    // PKCS#1 v1.5 type 1 padding around `block` and the private-key operation.
    static std::string SignBlock(const std::string& block)
    {
        // With PKCS#1 padding and no digest set, the block is padded with type 1 and signed
        // exactly as given.
        const PKeyContext context(EVP_PKEY_CTX_new(s_key, nullptr));
        EXPECT_EQ(1, EVP_PKEY_sign_init(context.get()));
        EXPECT_EQ(1, EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING));
        unsigned char signature[512];
        size_t length = sizeof signature;
        EXPECT_EQ(1, EVP_PKEY_sign(context.get(), signature, &length, Bytes(block), block.size()));
        return std::string(reinterpret_cast<const char*>(signature), length);
    }

    // Mode 1 passes a message and mode 0 a digest, as in the SM2 tests; the default key is
    // evaluated at each call, after set-up.
    static int Verify(unsigned long code, const std::string& data, const std::string& signature, int mode,
                      const std::string& pem = *s_pem)
    {
        return AlgorithmMgr().RSA_VerifySignDataWithPubKey(code, Bytes(data), Size(data), pem.data(), Size(pem),
                                                           Bytes(signature), Size(signature), mode);
    }

    static EVP_PKEY* s_key;
    static std::string* s_pem;
    const std::string m_message = "<ofd:Signature>signed by an RSA key</ofd:Signature>";
};

// Static members need these out-of-class definitions.
EVP_PKEY* RsaTest::s_key = nullptr;
std::string* RsaTest::s_pem = nullptr;

struct RsaCase {
    unsigned long code;
    const EVP_MD* md;
};

// Unlike SM2 message mode, here SHA-512 as well as SHA-384, SHA-224 and the unknown code 77 fall
// back to SM3.
const RsaCase kRsaCases[] = {
    {DIGEST_MD5, EVP_md5()},       {DIGEST_SHA, EVP_sha1()},   {DIGEST_SHA1, EVP_sha1()},
    {DIGEST_SHA256, EVP_sha256()}, {DIGEST_SHA384, EVP_sm3()}, {DIGEST_SHA512, EVP_sm3()},
    {DIGEST_SHA224, EVP_sm3()},    {DIGEST_SM3, EVP_sm3()},    {77, EVP_sm3()},
};

// The same signature must verify as a message in mode 1 and as its precomputed digest in mode 0.
TEST_F(RsaTest, VerifiesMessagesAndDigestsWithTheDigestOfTheCode)
{
    for (const RsaCase& c : kRsaCases) {
        const std::string signature = SignMessage(c.md, m_message);
        EXPECT_EQ(0, Verify(c.code, m_message, signature, 1)) << c.code;
        EXPECT_EQ(0, Verify(c.code, Digest(c.md, m_message), signature, 0)) << c.code;
    }
}

// A SHA-256 signature is refused under the SHA-1 code, with an extra character in the message,
// when the message is passed as a digest in mode 0, and with one bit of its value flipped.
TEST_F(RsaTest, RefusesAChangedSignatureMessageOrDigest)
{
    std::string signature = SignMessage(EVP_sha256(), m_message);
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(DIGEST_SHA1, m_message, signature, 1));
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(DIGEST_SHA256, m_message + ".", signature, 1));
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(DIGEST_SHA256, m_message, signature, 0));
    signature[100] = static_cast<char>(signature[100] ^ 1);
    EXPECT_EQ(CRYPTO_ERR_BAD_SIGNATURE, Verify(DIGEST_SHA256, m_message, signature, 1));
}

// "MII" starts the Base64 body of the key, so replacing it corrupts the DER; the other refused
// keys are plain text and a PEM cut to 60 characters, all reported as a key set-up error.
TEST_F(RsaTest, RefusesKeysThatAreNotPkcs1PemAndMissingArguments)
{
    const std::string signature = SignMessage(EVP_sha256(), m_message);
    std::string damaged = *s_pem;
    damaged.replace(damaged.find("MII"), 3, "***");
    for (const std::string& pem : {std::string("not a key"), damaged, s_pem->substr(0, 60)})
        EXPECT_EQ(CRYPTO_ERR_KEY_SETUP, Verify(DIGEST_SHA256, m_message, signature, 1, pem));

    const AlgorithmMgr mgr;
    const char* pem = s_pem->data();
    const int pemLength = Size(*s_pem);
    const unsigned char* data = Bytes(m_message);
    const unsigned char* value = Bytes(signature);
    // Each call nulls or zeroes one of data, key or signature and their lengths; the C function is
    // also refused with a null sixth argument.
    const int results[] = {
        mgr.RSA_VerifySignDataWithPubKey(DIGEST_SHA256, nullptr, 5, pem, pemLength, value, 256, 1),
        mgr.RSA_VerifySignDataWithPubKey(DIGEST_SHA256, data, 0, pem, pemLength, value, 256, 1),
        mgr.RSA_VerifySignDataWithPubKey(DIGEST_SHA256, data, 5, nullptr, pemLength, value, 256, 1),
        mgr.RSA_VerifySignDataWithPubKey(DIGEST_SHA256, data, 5, pem, 0, value, 256, 1),
        mgr.RSA_VerifySignDataWithPubKey(DIGEST_SHA256, data, 5, pem, pemLength, nullptr, 256, 1),
        mgr.RSA_VerifySignDataWithPubKey(DIGEST_SHA256, data, 5, pem, pemLength, value, 0, 1),
    };
    for (int result : results)
        EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT, result);
    EXPECT_EQ(CRYPTO_ERR_MISSING_ARGUMENT,
              GMSSL_RSA_VerifySign(DIGEST_SHA256, data, 5, value, 256, nullptr, 1));
}

}  // namespace
