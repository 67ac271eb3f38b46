#include "AlgorithmMgr.h"
#include "CertificateMaker.h"
#include "GMSealParser.h"
#include "OFDStamper.h"
#include "PackageBuilder.h"
#include "SealMaker.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

using namespace ofdBase;

namespace {

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

std::string Decode64(const std::string& text)
{
    int count = 0;
    const std::string bytes = ofdAlg::AlgorithmMgr().base64Decode(text.data(), static_cast<int>(text.size()), count);
    return bytes.substr(0, static_cast<size_t>(count));
}

// Checks an SM2 signature with OpenSSL alone: SM3 over `data` with the signer ID.
bool OpenSslVerifies(const std::string& certDer, const std::string& data, const std::string& derSignature)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certDer.data());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(certDer.size())), X509_free);
    EVP_PKEY* key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_CTX_set1_id(pctx, "1234567812345678", 16);
    EVP_MD_CTX_set_pkey_ctx(md.get(), pctx);
    const bool ok = key && EVP_DigestVerifyInit(md.get(), nullptr, EVP_sm3(), nullptr, key) == 1
        && EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(derSignature.data()), derSignature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_PKEY_CTX_free(pctx);
    return ok;
}

class StamperTest : public ::testing::Test {
protected:
    StamperTest() : key(ofdSign::MakeSm2Key()), cert(ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get()))
    {
        sealSpec.picture = "\x89PNG";
        seal = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
        ofdTest::PackageBuilder package;
        package.AddStandardDocument({"", ""});
        root = folder.Path() + "/pkg";
        EXPECT_TRUE(package.WriteFolder(root));
    }

    std::unique_ptr<OFDReader> Load()
    {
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
        const std::string toSign = Decode64(stamper.GetHashData());
        const std::string signature = ofdSign::Sm2Sign(key.get(), toSign);
        EXPECT_TRUE(stamper.AddSignedValue(reinterpret_cast<const unsigned char*>(signature.data()),
                                           static_cast<int>(signature.size())));
        return toSign;
    }

    VerifyResult Verify(int position)
    {
        const auto reader = Load();
        return OFDStamper(reader.get()).VerifySignatureDetails(position);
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
    EXPECT_EQ((std::vector<std::string>{"Seal.esl", "Signature.xml", "SignedValue.dat"}),
              ofdTest::TreeOf(root + "/Doc_0/Signs/Sign_0"));
    EXPECT_NE(std::string::npos, ofdTest::ReadText(root + "/OFD.xml").find("/Doc_0/Signs/Signatures.xml"));
    const auto reader = Load();
    ASSERT_EQ(1, reader->GetSignatureCount());
    EXPECT_EQ("2", reader->GetSignatures().GetMaxSignID());
    EXPECT_EQ("1", reader->GetSignatures().GetSignatureNodes().at(0).GetID());
    const SignedInfo& info = reader->GetSignatureList()[0].GetSignedInfo();
    EXPECT_EQ("SM3", info.GetReferences().GetCheckMethod());
    EXPECT_EQ("1.2.156.10197.1.501", info.GetSignatureMethod());
    EXPECT_EQ("2", info.GetStampAnnots().at(0).GetPageRef().ToString()) << "the second page's ID";
    EXPECT_TRUE(info.GetReferences().HasFile("/Doc_0/Signs/Sign_0/Seal.esl"));
    EXPECT_TRUE(info.GetReferences().HasFile("/OFD.xml"));
    for (const Reference& reference : info.GetReferences().GetReferences()) {
        EXPECT_EQ(std::string::npos, reference.GetFileRef().GetLoc().find("Signatures.xml"));
        EXPECT_EQ(44u, reference.GetCheckValue().size());
    }

    const VerifyResult result = Verify(1);
    EXPECT_TRUE(result.valid);
    EXPECT_EQ("standard", result.scheme);
    EXPECT_EQ("GMStamp", result.layout);

    // Another verifier's view: the signature value signs the DER of TBS_Sign.
    ofdAlg::Struct_SES_SIGNATURE parsed;
    ASSERT_EQ(0, ofdAlg::GMSealParser().AnalySESignature(root + "/Doc_0/Signs/Sign_0/SignedValue.dat", &parsed));
    EXPECT_EQ(Bytes(toSign), parsed.toSignDer);
    EXPECT_TRUE(OpenSslVerifies(cert, toSign, std::string(parsed.signature.begin(), parsed.signature.end())));
}

TEST_F(StamperTest, ChangedFilesInvalidateOnlyWhatTheyAreReferencedBy)
{
    Stamp(0, seal);
    ofdTest::WriteText(root + "/Doc_0/Signs/Signatures.xml",
                       ofdTest::ReadText(root + "/Doc_0/Signs/Signatures.xml") + "\n");
    EXPECT_TRUE(Verify(1).valid) << "the signature list is not referenced";
    std::string page = ofdTest::ReadText(root + "/Doc_0/Pages/Page_1/Content.xml");
    page[page.size() / 2] ^= 1;
    ofdTest::WriteText(root + "/Doc_0/Pages/Page_1/Content.xml", page);
    EXPECT_FALSE(Verify(1).valid);
    EXPECT_FALSE(Verify(0).valid);
    EXPECT_FALSE(Verify(2).valid);
}

TEST_F(StamperTest, LaterStampsTakeTheNextFreeFolderAndKeepEarlierOnesValid)
{
    Stamp(0, seal);
    ASSERT_TRUE(ofdZlib::zlibHelper::CreateFolderPath(root + "/Doc_0/Signs/Sign_1"));
    Stamp(1, seal);
    EXPECT_TRUE(ofdTest::Exists(root + "/Doc_0/Signs/Sign_2/SignedValue.dat")) << "a stray Sign_1 is skipped";
    EXPECT_TRUE(Verify(1).valid);
    EXPECT_TRUE(Verify(2).valid);
    const auto reader = Load();
    EXPECT_TRUE(reader->GetSignatureList()[1].GetSignedInfo().GetReferences().HasFile(
        "/Doc_0/Signs/Sign_0/SignedValue.dat"))
        << "the second stamp covers the first";
}

TEST_F(StamperTest, AFailedStampLeavesTheFolderAsItWas)
{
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
    EXPECT_FALSE(stamper.SaveFile(""));
}

TEST_F(StamperTest, GbSealsCannotBeSignedWith)
{
    const std::string gbSeal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    const auto reader = Load();
    OFDStamper stamper(reader.get());
    stamper.SetSealData(reinterpret_cast<const unsigned char*>(gbSeal.data()), static_cast<int>(gbSeal.size()));
    stamper.SetCertData(reinterpret_cast<const unsigned char*>(cert.data()), static_cast<int>(cert.size()));
    ASSERT_TRUE(stamper.AddStampAt(0, ST_Box(0, 0, 10, 10)));
    EXPECT_EQ("", stamper.GetHashData());
    const unsigned char signature[64] = {};
    EXPECT_FALSE(stamper.AddSignedValue(signature, 64));
    EXPECT_FALSE(ofdTest::Exists(root + "/Doc_0/Signs/Sign_0/SignedValue.dat"));
    stamper.Rollback();
    EXPECT_FALSE(ofdTest::Exists(root + "/Doc_0/Signs"));
}

TEST(StamperSm2ValueTest, SignatureValueForms)
{
    std::vector<unsigned char> value(72);
    for (size_t i = 0; i < value.size(); ++i)
        value[i] = static_cast<unsigned char>(i);
    const struct {
        std::vector<unsigned char> head;
        unsigned int length;
        unsigned char r0;
        unsigned char s0;
    } cases[] = {
        {{}, 64, 0, 32},
        {{}, 66, 2, 34},
        {{0x30, 0, 0, 0x20}, 70, 4, 38},
        {{0x30, 0, 0, 0x21}, 71, 5, 39},
        {{0x30, 0, 0, 0x20}, 71, 4, 39},
        {{0x30}, 72, 5, 40},
        {{0, 0x30, 0, 0, 0x21}, 72, 6, 40},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> v = value;
        std::copy(c.head.begin(), c.head.end(), v.begin());
        const ofdAlg::SM2SignResult rs = OFDStamper::ConvertToSM2SignResult(v.data(), c.length);
        EXPECT_EQ(v[c.r0 + 1], rs.r[1]) << c.length;
        EXPECT_EQ(v[c.s0 + 1], rs.s[1]) << c.length;
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(0u, OFDStamper::ConvertToRsaSignResult(value.data(), 72, out));
    EXPECT_EQ(nullptr, out);
}

TEST(StamperCorpusTest, SignedSamplesVerifyAsTheirMakersMeant)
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
            const VerifyResult result = OFDStamper(&reader).VerifySignatureDetails(1);
            EXPECT_TRUE(result.valid);
            EXPECT_EQ("GBStamp", result.layout);
        }
        const std::string page = root + "/Doc_0/Pages/Page_0/Content.xml";
        ofdTest::WriteText(page, ofdTest::ReadText(page) + " ");
        OFDReader tampered(root);
        tampered.PraseOFD();
        EXPECT_FALSE(OFDStamper(&tampered).VerifySignatureDetails(1).valid);
    }
}

}  // namespace
