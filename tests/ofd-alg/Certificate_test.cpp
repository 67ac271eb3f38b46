/*
 * Tests how TransformEntityMgr decodes DER certificates into ofdAlg::Certificate records: the
 * ASN.1 text, type, length, NID and names of each field, the order of issuer entries and
 * extensions, and the state left after failed input. Certificates come from the ofdSign makers
 * with fresh SM2 or RSA keys and chosen CertSpec options, so each expected value follows from what
 * was asked for. Other tests cover AlgorithmName, the x5092bin/bin2X509 DER conversions, SM2
 * verification with a signer ID, and readFileData. A last test reads a stored corpus certificate
 * and is skipped when the corpus is absent.
 */
#include "CertificateMaker.h"
#include "CertificateText.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "TransformEntityMgr.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

using ofdAlg::Asn1Data;
using ofdAlg::Certificate;
using ofdAlg::TransformEntityMgr;
using ofdSign::CertSpec;

namespace {

// Dotted OID that both the outer signatureAlgorithm and the tbsCertificate signature field must
// carry for SM2 certificates.
const char kSm2WithSm3[] = "1.2.156.10197.1.501";
// The 16-byte SM2 distinguishing ID; the signature test expects verification to succeed only with
// this ID and to fail with any other.
const char kSignerId[] = "1234567812345678";

// Uses EXPECT rather than ASSERT so a failed decode is reported but the test goes on checking
// whatever the record holds.
Certificate Decode(const std::string& der)
{
    Certificate cert;
    EXPECT_TRUE(TransformEntityMgr::transformCertDataWithBin(cert, der));
    return cert;
}

// Checks an OID field as the decoder fills it: the dotted text in data, its length in characters,
// type V_ASN1_OBJECT, flags 0, and the NID with OpenSSL's short and long names for it.
void ExpectObject(const Asn1Data& value, const std::string& text, int nid)
{
    EXPECT_EQ(text, value.data);
    EXPECT_EQ(static_cast<int>(text.size()), value.length);
    EXPECT_EQ(V_ASN1_OBJECT, value.type);
    EXPECT_EQ(0, value.flags);
    EXPECT_EQ(nid, value.nid);
    EXPECT_EQ(OBJ_nid2sn(nid), value.shortName);
    EXPECT_EQ(OBJ_nid2ln(nid), value.longName);
}

// The state of an Asn1Data the decoder never set: length 0, type and flags -1, and no character
// array.
void ExpectUnset(const Asn1Data& value)
{
    EXPECT_EQ(0, value.length);
    EXPECT_EQ(-1, value.type);
    EXPECT_EQ(-1, value.flags);
    EXPECT_EQ(nullptr, value.getCharArray());
}

std::vector<std::string> OidsOf(const std::vector<ofdAlg::ExtData>& extensions)
{
    std::vector<std::string> oids;
    for (const auto& extension : extensions)
        oids.push_back(extension.extnID.data);
    return oids;
}

// If the file cannot be opened or holds no PEM certificate, cert is null; x5092bin then returns 0
// and leaves der null (as DerConversionsRoundTrip checks), so the result is an empty string and
// Decode reports the failure.
std::string DerOfPem(const std::string& path)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_file(path.c_str(), "r"), BIO_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(
        in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
    unsigned char* der = nullptr;
    const int length = x5092bin(cert.get(), &der);
    const std::string bytes(der ? reinterpret_cast<const char*>(der) : "", static_cast<size_t>(length));
    std::free(der);
    return bytes;
}

TEST(CertificateTest, Sm2CertificateCarriesThePointAndTheSm3Algorithm)
{
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string der = ofdSign::MakeCertificate({}, key.get());
    const Certificate cert = Decode(der);

    // tbsCertificate.version holds the raw DER value, so 2 means an X.509 v3 certificate.
    EXPECT_EQ(1, cert.loaded);
    EXPECT_EQ(2, cert.tbsCertificate.version);
    const auto& keyInfo = cert.tbsCertificate.subjectPublicKeyInfo;
    EXPECT_EQ(V_ASN1_BIT_STRING, keyInfo.subjectPublicKey.type);
    // An uncompressed EC point is 65 bytes: the 0x04 prefix, then 32 bytes each for x and y.
    ASSERT_EQ(65, keyInfo.subjectPublicKey.length);
    EXPECT_EQ('\x04', keyInfo.subjectPublicKey.getCharArray()[0]);
    EXPECT_EQ(ofdSign::Sm2PublicPoint(key.get()), keyInfo.subjectPublicKey.data);
    ExpectObject(keyInfo.algorithm.algorithm, "1.2.840.10045.2.1", NID_X9_62_id_ecPublicKey);
    // The key's parameters field holds the named curve's OID, decoded as an object just like the
    // algorithm.
    ExpectObject(keyInfo.algorithm.parameters, "1.2.156.10197.1.301", NID_sm2);

    ExpectObject(cert.signatureAlgorithm.algorithm, kSm2WithSm3, NID_SM2_with_SM3);
    ExpectObject(cert.tbsCertificate.signature.algorithm, kSm2WithSm3, NID_SM2_with_SM3);
    EXPECT_EQ(V_ASN1_BIT_STRING, cert.signatureValue.type);
    ASSERT_GT(cert.signatureValue.length, 0);
    EXPECT_EQ('\x30', cert.signatureValue.data[0]);  // DER SEQUENCE { r, s }
    // encoded keeps the whole input DER unchanged, typed as an octet string.
    EXPECT_EQ(V_ASN1_OCTET_STRING, cert.encoded.type);
    EXPECT_EQ(der, cert.encoded.data);
}

// SM3 is the digest nearly every seal signature names; unknown OIDs show as written.
TEST(CertificateTest, AlgorithmNamesOfOids)
{
    // The cases show that leading and trailing spaces are trimmed, that OIDs one arc below the SM3
    // OID still map to "SM3", and that an unknown OID comes back as its trimmed text.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.156.10197.1.401", "SM3"},          {" 1.2.156.10197.1.501 ", "SM3WithSM2"},
        {"2.16.840.1.101.3.4.2.1", "sha-256"},   {"1.2.840.113549.1.1.11", "sha256WithRSAEncryption"},
        {"1.2.156.10197.1.401.1", "SM3"},        {"1.2.156.10197.1.401.2", "SM3"},
        {" 1.9.9 ", "1.9.9"},
    };
    for (const auto& [oid, name] : cases)
        EXPECT_EQ(name, ofdAlg::AlgorithmName(oid)) << oid;
}

TEST(CertificateTest, Version1CertificateHasNoExtensionsAndNoUniqueIds)
{
    CertSpec certSpec;
    certSpec.version1 = true;
    certSpec.serial = 0x0102;
    const Certificate cert = Decode(ofdSign::MakeCertificate(certSpec, ofdSign::MakeSm2Key().get()));

    const auto& tbs = cert.tbsCertificate;
    // Version 0 is the DER value for an X.509 v1 certificate, which carries neither extensions nor
    // unique IDs.
    EXPECT_EQ(0, tbs.version);
    EXPECT_TRUE(tbs.extensions.empty());
    ExpectUnset(tbs.issuerUniqueID);
    ExpectUnset(tbs.subjectUniqueID);
    EXPECT_EQ(V_ASN1_INTEGER, tbs.serialNumber.type);
    // The serial 0x0102 is stored as its big-endian content octets, without tag or length.
    EXPECT_EQ(std::string("\x01\x02"), tbs.serialNumber.data);
    for (const Asn1Data* time : {&tbs.validity.notBefore, &tbs.validity.notAfter}) {
        EXPECT_EQ(V_ASN1_UTCTIME, time->type);
        // A UTCTime of the form YYMMDDHHMMSSZ is 13 characters, ending in Z.
        EXPECT_EQ(13, time->length);
        EXPECT_EQ('Z', time->data.back());
    }
}

TEST(CertificateTest, IssuerEntriesKeepTheirOrderAndStringTypes)
{
    struct Row {
        bool bmpStrings;
        int types[3];
        std::string values[3];
    };
    // Both rows use the same three names: the first expects the country as PrintableString and the
    // others as UTF8String with their UTF-8 bytes; the second expects all three as BMPString, two
    // bytes per character.
    const Row rows[] = {
        {false, {V_ASN1_PRINTABLESTRING, V_ASN1_UTF8STRING, V_ASN1_UTF8STRING}, {"CN", "机构", "根证书"}},
        {true,
         {V_ASN1_BMPSTRING, V_ASN1_BMPSTRING, V_ASN1_BMPSTRING},
         {std::string("\0C\0N", 4), "\x67\x3a\x67\x84", "\x68\x39\x8b\xc1\x4e\x66"}},
    };
    const ofdSign::PKey issuerKey = ofdSign::MakeSm2Key();
    const ofdSign::PKey subjectKey = ofdSign::MakeSm2Key();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bmpStrings ? "BMPString" : "UTF8String");
        CertSpec issuer;
        issuer.subject = {{"C", "CN"}, {"O", "机构"}, {"CN", "根证书"}};
        issuer.bmpStrings = row.bmpStrings;
        // The issuer's key and spec are passed separately, so the issuer names come from the
        // issuer spec while the subject keeps the maker's default single common name.
        const Certificate cert = Decode(ofdSign::MakeCertificate({}, subjectKey.get(), issuerKey.get(), &issuer));

        const auto& entries = cert.tbsCertificate.issuer;
        ASSERT_EQ(3u, entries.size());
        // Expected attribute OIDs for country, organization and common name, in the order the
        // issuer spec lists them; the loop proves that order is kept.
        const std::pair<const char*, int> types[] = {
            {"2.5.4.6", NID_countryName}, {"2.5.4.10", NID_organizationName}, {"2.5.4.3", NID_commonName}};
        for (size_t i = 0; i < 3; ++i) {
            ExpectObject(entries[i].type, types[i].first, types[i].second);
            EXPECT_EQ(row.types[i], entries[i].value.type);
            EXPECT_EQ(row.values[i], entries[i].value.data);
        }
        ASSERT_EQ(1u, cert.tbsCertificate.subject.size());
        EXPECT_EQ("Test Certificate", cert.tbsCertificate.subject[0].value.data);
    }
}

TEST(CertificateTest, RsaCertificate)
{
    const ofdSign::PKey key = ofdSign::MakeRsaKey();
    const Certificate cert = Decode(ofdSign::MakeCertificate({}, key.get()));

    ExpectObject(cert.signatureAlgorithm.algorithm, "1.2.840.113549.1.1.11", NID_sha256WithRSAEncryption);
    // RSA signature algorithms carry an explicit NULL as parameters, which the decoder keeps as
    // type V_ASN1_NULL.
    EXPECT_EQ(V_ASN1_NULL, cert.signatureAlgorithm.parameters.type);
    const auto& keyInfo = cert.tbsCertificate.subjectPublicKeyInfo;
    ExpectObject(keyInfo.algorithm.algorithm, "1.2.840.113549.1.1.1", NID_rsaEncryption);
    unsigned char* rsaPublicKey = nullptr;
    // For an RSA key, i2d_PublicKey writes the DER RSAPublicKey, the same bytes the certificate's
    // bit string holds; OpenSSL allocates the buffer, hence OPENSSL_free below.
    const int length = i2d_PublicKey(key.get(), &rsaPublicKey);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rsaPublicKey), static_cast<size_t>(length)),
              keyInfo.subjectPublicKey.data);
    OPENSSL_free(rsaPublicKey);
}

TEST(CertificateTest, ExtensionsInCertificateOrder)
{
    const Certificate cert = Decode(ofdSign::MakeCertificate({}, ofdSign::MakeSm2Key().get()));

    const auto& extensions = cert.tbsCertificate.extensions;
    // Basic constraints, subject key identifier and authority key identifier, in the order the
    // maker writes them; only basic constraints is marked critical.
    ASSERT_EQ((std::vector<std::string>{"2.5.29.19", "2.5.29.14", "2.5.29.35"}), OidsOf(extensions));
    EXPECT_TRUE(extensions[0].critical);
    EXPECT_FALSE(extensions[1].critical);
    EXPECT_EQ(V_ASN1_OCTET_STRING, extensions[0].extnValue.type);
    EXPECT_EQ(std::string("\x30\x03\x01\x01\xff"), extensions[0].extnValue.data);
    const std::string& subjectId = extensions[1].extnValue.data;
    // 22 bytes: an OCTET STRING tag and length, then a 20-byte key identifier.
    ASSERT_EQ(22u, subjectId.size());
    EXPECT_EQ(std::string("\x04\x14"), subjectId.substr(0, 2));
    // The authority key identifier wraps the same 20 bytes in a SEQUENCE of length 0x16 holding a
    // [0] field of length 0x14, so with no issuer key the certificate names its own key as
    // authority.
    EXPECT_EQ("\x30\x16\x80\x14" + subjectId.substr(2), extensions[2].extnValue.data);
}

TEST(CertificateTest, KeyIdentifiersShorterThan20OctetsAreKeptWhole)
{
    // Identifiers of 1 and 8 bytes check that short IDs are neither padded nor cut to 20 octets.
    for (const std::string& id : {std::string("\x5a"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08")}) {
        CertSpec certSpec;
        certSpec.subjectKeyId = id;
        const Certificate cert = Decode(ofdSign::MakeCertificate(certSpec, ofdSign::MakeSm2Key().get()));

        const auto& extensions = cert.tbsCertificate.extensions;
        ASSERT_EQ(3u, extensions.size());
        const char n = static_cast<char>(id.size());
        const std::string subjectId = std::string{'\x04', n} + id;
        // For a 1-byte ID: the subject value is 04 01 id, 3 bytes, and the authority value is 30
        // 03 80 01 id, 5 bytes, which is id.size() + 4.
        const std::string authorityId = std::string{'\x30', static_cast<char>(n + 2), '\x80', n} + id;
        EXPECT_EQ(subjectId, extensions[1].extnValue.data);
        EXPECT_EQ(authorityId, extensions[2].extnValue.data);
        EXPECT_EQ(static_cast<int>(id.size() + 4), extensions[2].extnValue.length);
    }
}

TEST(CertificateTest, UndecodableBlobsLeaveTheCertificateAsItWas)
{
    const std::string der = ofdSign::MakeCertificate({}, ofdSign::MakeSm2Key().get());
    // An empty blob, text that is not DER, and the first half of a real certificate must all be
    // refused.
    for (const std::string& blob : {std::string(), std::string("not a certificate"), der.substr(0, der.size() / 2)}) {
        Certificate cert;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(TransformEntityMgr::transformCertDataWithBin(cert, blob));
        // A failed decode writes nothing to stdout.
        EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "the reason goes to the log";
        EXPECT_EQ(0, cert.loaded);
        ExpectUnset(cert.encoded);
        ExpectUnset(cert.signatureAlgorithm.algorithm);
        EXPECT_TRUE(cert.tbsCertificate.issuer.empty());
    }

    // A record that already holds a decoded certificate must keep it after a failed decode from
    // bytes and after a null X509 is passed to transformCertDataWithStruct.
    Certificate kept = Decode(der);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(TransformEntityMgr::transformCertDataWithBin(kept, "garbage"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, kept.loaded);
    EXPECT_EQ(der, kept.encoded.data);
    EXPECT_FALSE(TransformEntityMgr::transformCertDataWithStruct(kept, nullptr));
    EXPECT_EQ(der, kept.encoded.data);
}

TEST(CertificateTest, DerConversionsRoundTrip)
{
    const std::string der = ofdSign::MakeCertificate({}, ofdSign::MakeSm2Key().get());
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    X509* decoded = nullptr;
    bin2X509(&decoded, &cursor, static_cast<long>(der.size()));
    std::unique_ptr<X509, decltype(&X509_free)> cert(decoded, X509_free);
    ASSERT_NE(nullptr, cert);
    // bin2X509 advances the cursor past exactly the bytes it consumed, here the whole certificate.
    EXPECT_EQ(der.data() + der.size(), reinterpret_cast<const char*>(cursor));

    unsigned char* encoded = nullptr;
    const int length = x5092bin(cert.get(), &encoded);
    ASSERT_NE(nullptr, encoded);
    EXPECT_EQ(der, std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(length)));
    // x5092bin's buffer is released with std::free, so its caller owns memory from the C
    // allocator.
    std::free(encoded);

    // A non-null output pointer set beforehand shows that x5092bin resets it to null when given no
    // certificate, instead of leaving it unchanged.
    unsigned char stale = 0;
    encoded = &stale;
    EXPECT_EQ(0, x5092bin(nullptr, &encoded));
    EXPECT_EQ(nullptr, encoded);
    // A SEQUENCE header claiming three bytes followed by a cut-off INTEGER must decode to no
    // certificate.
    const unsigned char garbage[] = {0x30, 0x03, 0x02, 0x01};
    cursor = garbage;
    bin2X509(&decoded, &cursor, sizeof garbage);
    EXPECT_EQ(nullptr, decoded);
}

TEST(CertificateTest, MadeSignaturesVerifyWithTheSignerId)
{
    const ofdSign::PKey rootKey = ofdSign::MakeSm2Key();
    const ofdSign::PKey userKey = ofdSign::MakeSm2Key();
    const std::string der = ofdSign::MakeCertificate({}, userKey.get(), rootKey.get());
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())),
                                                     X509_free);
    ASSERT_NE(nullptr, cert);
    ASN1_OCTET_STRING* signerId = ASN1_OCTET_STRING_new();
    ASSERT_EQ(1, ASN1_OCTET_STRING_set(signerId, reinterpret_cast<const unsigned char*>(kSignerId), 16));
    // set0 hands ownership of signerId to the certificate; without the ID, SM2 verification of the
    // issuer's signature would use a different default and X509_verify would not return 1.
    X509_set0_distinguishing_id(cert.get(), signerId);
    EXPECT_EQ(1, X509_verify(cert.get(), rootKey.get()));

    const std::string message = "signed text";
    const std::string signature = ofdSign::Sm2Sign(userKey.get(), message);
    // Each ID gets a fresh digest context, since one context verifies only once; the signature
    // must verify with kSignerId and fail with the other ID.
    for (const std::string id : {kSignerId, "8765432187654321"}) {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_PKEY_CTX* keyCtx = nullptr;
        ASSERT_EQ(1, EVP_DigestVerifyInit(ctx.get(), &keyCtx, EVP_sm3(), nullptr, userKey.get()));
        ASSERT_EQ(1, EVP_PKEY_CTX_set1_id(keyCtx, id.data(), id.size()));
        const int verdict = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                             signature.size(),
                                             reinterpret_cast<const unsigned char*>(message.data()), message.size());
        EXPECT_EQ(id == kSignerId, verdict == 1) << id;
    }
}

TEST(TransformEntityMgrTest, ReadsWholeFilesZeroTerminated)
{
    ofdZlib::TempFolder scratch;
    const std::pair<const char*, std::string> files[] = {
        {"bytes.bin", std::string("a\0b\xff", 4)}, {"empty.bin", ""}, {"名字.dat", "text"}};
    for (const auto& [name, content] : files) {
        const std::string path = scratch.Path() + "/" + name;
        ASSERT_TRUE(ofdTest::WriteText(path, content));
        unsigned char* buffer = nullptr;
        // Length starts at 99 so the test proves readFileData overwrites it, down to 0 for the
        // empty file.
        unsigned long length = 99;
        ASSERT_TRUE(TransformEntityMgr::readFileData(path, buffer, length)) << name;
        EXPECT_EQ(content.size(), length);
        EXPECT_EQ(content, std::string(reinterpret_cast<char*>(buffer), length));
        // readFileData allocates one byte past the content and sets it to zero, so the buffer also
        // reads as a C string; the caller frees it with delete[].
        EXPECT_EQ(0, buffer[length]);
        delete[] buffer;
    }
}

TEST(TransformEntityMgrTest, RefusesMissingFoldersAndOversizedFiles)
{
    ofdZlib::TempFolder scratch;
    const std::string oversized = scratch.Path() + "/big.bin";
    ASSERT_TRUE(ofdTest::WriteText(oversized, ""));
    std::filesystem::resize_file(oversized, (256u << 20) + 1);  // sparse
    // A missing path, a folder and a file one byte past 256 MiB must all fail.
    for (const std::string& path : {scratch.Path() + "/missing", scratch.Path(), oversized}) {
        unsigned char* buffer = nullptr;
        unsigned long length = 99;
        EXPECT_FALSE(TransformEntityMgr::readFileData(path, buffer, length)) << path;
        EXPECT_EQ(nullptr, buffer);
        // On failure readFileData leaves both outputs exactly as the caller set them.
        EXPECT_EQ(99u, length);
    }
}

TEST(CertificateCorpusTest, UserSm2Certificate)
{
    const std::string path = std::string(SOLVANE_CORPUS_DIR) + "/keys/user_sm2_cert.pem";
    if (!ofdTest::Exists(path))
        GTEST_SKIP() << "no corpus at " << path;
    const Certificate cert = Decode(DerOfPem(path));

    const auto& tbs = cert.tbsCertificate;
    EXPECT_EQ(2, tbs.version);
    // The serial, names and validity strings come back exactly as stored in the corpus
    // certificate.
    EXPECT_EQ(std::string("\x01\x71\x9d\x2d\xab\x60"), tbs.serialNumber.data);
    ExpectObject(cert.signatureAlgorithm.algorithm, kSm2WithSm3, NID_SM2_with_SM3);
    // Country, organization, state, locality and common name, with the string type of each entry
    // as stored.
    const std::tuple<const char*, int, const char*> subject[] = {
        {"2.5.4.6", V_ASN1_PRINTABLESTRING, "CN"},     {"2.5.4.10", V_ASN1_UTF8STRING, "OFD R&W"},
        {"2.5.4.8", V_ASN1_UTF8STRING, "Zhejiang"},    {"2.5.4.7", V_ASN1_UTF8STRING, "Hangzhou"},
        {"2.5.4.3", V_ASN1_UTF8STRING, "Test Certificate"}};
    ASSERT_EQ(5u, tbs.subject.size());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(std::get<0>(subject[i]), tbs.subject[i].type.data);
        EXPECT_EQ(std::get<1>(subject[i]), tbs.subject[i].value.type);
        EXPECT_EQ(std::get<2>(subject[i]), tbs.subject[i].value.data);
    }
    ASSERT_EQ(5u, tbs.issuer.size());
    EXPECT_EQ("OFD Reader and WriterROOT Certificate", tbs.issuer[4].value.data);
    EXPECT_EQ("200421143908Z", tbs.validity.notBefore.data);
    EXPECT_EQ("220421143908Z", tbs.validity.notAfter.data);
    const Asn1Data& point = tbs.subjectPublicKeyInfo.subjectPublicKey;
    ASSERT_EQ(65, point.length);
    EXPECT_EQ(std::string("\x04\x0c\xd1\x64\x93"), point.data.substr(0, 5));
    // Key usage, extended key usage, basic constraints and a Netscape certificate type extension,
    // in stored order; none of them is critical.
    EXPECT_EQ((std::vector<std::string>{"2.5.29.15", "2.5.29.37", "2.5.29.19", "2.16.840.1.113730.1.1"}),
              OidsOf(tbs.extensions));
    EXPECT_TRUE(std::none_of(tbs.extensions.begin(), tbs.extensions.end(),
                             [](const ofdAlg::ExtData& extension) { return extension.critical; }));
    EXPECT_EQ(std::string("\x03\x02\x02\xc4"), tbs.extensions[0].extnValue.data);
}

}  // namespace
