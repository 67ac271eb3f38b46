// The building blocks of signature verification, each against what another producer makes:
// SignedData and time-stamp tokens made by OpenSSL's own CMS and TS code, certificate chains,
// and the time texts producers write.

#include "CertificateMaker.h"
#include "CryptoLayer.h"
#include "SignatureCheck.h"
#include "SignedData.h"
#include "SignedDataMaker.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "TimeStampToken.h"
#include "TimeText.h"
#include "TrustStore.h"
#include "SealMaker.h"

#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using ofdAlg::Bytes;
using ofdAlg::CheckOutcome;

namespace {

Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The result holds null when the DER does not parse; d2i_X509 advances the local pointer, not the
// string.
std::unique_ptr<X509, decltype(&X509_free)> ToX509(const std::string& der)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return {d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free};
}

// With a null output pointer the i2d function allocates the encoding; a zero or negative length
// gives an empty string.
template <typename T, int (*Encode)(const T*, unsigned char**)>
std::string Der(const T* object)
{
    unsigned char* der = nullptr;
    const int length = Encode(object, &der);
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return out;
}

// The raw 32-byte digest; if EVP_Digest fails, length stays 0 and the result is empty.
std::string Sha256(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

// A time-stamping authority's certificate, which OpenSSL's TS code wants with a critical
// timeStamping extended key usage.
std::string TsaCertificate(EVP_PKEY* key)
{
    const auto cert = ToX509(ofdSign::MakeCertificate(ofdSign::CertSpec(), key));
    X509_EXTENSION* usage = X509V3_EXT_conf_nid(nullptr, nullptr, NID_ext_key_usage, "critical,timeStamping");
    X509_add_ext(cert.get(), usage, -1);
    X509_EXTENSION_free(usage);
    // Signed again, because the signature made before the extension was added does not cover it.
    X509_sign(cert.get(), key, EVP_sha256());
    return Der<X509, i2d_X509>(cert.get());
}

// The token of a time stamp OpenSSL's TS code issues over `data` (SHA-256 imprint).
std::string OpenSslTimeStamp(const std::string& data, const std::string& tsaCert, EVP_PKEY* tsaKey)
{
    const auto cert = ToX509(tsaCert);
    TS_REQ* request = TS_REQ_new();
    TS_MSG_IMPRINT* imprint = TS_MSG_IMPRINT_new();
    X509_ALGOR* algorithm = X509_ALGOR_new();
    // SHA-256 with NULL parameters as the imprint's algorithm.
    X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    const std::string digest = Sha256(data);
    TS_MSG_IMPRINT_set_algo(imprint, algorithm);
    TS_MSG_IMPRINT_set_msg(imprint, reinterpret_cast<unsigned char*>(const_cast<char*>(digest.data())),
                           static_cast<int>(digest.size()));
    TS_REQ_set_version(request, 1);
    TS_REQ_set_msg_imprint(request, imprint);
    // Asks for the TSA certificate in the token, which is what lets CheckTimeStamp report it
    // below.
    TS_REQ_set_cert_req(request, 1);
    // The request is encoded because TS_RESP_create_response reads it from a BIO.
    const std::string requestDer = Der<TS_REQ, i2d_TS_REQ>(request);
    TS_REQ_free(request);
    TS_MSG_IMPRINT_free(imprint);
    X509_ALGOR_free(algorithm);

    TS_RESP_CTX* context = TS_RESP_CTX_new();
    ASN1_OBJECT* policy = OBJ_txt2obj("1.2.3.4", 1);
    TS_RESP_CTX_set_signer_cert(context, cert.get());
    TS_RESP_CTX_set_signer_key(context, tsaKey);
    TS_RESP_CTX_set_def_policy(context, policy);
    TS_RESP_CTX_add_md(context, EVP_sha256());
    TS_RESP_CTX_set_signer_digest(context, EVP_sha256());
    BIO* in = BIO_new_mem_buf(requestDer.data(), static_cast<int>(requestDer.size()));
    TS_RESP* response = TS_RESP_create_response(context, in);
    // Empty when no token came back; the tests assert it is not empty.
    const std::string token = response && TS_RESP_get_token(response)
        ? Der<PKCS7, i2d_PKCS7>(TS_RESP_get_token(response))
        : std::string();
    TS_RESP_free(response);
    BIO_free(in);
    ASN1_OBJECT_free(policy);
    TS_RESP_CTX_free(context);
    return token;
}

// A detached PKCS#7 signature OpenSSL's CMS code makes over `data` with signed attributes.
std::string OpenSslSignedData(const std::string& data, const std::string& certDer, EVP_PKEY* key)
{
    const auto cert = ToX509(certDer);
    BIO* in = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
    // CMS_BINARY leaves the bytes unchanged, so the message digest is the SHA-256 of the document.
    // Without CMS_NOATTR, OpenSSL adds signed attributes, including signing time and message
    // digest, which the test reads back.
    CMS_ContentInfo* cms = CMS_sign(cert.get(), key, nullptr, in, CMS_BINARY | CMS_DETACHED);
    const std::string der = cms ? Der<CMS_ContentInfo, i2d_CMS_ContentInfo>(cms) : std::string();
    CMS_ContentInfo_free(cms);
    BIO_free(in);
    return der;
}

TEST(TimeTextTest, TimesAsProducersWriteThem)
{
    // The flag is set for texts without a zone, which then read as UTC; the zoned texts run with
    // it clear, so their own zone gives the second.
    const struct {
        const char* text;
        bool utc;
        long long seconds;  // -1: not a time
    } cases[] = {
        {"20201004072855.302Z", true, 1601796535},
        {"20201004072855", true, 1601796535},
        {"2020-01-25T07:31:56.377Z", false, 1579937516},
        {"2020-01-25 15:31:56+08:00", false, 1579937516},
        {"20200125153156+0800", false, 1579937516},
        {"2024.01.02 03:04:05.678", true, 1704164645},
        {"2020-4-2 1:02", true, 1585789320},
        {"yesterday", true, -1},
        {"2020-13-01 00:00:00", true, -1},
        {"", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<long long> seconds = ofdAlg::ParseTimeText(c.text, c.utc);
        // -1 marks a text that must not parse.
        if (c.seconds < 0)
            EXPECT_FALSE(seconds);
        else
            EXPECT_EQ(c.seconds, seconds.value_or(0));
    }
    // A hostile file's endless fraction or blanks are no time, and reading them ends.
    EXPECT_FALSE(ofdAlg::ParseTimeText("20200101000000." + std::string(200000, '1'), true));
    EXPECT_FALSE(ofdAlg::ParseTimeText(std::string(200000, ' ') + "20200101000000", true));
}

// A time is shown in local time with its zone named, so that it can be set beside the times
// files write in zones of their own.
TEST(TimeTextTest, NamesTheLocalZone)
{
    // TZ is copied before setenv can overwrite the storage getenv returned.
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    const struct {
        const char* zone;
        const char* text;
    } cases[] = {
        {"UTC0", "2020-10-04 07:28:55 (UTC)"},  // POSIX zones: no zone database needed
        {"CST-8", "2020-10-04 15:28:55 (UTC+08:00)"},
        {"NST+2:30", "2020-10-04 04:58:55 (UTC-02:30)"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        // tzset makes the C library take up the new TZ before the time is formatted.
        tzset();
        EXPECT_EQ(c.text, ofdAlg::TimeText(1601796535)) << c.zone;
    }
    // TZ is put back, or removed if it was unset, so later tests see the zone they started with.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// RSA signatures with every SHA-2 digest a signature algorithm names, over the message and
// over its digest.
TEST(SignatureCheckTest, RsaSignaturesWithEveryShaDigest)
{
    const ofdSign::PKey key = ofdSign::MakeRsaKey();
    const Bytes cert = ToBytes(ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get()));
    const std::string message = "<ofd:Signature>the signed part</ofd:Signature>";
    const struct {
        unsigned long code;
        const EVP_MD* md;
    } cases[] = {{DIGEST_SHA1, EVP_sha1()},     {DIGEST_SHA224, EVP_sha224()}, {DIGEST_SHA256, EVP_sha256()},
                 {DIGEST_SHA384, EVP_sha384()}, {DIGEST_SHA512, EVP_sha512()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        size_t length = 0;
        ASSERT_EQ(1, EVP_DigestSignInit(context.get(), nullptr, c.md, nullptr, key.get()));
        // The first call, with no output buffer, gives the largest length the signature can take.
        ASSERT_EQ(1, EVP_DigestSign(context.get(), nullptr, &length,
                                    reinterpret_cast<const unsigned char*>(message.data()), message.size()));
        Bytes signature(length);
        ASSERT_EQ(1, EVP_DigestSign(context.get(), signature.data(), &length,
                                    reinterpret_cast<const unsigned char*>(message.data()), message.size()));
        // The real signature may be shorter than that bound.
        signature.resize(length);
        EXPECT_TRUE(ofdAlg::SignatureVerifies(cert, ToBytes(message), signature, c.code));
        // The same signature is checked again against the digest computed by DigestOf for that
        // code.
        EXPECT_TRUE(ofdAlg::DigestSignatureVerifies(cert, ofdAlg::DigestOf(c.code, ToBytes(message)), signature, c.code));
        // One added space must make the check fail.
        EXPECT_FALSE(ofdAlg::SignatureVerifies(cert, ToBytes(message + " "), signature, c.code));
    }
}

TEST(SignedDataTest, ReadsAndChecksWhatOpenSslSigns)
{
    const ofdSign::PKey key = ofdSign::MakeRsaKey();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    const std::string document = "<ofd:Signature>the signed part</ofd:Signature>";
    const std::string der = OpenSslSignedData(document, cert, key.get());
    ASSERT_FALSE(der.empty());

    const std::optional<ofdAlg::SignedData> read = ofdAlg::SignedData::Read(ToBytes(der));
    ASSERT_TRUE(read);
    // The signature is detached, so the signed data carries no content.
    EXPECT_FALSE(read->Content()) << "detached";
    ASSERT_EQ(1u, read->Signers().size());
    const ofdAlg::SignerInfo& signer = read->Signers().front();
    EXPECT_EQ(ToBytes(cert), read->CertificateOf(signer));
    EXPECT_TRUE(signer.hasSignedAttributes);
    EXPECT_EQ(ToBytes(Sha256(document)), signer.messageDigest);
    EXPECT_NE(0, signer.signingTime);
    // No content is passed; with signed attributes present, the check here passes on the
    // attributes and the certificate.
    EXPECT_TRUE(ofdAlg::SignedData::SignatureVerifies(signer, ToBytes(cert), {}));

    ofdAlg::SignerInfo changed = signer;
    // Flips the low bit of the last signed-attribute octet.
    changed.signedAttributes.back() ^= 1;
    EXPECT_FALSE(ofdAlg::SignedData::SignatureVerifies(changed, ToBytes(cert), {}));
    const ofdSign::PKey other = ofdSign::MakeRsaKey();
    EXPECT_FALSE(ofdAlg::SignedData::SignatureVerifies(
        signer, ToBytes(ofdSign::MakeCertificate(ofdSign::CertSpec(), other.get())), {}));
    // Half an encoding and a bare certificate are not signed data.
    EXPECT_FALSE(ofdAlg::SignedData::Read(ToBytes(der.substr(0, der.size() / 2))));
    EXPECT_FALSE(ofdAlg::SignedData::Read(ToBytes(cert)));
}

// Of several certificates, the one the signer names by issuer and serial number signs.
TEST(SignedDataTest, TheSignerIsFoundAmongTheCertificates)
{
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    ofdSign::CertSpec recipe;
    // The signer has serial 7. The sibling is made from the same spec but with serial 8 and
    // another key, so only the serial tells them apart.
    recipe.serial = 7;
    const std::string cert = ofdSign::MakeCertificate(recipe, key.get());
    recipe.serial = 8;
    const std::string sibling = ofdSign::MakeCertificate(recipe, ofdSign::MakeSm2Key().get());
    ofdSign::SignedDataSpec data;
    data.content = "content";
    // Without signed attributes the signature covers the content directly, which is why changing
    // one letter below fails.
    data.signedAttributes = false;
    data.otherCertificates = {sibling};
    const std::optional<ofdAlg::SignedData> read =
        ofdAlg::SignedData::Read(ToBytes(ofdSign::MakeSignedData(data, cert, key.get())));
    ASSERT_TRUE(read);
    EXPECT_TRUE(ofdAlg::SignedData::IsSignedDataType("1.2.156.10197.6.1.4.2.2"));
    EXPECT_EQ(ToBytes("content"), read->Content().value_or(Bytes()));
    // Both certificates are carried in the signed data.
    EXPECT_EQ(2u, read->Certificates().size());
    const ofdAlg::SignerInfo& signer = read->Signers().front();
    EXPECT_FALSE(signer.hasSignedAttributes);
    ASSERT_EQ(ToBytes(cert), read->CertificateOf(signer));
    EXPECT_TRUE(ofdAlg::SignedData::SignatureVerifies(signer, ToBytes(cert), ToBytes("content")));
    EXPECT_FALSE(ofdAlg::SignedData::SignatureVerifies(signer, ToBytes(cert), ToBytes("contenT")));
    EXPECT_FALSE(ofdAlg::SignedData::SignatureVerifies(signer, ToBytes(sibling), ToBytes("content")));
    ofdAlg::SignerInfo unnamed = signer;
    // Serial 9 names neither certificate.
    unnamed.serial = {9};
    EXPECT_TRUE(read->CertificateOf(unnamed).empty()) << "no certificate fits";
}

TEST(TimeStampTest, TokensOfOpenSslCoverTheSignatureTheyWereMadeFor)
{
    const ofdSign::PKey key = ofdSign::MakeRsaKey();
    const std::string tsaCert = TsaCertificate(key.get());
    const std::string signature = "the signature value";
    const std::string token = OpenSslTimeStamp(signature, tsaCert, key.get());
    ASSERT_FALSE(token.empty());

    const ofdAlg::TimeStampCheck check = ofdAlg::CheckTimeStamp(ToBytes(token), ToBytes(signature));
    EXPECT_EQ(CheckOutcome::Passed, check.result.outcome) << check.result.detail;
    // The responder stamps the current time, so the token's time lies within a minute of now.
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)), static_cast<double>(check.time), 60);
    EXPECT_EQ(ToBytes(tsaCert), check.tsaCertificate);

    // The token's imprint does not match these bytes, so the check fails and reports time 0.
    const ofdAlg::TimeStampCheck other = ofdAlg::CheckTimeStamp(ToBytes(token), ToBytes("another signature"));
    EXPECT_EQ(CheckOutcome::Failed, other.result.outcome);
    EXPECT_EQ("时间戳不是为本签名值所加", other.result.detail);
    EXPECT_EQ(0, other.time);
    std::string forged = token;
    forged[forged.size() - 20] ^= 1;  // inside the authority's signature
    EXPECT_EQ(CheckOutcome::Failed, ofdAlg::CheckTimeStamp(ToBytes(forged), ToBytes(signature)).result.outcome);
    EXPECT_EQ(CheckOutcome::Failed, ofdAlg::CheckTimeStamp(ToBytes("junk"), ToBytes(signature)).result.outcome);
}

TEST(TimeStampTest, TokensAreFoundInTheirWrappings)
{
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    const std::string token = ofdSign::MakeTimeStampToken("value", "20240601120000Z", cert, key.get());
    const Bytes bytes = ToBytes(token);
    // An OCTET STRING header with two length octets, high byte first, which fits tokens of up to
    // 65535 bytes.
    const std::string octets = "\x04\x82" + std::string(1, static_cast<char>(token.size() >> 8))
        + std::string(1, static_cast<char>(token.size() & 0xFF)) + token;
    // The bare token, the maker's time stamp element, and the OCTET STRING must each yield the
    // same token bytes.
    for (const std::string& element : {token, ofdSign::TimeStampElement(token), octets}) {
        EXPECT_EQ(bytes, ofdAlg::TimeStampTokenIn(ToBytes(element)));
    }
    // An element holding text that is no token yields nothing.
    EXPECT_TRUE(ofdAlg::TimeStampTokenIn(ToBytes(ofdSign::TimeStampElement("time stamp"))).empty());
    const ofdAlg::TimeStampCheck check = ofdAlg::CheckTimeStamp(bytes, ToBytes("value"));
    EXPECT_EQ(CheckOutcome::Passed, check.result.outcome) << check.result.detail;
    // 1717243200 is the 20240601120000Z the token was made with.
    EXPECT_EQ(1717243200, check.time);
}

class TrustStoreTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order before this body runs, so the three keys and
    // rootSpec are ready here.
    TrustStoreTest()
    {
        rootSpec.subject = {{"CN", "Root"}};
        rootCert = ofdSign::MakeCertificate(rootSpec, rootKey.get());
        ofdSign::CertSpec leafSpec;
        leafSpec.serial = 2;
        // The leaf is signed by rootKey and names rootSpec as issuer.
        leafCert = ofdSign::MakeCertificate(leafSpec, leafKey.get(), rootKey.get(), &rootSpec);
        // Claims the root as its issuer, by name and key identifier, but was signed by another key.
        ofdSign::CertSpec claimed = rootSpec;
        const auto root = ToX509(rootCert);
        const ASN1_OCTET_STRING* rootId = X509_get0_subject_key_id(root.get());
        // The root's subject key identifier is copied, so the forged certificate names the root by
        // both name and key id.
        claimed.subjectKeyId.assign(reinterpret_cast<const char*>(rootId->data), static_cast<size_t>(rootId->length));
        forgedCert = ofdSign::MakeCertificate(leafSpec, leafKey.get(), otherKey.get(), &claimed);
        // A self-signed certificate under otherKey, unrelated to the root.
        otherRoot = ofdSign::MakeCertificate(ofdSign::CertSpec(), otherKey.get());
    }

    ofdSign::PKey rootKey = ofdSign::MakeSm2Key();
    ofdSign::PKey leafKey = ofdSign::MakeSm2Key();
    ofdSign::PKey otherKey = ofdSign::MakeSm2Key();
    ofdSign::CertSpec rootSpec;
    std::string rootCert;
    std::string leafCert;
    std::string forgedCert;
    std::string otherRoot;
};

TEST_F(TrustStoreTest, ChainsEndAtTheStoreOrAreUnknown)
{
    const long long now = std::time(nullptr);
    const auto store = ofdAlg::TrustStore::FromCertificates({ToBytes(rootCert)});
    const auto elsewhere = ofdAlg::TrustStore::FromCertificates({ToBytes(otherRoot)});
    const auto empty = ofdAlg::TrustStore::FromCertificates({});
    // The leaf chains to the root in the store, and the root alone passes too.
    EXPECT_EQ(CheckOutcome::Passed, store->Chain(ToBytes(leafCert), {}, now).outcome);
    EXPECT_EQ(CheckOutcome::Passed, store->Chain(ToBytes(rootCert), {}, now).outcome);
    // A store lacking the issuer, or holding nothing, gives NotMade rather than Failed.
    EXPECT_EQ(CheckOutcome::NotMade, elsewhere->Chain(ToBytes(leafCert), {}, now).outcome);
    EXPECT_EQ(CheckOutcome::NotMade, empty->Chain(ToBytes(leafCert), {}, now).outcome);
    // Name and key id match the root, but the signature does not verify under the root's key.
    const ofdAlg::CheckResult forged = store->Chain(ToBytes(forgedCert), {}, now);
    EXPECT_EQ(CheckOutcome::Failed, forged.outcome);
    EXPECT_EQ("证书链中的证书签名无效", forged.detail);
    // Two days before now the leaf is not yet valid, so the chain is judged at the time passed in.
    const ofdAlg::CheckResult early = store->Chain(ToBytes(leafCert), {}, now - 2 * 24 * 3600);
    EXPECT_EQ(CheckOutcome::Failed, early.outcome) << "checked at the signing time";
    EXPECT_EQ("证书链中的证书在签章时尚未生效", early.detail);
}

TEST_F(TrustStoreTest, FoldersHoldPemAndDerCertificates)
{
    ofdZlib::TempFolder folder;
    // Turns a DER certificate into PEM text through a memory BIO.
    const auto pem = [](const std::string& der) {
        const auto cert = ToX509(der);
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, cert.get());
        char* data = nullptr;
        const long length = BIO_get_mem_data(out, &data);
        std::string text(data, static_cast<size_t>(length));
        BIO_free(out);
        return text;
    };
    ofdTest::WriteText(folder.Path() + "/two.pem", pem(rootCert) + pem(otherRoot));
    ofdTest::WriteText(folder.Path() + "/one.der", leafCert);
    ofdTest::WriteText(folder.Path() + "/notes.txt", "not a certificate");
    // 3 counts both certificates of the PEM file and the DER one; the text file adds none.
    EXPECT_EQ(3u, ofdAlg::TrustStore::Load(folder.Path())->Count());
    // A missing folder still gives a store, holding no certificates.
    EXPECT_EQ(0u, ofdAlg::TrustStore::Load(folder.Path() + "/missing")->Count());
}

}  // namespace
