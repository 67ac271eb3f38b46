/*
 * Checks how OFDSESeal decodes a DER electronic seal into its parts and keeps each part's raw
 * bytes. A fixture makes an SM2 issuer key, a certificate and a seal spec, and GmSeal turns the
 * spec into seal bytes through MakeGmSeal. Each test passes those bytes, or a changed copy, to
 * init and reads the parts back. The local helpers ElementsOf, Tlv and Sequence split and build
 * DER with OpenSSL, so expected bytes are derived apart from the code under test, and Sm2Verifies
 * checks the issuer's signature. Other tests cover OID text, truncated or corrupted input, copies
 * and seals from an optional corpus folder.
 */
#include "CertificateMaker.h"
#include "OFDSESeal.h"
#include "SealMaker.h"
#include "TestFiles.h"

#include <SESeal.h>

#include <gtest/gtest.h>
#include <openssl/asn1.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace ofdSign;

namespace {

using Bytes = std::vector<unsigned char>;

// The corpus tests look for their seal files here and skip when a file is absent.
const std::string kCorpusKeys = std::string(SOLVANE_CORPUS_DIR) + "/keys/";
// Content octets of 1.2.156.10197.1.501 (SM2 with SM3).
const Bytes kSm2WithSm3 = {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x75};

Bytes BytesOf(const std::string& text)
{
    // Copies the characters octet for octet, so embedded NULs and high bytes survive.
    return Bytes(text.begin(), text.end());
}

std::string Base64(const std::string& bytes)
{
    // EVP_EncodeBlock writes 4 characters per started group of 3 input bytes, then a terminating
    // NUL. For the fixture's 311-byte picture that is 4 * 104 = 416 characters plus 1, and the
    // resize keeps the 416 it reports.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The complete elements inside the constructed element `der`, in order.
std::vector<Bytes> ElementsOf(const Bytes& der)
{
    // Reads the outer header only to learn where its content ends, then walks the children header
    // by header.
    const unsigned char* p = der.data();
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    ASN1_get_object(&p, &length, &tag, &tagClass, static_cast<long>(der.size()));
    const unsigned char* end = p + length;
    std::vector<Bytes> elements;
    while (p < end) {
        const unsigned char* start = p;
        // Each child is limited to the bytes left in the parent, and is kept whole, header
        // included, by copying from its start to just past its content.
        ASN1_get_object(&p, &length, &tag, &tagClass, end - p);
        p += length;
        elements.emplace_back(start, p);
    }
    return elements;
}

Bytes Tlv(int tag, const Bytes& content, bool constructed)
{
    // Sizes the output for header plus content, writes the header with ASN1_put_object and appends
    // the content after it. The tag class is always universal.
    const int size = ASN1_object_size(constructed ? 1 : 0, static_cast<int>(content.size()), tag);
    Bytes out(static_cast<size_t>(size));
    unsigned char* p = out.data();
    ASN1_put_object(&p, constructed ? 1 : 0, static_cast<int>(content.size()), tag, V_ASN1_UNIVERSAL);
    std::copy(content.begin(), content.end(), p);
    return out;
}

Bytes Sequence(const std::vector<Bytes>& elements)
{
    // Concatenates the encoded elements in the given order and wraps them in one constructed
    // SEQUENCE header.
    Bytes content;
    for (const Bytes& element : elements)
        content.insert(content.end(), element.begin(), element.end());
    return Tlv(V_ASN1_SEQUENCE, content, true);
}

bool Sm2Verifies(EVP_PKEY* key, const Bytes& message, const Bytes& signature)
{
    // The SM2 signer ID enters the digest that is verified, so it has to match the ID used when
    // the seal was signed; the length leaves out the array's NUL.
    static const char kSignerId[] = "1234567812345678";
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyCtx = nullptr;
    // Short-circuits: a failed init or ID setting returns false without verifying.
    return EVP_DigestVerifyInit(ctx.get(), &keyCtx, EVP_sm3(), nullptr, key) == 1
           && EVP_PKEY_CTX_set1_id(keyCtx, kSignerId, sizeof kSignerId - 1) == 1
           && EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

class SealModelTest : public testing::Test {
protected:
    // The issuer certificate is made from the issuer key alone, and m_issuerKey is declared before
    // m_issuerCert, so it exists when the certificate is built.
    SealModelTest()
        : m_issuerKey(ofdSign::MakeSm2Key()),
          m_issuerCert(ofdSign::MakeCertificate({}, m_issuerKey.get()))
    {
        // The picture mixes a header, 300 repeated bytes, a NUL and 0xFF, so any text-based or
        // NUL-terminated handling of the image would show up as a mismatch.
        m_spec.picture = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(300, '\x5A') + std::string("\0\xFF\x01", 3);
        m_spec.width = 42;
        m_spec.height = 38;
    }

    // Each call builds a fresh seal from the current m_spec, so tests change m_spec before calling
    // it.
    Bytes GmSeal() const { return BytesOf(ofdSign::MakeGmSeal(m_spec, m_issuerCert, m_issuerKey.get())); }

    ofdSign::PKey m_issuerKey;
    std::string m_issuerCert;
    ofdSign::SealSpec m_spec;
};

TEST_F(SealModelTest, PngSealGivesTypeImageWithoutLineBreaksAndSize)
{
    OFDSESeal seal;
    ASSERT_EQ(seal.init(GmSeal()), 0);

    EXPECT_EQ(seal.GetType(), "png");
    EXPECT_EQ(seal.GetBase64Image(), Base64(m_spec.picture));
    // Base64 from the seal must be one unbroken line, unlike PEM-style encoders that wrap lines.
    EXPECT_EQ(seal.GetBase64Image().find_first_of("\r\n"), std::string::npos);
    EXPECT_FLOAT_EQ(seal.GetSealWidth(), 42.0f);
    EXPECT_FLOAT_EQ(seal.GetSealHeight(), 38.0f);
    EXPECT_EQ(seal.GetSealInfo()->GetEsPictrueInfo()->GetData(), BytesOf(m_spec.picture));
}

TEST_F(SealModelTest, PartsKeepTheSealFields)
{
    // A second key whose certificate the issuer key signs; it goes into the seal's certificate
    // list.
    const std::string holderCert = ofdSign::MakeCertificate({}, ofdSign::MakeSm2Key().get(), m_issuerKey.get());
    m_spec.certList = {holderCert};
    const Bytes der = GmSeal();
    OFDSESeal seal;
    ASSERT_EQ(seal.init(der), 0);

    const SES_SealInfo* info = seal.GetSealInfo();
    EXPECT_EQ(info->GetEsHeader()->GetID(), "ES");
    EXPECT_EQ(info->GetEsHeader()->GetVersion(), 4);
    EXPECT_EQ(info->GetEsHeader()->GetVid(), "vid");
    EXPECT_EQ(info->GetEsID(), "11010000000001");
    const SES_ESPropertyInfo* property = info->GetEsPropertyInfo();
    EXPECT_EQ(property->GetType(), 1);
    EXPECT_EQ(property->GetName(), "测试专用章");
    // The property's cert field is the list of holder certificates wrapped in a SEQUENCE, so one
    // certificate gives a SEQUENCE of one.
    EXPECT_EQ(property->GetCert(), Sequence({BytesOf(holderCert)}));
    EXPECT_EQ(property->GetCreateDate(), "240101000000Z");
    EXPECT_EQ(property->GetValidStart(), "240101000000Z");
    EXPECT_EQ(property->GetValidEnd(), "340101000000Z");
    EXPECT_EQ(info->GetEsPictrueInfo()->GetType(), "png");
    EXPECT_EQ(info->GetEsPictrueInfo()->GetWidth(), 42);
    EXPECT_EQ(info->GetEsPictrueInfo()->GetHeight(), 38);

    const SES_SignInfo* signInfo = seal.GetSignInfo();
    EXPECT_EQ(signInfo->GetCert(), BytesOf(m_issuerCert));
    EXPECT_EQ(signInfo->GetSignAlg(), kSm2WithSm3);
    EXPECT_EQ(SES_Base::ObjectIdentifier2String(signInfo->GetSignAlg()), "1.2.156.10197.1.501");

    // Each part's GetSeqData must be the exact DER slice of the input, here the seal's two
    // top-level elements.
    const std::vector<Bytes> outer = ElementsOf(der);
    EXPECT_EQ(info->GetSeqData(), outer[0]);
    EXPECT_EQ(signInfo->GetSeqData(), outer[1]);
}

TEST_F(SealModelTest, SealSignSequenceIsWhatTheIssuerSigned)
{
    const Bytes der = GmSeal();
    OFDSESeal seal;
    ASSERT_EQ(seal.init(der), 0);

    const std::vector<Bytes> outer = ElementsOf(der);
    const std::vector<Bytes> signInfo = ElementsOf(outer[1]);
    // The signed data is the seal info followed by the first two sign-info fields, rebuilt as one
    // SEQUENCE. Verifying it with the issuer key shows it is exactly what was signed.
    const Bytes sealSignSeq = seal.GetSealSignSeq()->GetSeqData();
    EXPECT_EQ(sealSignSeq, Sequence({outer[0], signInfo[0], signInfo[1]}));
    EXPECT_TRUE(Sm2Verifies(m_issuerKey.get(), sealSignSeq, seal.GetSignInfo()->GetSignData()));
}

TEST_F(SealModelTest, ObjectNamesAreFixedPerClass)
{
    OFDSESeal seal;
    EXPECT_EQ(seal.GetObjectName(), "SES_Base");
    // An extension is added so that GetExtDatas has an element whose name can be checked.
    m_spec.extensions = {{"1.2.3", "x"}};
    ASSERT_EQ(seal.init(GmSeal()), 0);

    // A seal filled by init or by copying reports "SES_Base", unlike one built from a decoded
    // value, which reports "OFDSESeal".
    EXPECT_EQ(seal.GetObjectName(), "SES_Base");
    EXPECT_EQ(seal.GetSealInfo()->GetObjectName(), "SES_Base");
    EXPECT_EQ(seal.GetSealInfo()->GetEsHeader()->GetObjectName(), "SES_Header");
    EXPECT_EQ(seal.GetSealInfo()->GetEsPropertyInfo()->GetObjectName(), "SES_ESPropertyInfo");
    EXPECT_EQ(seal.GetSealInfo()->GetEsPictrueInfo()->GetObjectName(), "SES_ESPictrueInfo");
    EXPECT_EQ(seal.GetSealInfo()->GetExtDatas().at(0)->GetObjectName(), "ExtData");
    EXPECT_EQ(seal.GetSignInfo()->GetObjectName(), "SES_SignInfo");
    EXPECT_EQ(seal.GetSealSignSeq()->GetObjectName(), "SES_SealSignSeq");
    EXPECT_EQ(OFDSESeal(seal).GetObjectName(), "SES_Base");
}

TEST_F(SealModelTest, SealWithoutExtDatasHasNoExtensions)
{
    OFDSESeal seal;
    ASSERT_EQ(seal.init(GmSeal()), 0);
    EXPECT_TRUE(seal.GetSealInfo()->GetExtDatas().empty());
}

TEST_F(SealModelTest, TwoExtensionsComeInOrderWithDottedIds)
{
    // The first value holds an embedded NUL, so the extension value has to be kept as bytes, not
    // as text.
    m_spec.extensions = {{"1.2.156.10197.6.1.4.2.1", std::string("ab\0c", 4)}, {"2.5.29.15", "\x03\x02\x01\x06"}};
    OFDSESeal seal;
    ASSERT_EQ(seal.init(GmSeal()), 0);

    const std::vector<ExtData*> extensions = seal.GetSealInfo()->GetExtDatas();
    ASSERT_EQ(extensions.size(), 2u);
    EXPECT_EQ(extensions[0]->GetExtnId(), "1.2.156.10197.6.1.4.2.1");
    // Extensions made from the spec carry no critical flag, and IsCritical reports false for that.
    EXPECT_FALSE(extensions[0]->IsCritical());
    EXPECT_EQ(extensions[0]->GetExtrValue(), BytesOf(std::string("ab\0c", 4)));
    EXPECT_EQ(extensions[1]->GetExtnId(), "2.5.29.15");
    EXPECT_EQ(extensions[1]->GetExtrValue(), BytesOf("\x03\x02\x01\x06"));
}

TEST_F(SealModelTest, GbLayoutSealIsRefused)
{
    OFDSESeal seal;
    // Seals in the GB layout are refused with -1, and the object stays as if never filled.
    EXPECT_EQ(seal.init(BytesOf(ofdSign::MakeGbSeal(m_spec, m_issuerCert, m_issuerKey.get()))), -1);
    EXPECT_EQ(seal.GetSealInfo(), nullptr);
    EXPECT_TRUE(seal.GetSeqData().empty());
    EXPECT_TRUE(seal.GetBase64Image().empty());
}

TEST_F(SealModelTest, CopyIsAFreshDecodeOfTheSameBytes)
{
    OFDSESeal seal;
    ASSERT_EQ(seal.init(GmSeal()), 0);
    const OFDSESeal copy(seal);

    EXPECT_EQ(copy.GetSeqData(), seal.GetSeqData());
    EXPECT_EQ(copy.GetBase64Image(), seal.GetBase64Image());
    EXPECT_EQ(copy.GetType(), seal.GetType());
    EXPECT_FLOAT_EQ(copy.GetSealWidth(), seal.GetSealWidth());
    EXPECT_FLOAT_EQ(copy.GetSealHeight(), seal.GetSealHeight());
    // The copy holds its own parts, not pointers shared with the source.
    EXPECT_NE(copy.GetSealInfo(), seal.GetSealInfo());
}

TEST_F(SealModelTest, EmptySealAndItsCopyHaveNothing)
{
    // A default-constructed seal and its copy both have no parts, and every getter gives null,
    // empty or zero.
    const OFDSESeal seal;
    const OFDSESeal copy(seal);
    for (const OFDSESeal* s : {&seal, &copy}) {
        EXPECT_EQ(s->GetSealInfo(), nullptr);
        EXPECT_EQ(s->GetSignInfo(), nullptr);
        EXPECT_EQ(s->GetSealSignSeq(), nullptr);
        EXPECT_TRUE(s->GetSeqData().empty());
        EXPECT_TRUE(s->GetType().empty());
        EXPECT_EQ(s->GetSealWidth(), 0.0f);
    }
}

TEST_F(SealModelTest, ReEncodingEqualsTheDerInput)
{
    m_spec.extensions = {{"1.2.3.4", "value"}};
    const Bytes der = GmSeal();
    OFDSESeal seal;
    ASSERT_EQ(seal.init(der), 0);
    // Decoding and encoding again gives the input bytes unchanged, with an extension present.
    EXPECT_EQ(seal.GetSeqData(), der);
}

TEST_F(SealModelTest, SealBuiltFromADecodedValueEncodesIt)
{
    m_spec.extensions = {{"1.2.3.4", "value"}};
    const Bytes der = GmSeal();
    SESeal_t* decoded = nullptr;
    // Decodes with the asn1c decoder directly to get a structure the test can change before the
    // seal is built from it.
    ASSERT_EQ(ber_decode(nullptr, &asn_DEF_SESeal, reinterpret_cast<void**>(&decoded), der.data(), der.size()).code,
              RC_OK);
    ExData* extension = decoded->esealInfo.extDatas->list.array[0];
    // asn1c keeps an optional BOOLEAN as a pointer, so one is allocated and set to true;
    // ASN_STRUCT_FREE later releases it with the rest.
    extension->critical = static_cast<BOOLEAN_t*>(calloc(1, sizeof(BOOLEAN_t)));
    *extension->critical = 1;

    const OFDSESeal seal(decoded);
    // The decoded value is freed before the seal is used, so the seal has to keep its own copy of
    // everything it reads later.
    ASN_STRUCT_FREE(asn_DEF_SESeal, decoded);

    EXPECT_EQ(seal.GetObjectName(), "OFDSESeal");
    const ExtData* built = seal.GetSealInfo()->GetExtDatas().at(0);
    EXPECT_TRUE(built->IsCritical());
    // The extension's second element is the critical flag, encoded as a one-octet BOOLEAN.
    EXPECT_EQ(ElementsOf(built->GetSeqData()).at(1), (Bytes{0x01, 0x01, 0xFF}));
    EXPECT_EQ(seal.GetBase64Image(), Base64(m_spec.picture));
}

TEST_F(SealModelTest, BadBytesAreRefusedAndLeaveTheSealUnchanged)
{
    const Bytes der = GmSeal();
    OFDSESeal seal;
    ASSERT_EQ(seal.init(der), 0);

    // After a successful init, each refused input must leave the earlier seal intact: empty input,
    // plain text, and truncations of 1, 14, 27 and so on octets.
    EXPECT_EQ(seal.init({}), -1);
    EXPECT_EQ(seal.init(BytesOf("not a seal at all")), -1);
    for (size_t length = 1; length < der.size(); length += 13)
        EXPECT_EQ(seal.init(Bytes(der.begin(), der.begin() + static_cast<long>(length))), -1) << length;
    EXPECT_EQ(seal.GetSeqData(), der);
    EXPECT_EQ(seal.GetBase64Image(), Base64(m_spec.picture));
}

TEST_F(SealModelTest, HostileLengthsAndBitStringsAreRefused)
{
    OFDSESeal seal;
    // A length beyond any buffer, and an indefinite length.
    EXPECT_EQ(seal.init({0x30, 0x88, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x00}), -1);
    EXPECT_EQ(seal.init({0x30, 0x80, 0x30, 0x00, 0x00, 0x00}), -1);

    // The issuer's signature declaring 255 unused bits.
    Bytes der = GmSeal();
    // The signature is the third element of the sign info.
    const Bytes signData = ElementsOf(ElementsOf(der)[1])[2];
    ASSERT_LT(signData[1], 0x80);  // a short length: the unused-bits octet is the third
    // The offset assumes the signature closes both the sign info and the seal: its first octet
    // sits at size minus its length, and +2 passes the tag and the one-octet length.
    der[der.size() - signData.size() + 2] = 0xFF;
    EXPECT_EQ(seal.init(der), -1);
}

TEST_F(SealModelTest, EveryCorruptedByteIsHandled)
{
    const Bytes der = GmSeal();
    for (size_t i = 0; i < der.size(); ++i) {
        Bytes corrupted = der;
        // XOR with 0xA5 changes every bit pattern of a byte, one position at a time. Input may be
        // accepted or refused, but an accepted seal must copy to the same bytes.
        corrupted[i] ^= 0xA5;
        OFDSESeal seal;
        if (seal.init(corrupted) == 0) {
            EXPECT_EQ(OFDSESeal(seal).GetSeqData(), seal.GetSeqData()) << i;
        }
    }
}

TEST(ObjectIdentifier2String, GivesDottedTextOrNothing)
{
    EXPECT_EQ(SES_Base::ObjectIdentifier2String(kSm2WithSm3), "1.2.156.10197.1.501");
    // 0x55 is 85 = 2 * 40 + 5, giving "2.5", then 0x1D is 29 and 0x0F is 15.
    EXPECT_EQ(SES_Base::ObjectIdentifier2String({0x55, 0x1D, 0x0F}), "2.5.29.15");
    EXPECT_EQ(SES_Base::ObjectIdentifier2String({}), "");
    // 0x81 has its continuation bit set with no octet after it, so the arc is cut off and the
    // result is empty, as it is for no octets at all.
    EXPECT_EQ(SES_Base::ObjectIdentifier2String({0x2A, 0x81}), "");
    // Ten 0xFF octets and a final 0x7F make one arc of 77 bits, more than 64, so it is refused as
    // empty text.
    EXPECT_EQ(SES_Base::ObjectIdentifier2String(Bytes{0x2A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
              "");
}

Bytes CorpusSeal(const std::string& name)
{
    return BytesOf(ofdTest::ReadText(kCorpusKeys + name));
}

TEST(CorpusSeals, GmSealDecodesAndReEncodesToItsBytes)
{
    if (!ofdTest::Exists(kCorpusKeys + "UserV1.esl"))
        GTEST_SKIP() << "corpus absent";
    const Bytes der = CorpusSeal("UserV1.esl");
    OFDSESeal seal;
    ASSERT_EQ(seal.init(der), 0);
    EXPECT_EQ(seal.GetSeqData(), der);
    // The corpus seal stores its type in upper case, unlike seals from MakeGmSeal.
    EXPECT_EQ(seal.GetType(), "PNG");
    EXPECT_FLOAT_EQ(seal.GetSealWidth(), 40.0f);
    EXPECT_EQ(SES_Base::ObjectIdentifier2String(seal.GetSignInfo()->GetSignAlg()), "1.2.156.10197.1.501");
}

TEST(CorpusSeals, GbSealIsRefused)
{
    if (!ofdTest::Exists(kCorpusKeys + "UserV4.esl"))
        GTEST_SKIP() << "corpus absent";
    OFDSESeal seal;
    EXPECT_EQ(seal.init(CorpusSeal("UserV4.esl")), -1);
}

}  // namespace
