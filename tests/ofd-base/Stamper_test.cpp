/*
 * Tests OFDStamper end to end on a package generated in a temp folder. The fixture makes an SM2
 * key, a certificate and a seal, then writes a standard document under "pkg". Stamp runs the
 * two-phase flow: AddStampAt, then GetHashData, signing outside the stamper, then AddSignedValue.
 * Verify reloads the package with a fresh OFDReader and checks one signature with the certificate
 * trusted. The tests cover the files written, what the references cover, tamper detection, failure
 * handling, both seal layouts, hash-name lookup, signature value forms, and corpus samples.
 */
#include "AlgorithmMgr.h"
#include "CertificateMaker.h"
#include "CryptoLayer.h"
#include "GMSealParser.h"
#include "OFDStamper.h"
#include "OpenSslCheck.h"
#include "PackageBuilder.h"
#include "SealMaker.h"
#include "TempFolder.h"
#include "TrustStore.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

using namespace ofdBase;

namespace {

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// Only the first count bytes of the returned buffer are decoded data, so the rest is cut off.
std::string Decode64(const std::string& text)
{
    int count = 0;
    const std::string bytes = ofdAlg::AlgorithmMgr().base64Decode(text.data(), static_cast<int>(text.size()), count);
    return bytes.substr(0, static_cast<size_t>(count));
}

// An SM3 digest computed by OpenSSL, independent of the library's own hashing, used to re-sign an
// edited Signature.xml.
std::string OpenSslSm3(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sm3(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

class StamperTest : public ::testing::Test {
protected:
    // key is declared before cert, so it is built first; MakeCertificate and MakeGmSeal both need
    // key.get() to exist.
    StamperTest() : key(ofdSign::MakeSm2Key()), cert(ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get()))
    {
        sealSpec.picture = "\x89PNG";
        seal = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
        ofdTest::PackageBuilder package;
        package.AddStandardDocument({"", ""});
        // The package lives in a subfolder, so the temp folder's own root stays free for other
        // files.
        root = folder.Path() + "/pkg";
        EXPECT_TRUE(package.WriteFolder(root));
    }

    std::unique_ptr<OFDReader> Load()
    {
        // A new reader each time, so the result reflects the files on disk rather than state left
        // by stamping. The result of PraseOFD is not checked.
        auto reader = std::make_unique<OFDReader>(root);
        reader->PraseOFD();
        return reader;
    }

    // One complete stamp on `page` through the key's steps; the signed bytes come back.
    std::string Stamp(int page, const std::string& sealBytes)
    {
        const auto reader = Load();
        OFDStamper stamper(reader.get());
        stamper.SetSealData(reinterpret_cast<const unsigned char*>(sealBytes.data()), static_cast<int>(sealBytes.size()));
        stamper.SetCertData(reinterpret_cast<const unsigned char*>(cert.data()), static_cast<int>(cert.size()));
        EXPECT_TRUE(stamper.AddStampAt(page, ST_Box(20, 30, 40, 40)));
        // GetHashData returns base64. The decoded bytes are what gets signed, and they are the
        // bytes the signed value later embeds as toSignDer.
        const std::string toSign = Decode64(stamper.GetHashData());
        const std::string signature = ofdSign::Sm2Sign(key.get(), toSign);
        EXPECT_TRUE(stamper.AddSignedValue(reinterpret_cast<const unsigned char*>(signature.data()),
                                           static_cast<int>(signature.size())));
        return toSign;
    }

    // With the seal maker's (and signer's) certificate trusted.
    VerifyResult Verify(int position)
    {
        VerifyOptions options;
        // The signer's certificate is also the seal maker's, so trusting it alone covers both.
        options.trust = ofdAlg::TrustStore::FromCertificates({Bytes(cert)});
        return VerifyWith(position, options);
    }

    VerifyResult VerifyWith(int position, const VerifyOptions& options)
    {
        const auto reader = Load();
        return OFDStamper(reader.get()).VerifySignatureDetails(position, options);
    }

    ofdSign::PKey key;
    std::string cert;
    ofdSign::SealSpec sealSpec;
    std::string seal;
    ofdZlib::TempFolder folder;
    std::string root;
};

TEST_F(StamperTest, FirstStampWritesTheSignatureFiles)
{
    const std::string toSign = Stamp(1, seal);
    // The first stamp uses Sign_0 and writes exactly these three files there.
    EXPECT_EQ((std::vector<std::string>{"Seal.esl", "Signature.xml", "SignedValue.dat"}),
              ofdTest::TreeOf(root + "/Doc_0/Signs/Sign_0"));
    EXPECT_NE(std::string::npos, ofdTest::ReadText(root + "/OFD.xml").find("/Doc_0/Signs/Signatures.xml"));
    const auto reader = Load();
    ASSERT_EQ(1, reader->GetSignatureCount());
    // The maximum is one above the only ID, "1".
    EXPECT_EQ("2", reader->GetSignatures().GetMaxSignID());
    EXPECT_EQ("1", reader->GetSignatures().GetSignatureNodes().at(0).GetID());
    const SignedInfo& info = reader->GetSignatureList()[0].GetSignedInfo();
    EXPECT_EQ("SM3", info.GetReferences().GetCheckMethod());
    EXPECT_EQ("1.2.156.10197.1.501", info.GetSignatureMethod());
    // Stamp's page argument is an index, so 1 selects the second page.
    EXPECT_EQ("2", info.GetStampAnnots().at(0).GetPageRef().ToString()) << "the second page's ID";
    EXPECT_TRUE(info.GetReferences().HasFile("/Doc_0/Signs/Sign_0/Seal.esl"));
    // Each check value is base64 of a 32-byte digest: ceil(32/3) = 11 groups of 4 characters, 44
    // in all.
    for (const Reference& reference : info.GetReferences().GetReferences())
        EXPECT_EQ(44u, reference.GetCheckValue().size());
    // Every file the package held when it was signed but the signature list itself.
    std::vector<std::string> files;
    std::vector<std::string> folders;
    ofdZlib::zlibHelper::ListAllFiles(root, files, folders);
    for (const std::string& file : files) {
        const std::string path = file.substr(root.size());
        const bool ownFile = path == "/Doc_0/Signs/Sign_0/Signature.xml" || path == "/Doc_0/Signs/Sign_0/SignedValue.dat";
        // Seal.esl is covered, but the signature's own Signature.xml and SignedValue.dat are not,
        // and neither is the list, which changes with every stamp.
        EXPECT_EQ(!ownFile && path != "/Doc_0/Signs/Signatures.xml", info.GetReferences().HasFile(path)) << path;
    }

    const VerifyResult result = Verify(1);
    EXPECT_TRUE(result.valid);
    // Without trusted certificates, the status is Unknown rather than invalid, and the reason is
    // kUntrustedSigner.
    const VerifyResult untrusted = VerifyWith(1, VerifyOptions());
    EXPECT_EQ(VerifyStatus::Unknown, untrusted.status);
    EXPECT_EQ(kUntrustedSigner, untrusted.reason);
    EXPECT_EQ("standard", result.scheme);
    EXPECT_EQ("GMStamp", result.layout);

    ofdAlg::Struct_SES_SIGNATURE parsed;
    ASSERT_EQ(0, ofdAlg::GMSealParser().AnalySESignature(root + "/Doc_0/Signs/Sign_0/SignedValue.dat", &parsed));
    // The signed value embeds exactly the bytes that were handed out for signing.
    EXPECT_EQ(Bytes(toSign), parsed.toSignDer);
    EXPECT_EQ(1, parsed.version);
    EXPECT_EQ("", ofdTest::OpenSslObjection(ofdTest::ReadText(root + "/Doc_0/Signs/Sign_0/SignedValue.dat"),
                                            ofdTest::ReadText(root + "/Doc_0/Signs/Sign_0/Signature.xml")));
}

TEST_F(StamperTest, ChangedFilesInvalidateOnlyWhatTheyAreReferencedBy)
{
    // Stamp index 0 puts the only signature on the first page.
    Stamp(0, seal);
    ofdTest::WriteText(root + "/Doc_0/Signs/Signatures.xml",
                       ofdTest::ReadText(root + "/Doc_0/Signs/Signatures.xml") + "\n");
    // Appending to the list does not matter, because the list is not referenced.
    EXPECT_TRUE(Verify(1).valid) << "the signature list is not referenced";
    std::string page = ofdTest::ReadText(root + "/Doc_0/Pages/Page_1/Content.xml");
    page[page.size() / 2] ^= 1;
    ofdTest::WriteText(root + "/Doc_0/Pages/Page_1/Content.xml", page);
    EXPECT_FALSE(Verify(1).valid);
    // Positions 0 and 2 name no signature, since positions count from 1, so they fail whatever the
    // files hold.
    EXPECT_FALSE(Verify(0).valid);
    EXPECT_FALSE(Verify(2).valid);
}

TEST_F(StamperTest, LaterStampsTakeTheNextFreeFolderAndKeepEarlierOnesValid)
{
    Stamp(0, seal);
    // An empty stray Sign_1 folder must not be reused by the next stamp.
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(root + "/Doc_0/Signs/Sign_1"));
    Stamp(1, seal);
    EXPECT_TRUE(ofdTest::Exists(root + "/Doc_0/Signs/Sign_2/SignedValue.dat")) << "a stray Sign_1 is skipped";
    EXPECT_TRUE(Verify(1).valid);
    EXPECT_TRUE(Verify(2).valid);
    const auto reader = Load();
    // The second stamp's references include the first stamp's SignedValue.dat.
    EXPECT_TRUE(reader->GetSignatureList()[1].GetSignedInfo().GetReferences().HasFile(
        "/Doc_0/Signs/Sign_0/SignedValue.dat"))
        << "the second stamp covers the first";
}

TEST_F(StamperTest, AFailedStampLeavesTheFolderAsItWas)
{
    // A file stands where the Signs folder must go, so AddStampAt cannot create it.
    ofdTest::WriteText(root + "/Doc_0/Signs", "a file where the folder should go");
    const std::string ofdXml = ofdTest::ReadText(root + "/OFD.xml");
    const auto reader = Load();
    OFDStamper stamper(reader.get());
    stamper.SetSealData(reinterpret_cast<const unsigned char*>(seal.data()), static_cast<int>(seal.size()));
    stamper.SetCertData(reinterpret_cast<const unsigned char*>(cert.data()), static_cast<int>(cert.size()));
    EXPECT_FALSE(stamper.AddStampAt(0, ST_Box(0, 0, 10, 10)));
    EXPECT_EQ(ofdXml, ofdTest::ReadText(root + "/OFD.xml"));
    EXPECT_EQ("a file where the folder should go", ofdTest::ReadText(root + "/Doc_0/Signs"));
    EXPECT_FALSE(ofdTest::Exists(root + "/Doc_0/Signs/Signatures.xml"));
    // After the failed stamp there is nothing to save.
    EXPECT_FALSE(stamper.SaveFile(""));
}

TEST_F(StamperTest, GbSealsMakeGbSignedValues)
{
    // The GB layout carries the certificate list, and the seal maker reads it from here.
    sealSpec.certList = {cert};
    const std::string gbSeal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    const std::string toSign = Stamp(0, gbSeal);
    const std::string folder = root + "/Doc_0/Signs/Sign_0";
    EXPECT_EQ(gbSeal, ofdTest::ReadText(folder + "/Seal.esl"));

    ofdAlg::GB_SES_SIGNATURE parsed;
    ASSERT_EQ(0, ofdAlg::GMSealParser().AnalySESignature(folder + "/SignedValue.dat", &parsed));
    // GB signed values carry version 4, and their propertyInfo is the location of the signed
    // Signature.xml.
    EXPECT_EQ(4, parsed.toSign.version);
    EXPECT_EQ(Bytes(toSign), parsed.toSignDer);
    EXPECT_EQ(Bytes(cert), parsed.cert);
    EXPECT_EQ("1.2.156.10197.1.501", parsed.signatureAlgorithm);
    EXPECT_EQ(Bytes("/Doc_0/Signs/Sign_0/Signature.xml"), parsed.toSign.propertyInfo);
    // The time in the signed value is taken at stamping, so it is within a minute of now.
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)), static_cast<double>(parsed.toSign.timeInfo), 60.0);
    EXPECT_EQ("", ofdTest::OpenSslObjection(ofdTest::ReadText(folder + "/SignedValue.dat"),
                                            ofdTest::ReadText(folder + "/Signature.xml")));

    const VerifyResult result = Verify(1);
    EXPECT_TRUE(result.valid) << result.reason;
    EXPECT_EQ("GBStamp", result.layout);
    EXPECT_EQ("standard", result.scheme);
    EXPECT_EQ("", result.reason);
}

TEST_F(StamperTest, SealsOfNeitherLayoutCannotBeSignedWith)
{
    const auto reader = Load();
    OFDStamper stamper(reader.get());
    const std::string junk = "not a seal";
    stamper.SetSealData(reinterpret_cast<const unsigned char*>(junk.data()), static_cast<int>(junk.size()));
    stamper.SetCertData(reinterpret_cast<const unsigned char*>(cert.data()), static_cast<int>(cert.size()));
    // The seal is not judged when the stamp is placed; only GetHashData and AddSignedValue refuse
    // it.
    ASSERT_TRUE(stamper.AddStampAt(0, ST_Box(0, 0, 10, 10)));
    EXPECT_EQ("", stamper.GetHashData());
    const unsigned char signature[64] = {};
    EXPECT_FALSE(stamper.AddSignedValue(signature, 64));
    EXPECT_FALSE(ofdTest::Exists(root + "/Doc_0/Signs/Sign_0/SignedValue.dat"));
    // Rollback removes everything the stamp created, including the Signs folder.
    stamper.Rollback();
    EXPECT_FALSE(ofdTest::Exists(root + "/Doc_0/Signs"));
}

TEST_F(StamperTest, ALeftoverSignatureListIsReplacedNotExtended)
{
    const std::string stale = "<ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:MaxSignId>9</ofd:MaxSignId>"
                              "<ofd:Signature ID=\"8\" BaseLoc=\"Sign_7/Signature.xml\"/></ofd:Signatures>";
    ofdTest::WriteText(root + "/Doc_0/Signs/Signatures.xml", stale);
    // The leftover list is not named in OFD.xml, so the reader counts no signatures.
    ASSERT_EQ(0, Load()->GetSignatureCount());
    Stamp(0, seal);
    const auto reader = Load();
    ASSERT_EQ(1, reader->GetSignatureCount());
    // Stamping starts a new list with ID "1" instead of continuing from the leftover's maximum of
    // 9.
    EXPECT_EQ("1", reader->GetSignatures().GetSignatureNodes().at(0).GetID());
    EXPECT_TRUE(Verify(1).valid);
}

TEST_F(StamperTest, VerificationSaysWhyASignatureIsInvalid)
{
    Stamp(0, seal);
    // After one stamp, position 2 does not exist, and the reason names that position.
    EXPECT_EQ("没有第2个签章", Verify(2).reason);
    const std::string signedValue = ofdTest::ReadText(root + "/Doc_0/Signs/Sign_0/SignedValue.dat");
    const std::string page = root + "/Doc_0/Pages/Page_0/Content.xml";
    const std::string content = ofdTest::ReadText(page);
    ofdTest::WriteText(page, content + " ");
    // The reason names the changed file by its package location.
    EXPECT_EQ("签章保护的文件已被修改：/Doc_0/Pages/Page_0/Content.xml", Verify(1).reason);
    ofdTest::WriteText(page, content);

    // A signature value that does not verify, and one written by a producer that puts its
    // length where the BIT STRING's unused-bits count goes: judged on its merits.
    std::string broken = signedValue;
    // One bit is flipped near the end of the value, where it must make the signature check fail.
    broken[broken.size() - 10] ^= 1;
    ofdTest::WriteText(root + "/Doc_0/Signs/Sign_0/SignedValue.dat", broken);
    EXPECT_EQ("签名值验证失败", Verify(1).reason);
    ofdAlg::Struct_SES_SIGNATURE parsed;
    ASSERT_EQ(0, ofdAlg::GMSealParser().Func_AnalySESignature(reinterpret_cast<const unsigned char*>(signedValue.data()),
                                                              signedValue.size(), &parsed));
    std::string quirk = signedValue;
    // The signature bytes end the value, so the octet just before them is the unused-bits count.
    // For a signature of n bytes it sits at size − n − 1, and here it is set to n + 1.
    quirk[quirk.size() - parsed.signature.size() - 1] = static_cast<char>(parsed.signature.size() + 1);
    ofdTest::WriteText(root + "/Doc_0/Signs/Sign_0/SignedValue.dat", quirk);
    EXPECT_TRUE(Verify(1).valid);

    ofdTest::WriteText(root + "/Doc_0/Signs/Sign_0/SignedValue.dat", "unreadable");
    const VerifyResult unreadable = Verify(1);
    EXPECT_FALSE(unreadable.valid);
    EXPECT_EQ("签名值缺失或无法解析", unreadable.reason);
}

TEST_F(StamperTest, AlgorithmNamesInAnyLetterCase)
{
    // Names are matched regardless of letter case and surrounding blanks.
    EXPECT_EQ(1148u, OFDStamper::GetHashID("sm3"));
    EXPECT_EQ(1148u, OFDStamper::GetHashID(" Sm3 "));
    EXPECT_EQ(672u, OFDStamper::GetHashID("sha256"));
    EXPECT_EQ(4u, OFDStamper::GetHashID("md5"));
    EXPECT_EQ(64u, OFDStamper::GetHashID("sha1"));
    // Every digest verification accepts is computed as that digest, not as SHA-1.
    EXPECT_EQ(DIGEST_SHA512, OFDStamper::GetHashID("SHA-512"));
    EXPECT_EQ(DIGEST_SHA384, OFDStamper::GetHashID("sha384"));
    EXPECT_EQ(DIGEST_SHA224, OFDStamper::GetHashID("2.16.840.1.101.3.4.2.4"));
    EXPECT_EQ(DIGEST_SHA256, OFDStamper::GetHashID("SHA-256"));
    EXPECT_EQ(DIGEST_SM3, OFDStamper::GetHashID("1.2.156.10197.1.401.2"));

    // A producer that writes CheckMethod="sm3": its digests are SM3 digests, not SHA-1.
    Stamp(0, seal);
    const std::string file = root + "/Doc_0/Signs/Sign_0/Signature.xml";
    std::string xml = ofdTest::ReadText(file);
    const size_t at = xml.find("CheckMethod=\"SM3\"");
    ASSERT_NE(std::string::npos, at);
    // 17 is the length of CheckMethod="SM3", so exactly that attribute is replaced.
    xml.replace(at, 17, "CheckMethod=\"sm3\"");
    ofdTest::WriteText(file, xml);
    // Signed anew, as that producer would have.
    const ofdAlg::GMSealParser parser;
    ofdAlg::Bytes tbs;
    // The new to-be-signed data hashes the edited Signature.xml, so the stored signed value
    // matches the file again.
    ASSERT_EQ(0, parser.BuildTBSSign(Bytes(seal), "1.2.156.10197.1.501", Bytes(OpenSslSm3(xml)), Bytes(cert), tbs));
    const std::string signature = ofdSign::Sm2Sign(key.get(), std::string(tbs.begin(), tbs.end()));
    // size goes in as the 64 KiB buffer length, and i2d_SES_Signature sets it to the number of
    // bytes written.
    unsigned int size = 1 << 16;
    ofdAlg::Bytes value(size);
    ASSERT_EQ(0, parser.i2d_SES_Signature(tbs.data(), tbs.size(), reinterpret_cast<const unsigned char*>(signature.data()),
                                          signature.size(), value.data(), size));
    ofdTest::WriteText(root + "/Doc_0/Signs/Sign_0/SignedValue.dat", std::string(value.begin(), value.begin() + size));
    EXPECT_EQ("sm3", Load()->GetSignatureList()[0].GetSignedInfo().GetReferences().GetCheckMethod());
    const VerifyResult result = Verify(1);
    EXPECT_TRUE(result.valid) << result.reason;
}

TEST(StamperSm2ValueTest, SignatureValueForms)
{
    // Bytes 1 to 72, so each position is recognizable in the converted result.
    std::vector<unsigned char> value(72);
    for (size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<unsigned char>(i + 1);
    // DER with a 31-octet r: read as DER, not at the offsets of the 32-octet form.
    std::vector<unsigned char> der = {0x30, 0x43, 0x02, 0x1F};
    der.insert(der.end(), value.begin(), value.begin() + 31);
    der.insert(der.end(), {0x02, 0x20});
    der.insert(der.end(), value.begin() + 31, value.begin() + 63);
    const ofdAlg::SM2SignResult fromDer = OFDStamper::ConvertToSM2SignResult(der.data(), static_cast<unsigned>(der.size()));
    EXPECT_EQ(32, fromDer.rLength);
    EXPECT_EQ(0, fromDer.r[0]);
    EXPECT_EQ(value[0], fromDer.r[1]);
    EXPECT_EQ(value[31], fromDer.s[0]);
    // Raw 64 bytes are split evenly: r is the first 32 bytes and s the next 32.
    const ofdAlg::SM2SignResult raw = OFDStamper::ConvertToSM2SignResult(value.data(), 64);
    EXPECT_EQ(value[0], raw.r[0]);
    EXPECT_EQ(value[32], raw.s[0]);
    // 40 bytes is neither form, so the result is empty.
    EXPECT_EQ(0, OFDStamper::ConvertToSM2SignResult(value.data(), 40).rLength);

    unsigned char* out = nullptr;
    // No RSA value is produced from these bytes: the length is 0 and out stays null.
    EXPECT_EQ(0u, OFDStamper::ConvertToRsaSignResult(value.data(), 72, out));
    EXPECT_EQ(nullptr, out);
}

TEST(StamperCorpusTest, SignedSamplesAreIntactUntilChanged)
{
    const std::string dir = std::string(SOLVANE_CORPUS_DIR) + "/ofd/";
    if (!ofdTest::Exists(dir + "SESV4SignDoc.ofd"))
        GTEST_SKIP() << "corpus not present";
    for (const char* name : {"SESV4SignDoc.ofd", "keyword2.ofd"}) {
        SCOPED_TRACE(name);
        ofdZlib::TempFolder folder;
        const std::string root = folder.Path() + "/pkg";
        ASSERT_TRUE(OFDReader::UnZip(dir + name, root));
        {
            OFDReader reader(root);
            reader.PraseOFD();
            // Intact, whatever the periods say (the verification test judges those).
            const VerifyResult result = OFDStamper(&reader).VerifySignatureDetails(1);
            EXPECT_EQ(CheckOutcome::Passed, result.Get(Check::Integrity).outcome);
            EXPECT_EQ(CheckOutcome::Passed, result.Get(Check::Signature).outcome);
            EXPECT_EQ("GBStamp", result.layout);
        }
        const std::string page = root + "/Doc_0/Pages/Page_0/Content.xml";
        // A trailing blank on the first page's content must make integrity fail.
        ofdTest::WriteText(page, ofdTest::ReadText(page) + " ");
        OFDReader tampered(root);
        tampered.PraseOFD();
        const VerifyResult result = OFDStamper(&tampered).VerifySignatureDetails(1);
        EXPECT_FALSE(result.valid);
        EXPECT_EQ(CheckOutcome::Failed, result.Get(Check::Integrity).outcome);
    }
}

}  // namespace
