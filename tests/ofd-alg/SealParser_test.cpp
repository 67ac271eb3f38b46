/*
 * Tests GMSealParser against seals and signed values built on the fly from one SM2 key and its
 * certificate, in both the GM and the GB layouts. The fixture builds the key, the certificate and
 * a seal spec. SignedValue has the parser itself write a GM signed value, which the tests read
 * back through Func_AnalySESignature, through AnalySESignature on a file, or through
 * SealPicture::Read. DerSequence and Asn1TimeToSeconds are tested on their own. The corpus test
 * runs only when the corpus files are present.
 */
#include "CertificateMaker.h"
#include "Der.h"
#include "GMSealParser.h"
#include "SealPicture.h"
#include "SealMaker.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <openssl/asn1.h>

using namespace ofdAlg;

namespace {

// The 8 bytes of the PNG signature plus the 13 of "picture-bytes", 21 in all: the picture a GM
// reader is expected to keep once it drops the bytes in front of the signature.
const std::string kPng("\x89PNG\r\n\x1a\n" "picture-bytes", 21);

Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

class SealParserTest : public ::testing::Test {
protected:
    // key is declared before cert, so it exists when the certificate is made from it. The picture
    // gets 16 'x' bytes in front of the PNG so that dropping the prefix has something to drop.
    SealParserTest()
        : key(ofdSign::MakeSm2Key()), cert(ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get()))
    {
        sealSpec.picture = std::string(16, 'x') + kPng;
        sealSpec.certList = {cert};
    }

    // A GM signed value made by the system over `digest`.
    Bytes SignedValue(const std::string& seal, const Bytes& digest, unsigned int& capacity, int& result)
    {
        // ElectronicSignature writes at most capacity bytes and sets capacity to a length: the
        // length written on success, the length needed when the buffer is too small (see the
        // small-buffer test).
        Bytes out(capacity);
        // The signature is over a fixed text, not over the digest; no test here checks that it
        // verifies, only that the value reads back.
        const std::string signature = ofdSign::Sm2Sign(key.get(), "to be signed");
        result = parser.ElectronicSignature(reinterpret_cast<const unsigned char*>(seal.data()), seal.size(),
                                            "1.2.156.10197.1.501", digest.data(), digest.size(),
                                            reinterpret_cast<const unsigned char*>(cert.data()), cert.size(),
                                            reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                            out.data(), capacity);
        // On failure nothing partial is returned; on success the buffer is cut to the length the
        // parser reported.
        out.resize(result == 0 ? capacity : 0);
        return out;
    }

    std::string WriteFile(const std::string& name, const Bytes& bytes)
    {
        // Files go into the fixture's scratch folder so that the path-based readers can be tested.
        const std::string path = scratch.Path() + "/" + name;
        ofdTest::WriteText(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    ofdSign::PKey key;
    std::string cert;
    ofdSign::SealSpec sealSpec;
    GMSealParser parser;
    ofdZlib::TempFolder scratch;
};

TEST_F(SealParserTest, SignedValueTheSystemWritesReadsBackAsGm)
{
    const Bytes digest = {0x11, 0x22, 0x33, 0x00};
    unsigned int capacity = 1 << 16;
    int result = -1;
    const Bytes value = SignedValue(ofdSign::MakeGmSeal(sealSpec, cert, key.get()), digest, capacity, result);
    ASSERT_EQ(0, result);

    Struct_SES_SIGNATURE gm;
    ASSERT_EQ(0, parser.Func_AnalySESignature(value.data(), value.size(), &gm));
    EXPECT_EQ(1, gm.version);
    // 14 characters of time; with the one unused-bits octet in front, its BIT STRING holds 15
    // octets, hence the 03 0F 00 searched for below.
    EXPECT_EQ(14u, gm.timeInfo.size());
    EXPECT_EQ(digest, gm.dataHash) << "a trailing zero octet is kept";
    EXPECT_EQ("all", gm.propertyInfo);
    EXPECT_EQ(ToBytes(cert), gm.cert);
    EXPECT_EQ("1.2.156.10197.1.501", gm.signatureAlgorithm);
    EXPECT_EQ("测试专用章", gm.eseal.name);
    EXPECT_EQ(1u, gm.eseal.certList.size());
    GB_SES_SIGNATURE gb;
    // The same bytes are refused when read as the GB layout.
    EXPECT_EQ(-1, parser.Func_AnalySESignature(value.data(), value.size(), &gb));

    // Every BIT STRING carries 0 unused bits: the time's encoding starts 03 0F 00.
    const Bytes timeHeader = {0x03, 0x0F, 0x00};
    EXPECT_NE(value.end(), std::search(value.begin(), value.end(), timeHeader.begin(), timeHeader.end()));
}

TEST_F(SealParserTest, SignedValueRefusesGbSealsAndSmallBuffers)
{
    unsigned int capacity = 1 << 16;
    int result = 0;
    // A GB seal is refused with -4, the same code a short buffer gives.
    SignedValue(ofdSign::MakeGbSeal(sealSpec, cert, key.get()), {1, 2}, capacity, result);
    EXPECT_EQ(-4, result);

    unsigned int small = 10;
    SignedValue(ofdSign::MakeGmSeal(sealSpec, cert, key.get()), {1, 2}, small, result);
    EXPECT_EQ(-4, result);
    EXPECT_GT(small, 10u) << "the capacity receives the length needed";
}

TEST_F(SealParserTest, PicturesForTheRenderer)
{
    unsigned int capacity = 1 << 16;
    int result = -1;
    const Bytes gmValue = SignedValue(ofdSign::MakeGmSeal(sealSpec, cert, key.get()), {1}, capacity, result);
    OFDStamp stamp;
    ASSERT_EQ(0, parser.AnalySESignature(WriteFile("gm.dat", gmValue), stamp));
    EXPECT_EQ(ToBytes(kPng), stamp.pictureData) << "the writer's prefix before the PNG signature is dropped";
    EXPECT_EQ("png", stamp.imageType);
    EXPECT_FLOAT_EQ(40.0f, stamp.width);

    sealSpec.pictureType = "gif";
    // capacity is reset because the previous call cut it down to the length written.
    capacity = 1 << 16;
    const Bytes gif = SignedValue(ofdSign::MakeGmSeal(sealSpec, cert, key.get()), {1}, capacity, result);
    ASSERT_EQ(0, parser.AnalySESignature(WriteFile("gif.dat", gif), stamp));
    // A gif keeps its 16-byte prefix.
    EXPECT_EQ(ToBytes(sealSpec.picture), stamp.pictureData) << "only PNG pictures are searched";

    sealSpec.pictureType = "png";
    const std::string gbSeal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    // Two GB signed values over one seal; the second carries a time stamp element filled by the
    // callback.
    const std::string four = ofdSign::MakeGbSignedValue(gbSeal, "digest", cert, key.get());
    ofdSign::SignedValueOptions withTimeStamp;
    withTimeStamp.timeStamp = [](const std::string&) { return std::string("time stamp"); };
    const std::string five = ofdSign::MakeGbSignedValue(gbSeal, "digest", cert, key.get(), withTimeStamp);
    ASSERT_EQ(0, parser.AnalySESignature(WriteFile("gb4.dat", ToBytes(four)), stamp));
    EXPECT_EQ(ToBytes(sealSpec.picture), stamp.pictureData) << "GB pictures are taken whole";
    // stamp is cleared so a picture left over from the previous read cannot make the next check
    // pass.
    stamp = OFDStamp();
    ASSERT_EQ(0, parser.AnalySESignature(WriteFile("gb5.dat", ToBytes(five)), stamp)) << "a time stamp is no obstacle";
    EXPECT_EQ(ToBytes(sealSpec.picture), stamp.pictureData);
    GB_SES_SIGNATURE gb;
    // The overload taking a GB_SES_SIGNATURE reads the same file into the fields a verifier needs.
    EXPECT_EQ(0, parser.AnalySESignature(scratch.Path() + "/gb5.dat", &gb)) << "read for verification";
    EXPECT_EQ(ToBytes("digest"), gb.toSign.dataHash);
    EXPECT_EQ(ToBytes(cert), gb.cert);
}

TEST_F(SealParserTest, SealLayoutsAndTheirLimits)
{
    const std::string gm = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
    Struct_SES_SESEAL seal;
    EXPECT_EQ(0, parser.Func_AnalySESeal_GMT0031(reinterpret_cast<const unsigned char*>(gm.data()), gm.size(), &seal));
    EXPECT_EQ("11010000000001", seal.esID);

    // One vendor's GB seals carry five extension entries.
    for (size_t count : {1, 2, 5}) {
        sealSpec.extensions.clear();
        for (size_t i = 0; i < count; ++i)
            sealSpec.extensions.push_back({"1.2.3." + std::to_string(i), "value"});
        const std::string extended = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
        GB_SESEAL gb;
        EXPECT_EQ(0, parser.Func_AnalySESeal_GB(reinterpret_cast<const unsigned char*>(extended.data()),
                                                extended.size(), &gb))
            << count;
        EXPECT_EQ("测试专用章", gb.sealInfo.property.name);
    }

    sealSpec.extensions.clear();
    // A name of 133 bytes.
    sealSpec.name = std::string(133, 'n');
    const std::string longName = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
    EXPECT_EQ(-1, parser.Func_AnalySESeal_GMT0031(reinterpret_cast<const unsigned char*>(longName.data()),
                                                  longName.size(), &seal))
        << "a name longer than its field is refused, not cut";

    // Truncated to 0 bytes, 1 byte, half, and all but the last byte; each must give -1.
    for (size_t keep : {size_t{0}, size_t{1}, gm.size() / 2, gm.size() - 1}) {
        Struct_SES_SESEAL cut;
        EXPECT_EQ(-1, parser.Func_AnalySESeal_GMT0031(reinterpret_cast<const unsigned char*>(gm.data()), keep, &cut));
    }
}

// How real producers write what the readers must take: lengths in long form, integers with
// superfluous leading octets, a BIT STRING whose first octet is no unused-bits count.
TEST(DerSequenceTest, ReadsElementsAsProducersWriteThem)
{
    // The 0x81 0x12 length gives 18 content octets: 4 for the INTEGER, 5 for the BIT STRING, 6 for
    // the OCTET STRING and 3 for the last INTEGER.
    const Bytes der = {0x30, 0x81, 0x12,                     // SEQUENCE, long-form length
                       0x02, 0x02, 0x00, 0x05,               // INTEGER 5 with a leading 0x00
                       0x03, 0x03, 0x09, 0xAB, 0xCD,         // BIT STRING, 9 where the unused bits go
                       0x04, 0x82, 0x00, 0x02, 'h', 'i',     // OCTET STRING, overlong length
                       0x02, 0x01, 0xFF};                    // INTEGER -1
    const auto sequence = DerSequence::Parse(der);
    ASSERT_TRUE(sequence);
    ASSERT_EQ(4, sequence->Count());
    int value = 0;
    EXPECT_TRUE(sequence->IntegerAt(0, value));
    EXPECT_EQ(5, value);
    Bytes bits;
    // The BIT STRING's first octet is dropped even though 9 is no valid unused-bits count.
    EXPECT_TRUE(sequence->StringAt(1, bits));
    EXPECT_EQ((Bytes{0xAB, 0xCD}), bits);
    std::string text;
    EXPECT_TRUE(sequence->TextAt(2, text));
    EXPECT_EQ("hi", text);
    // 0xFF is read as a signed value, so -1 rather than 255.
    EXPECT_TRUE(sequence->IntegerAt(3, value));
    EXPECT_EQ(-1, value);

    // Indefinite length; a length of 5 with 3 octets after it; an INTEGER claiming 5 octets inside
    // a 3-octet SEQUENCE; a SET tag instead of SEQUENCE.
    const Bytes refused[] = {
        {0x30, 0x80, 0x02, 0x01, 0x01, 0x00, 0x00},  // indefinite length
        {0x30, 0x05, 0x02, 0x01, 0x01},              // shorter than it says
        {0x30, 0x03, 0x02, 0x05, 0x01},              // an element reaching past its sequence
        {0x31, 0x00},                                // a SET
    };
    for (const Bytes& bytes : refused)
        EXPECT_FALSE(DerSequence::Parse(bytes)) << bytes.size();
}

TEST_F(SealParserTest, ABitStringWithoutAnUnusedBitsCountReadsAsTheOctetsAfterIt)
{
    unsigned int capacity = 1 << 16;
    int result = -1;
    Bytes value = SignedValue(ofdSign::MakeGmSeal(sealSpec, cert, key.get()), {1, 2, 3}, capacity, result);
    ASSERT_EQ(0, result);
    Struct_SES_SIGNATURE before;
    ASSERT_EQ(0, parser.Func_AnalySESignature(value.data(), value.size(), &before));
    // The signature BIT STRING ends the value; one producer writes its length where the
    // unused-bits count goes.
    const size_t unusedBits = value.size() - before.signature.size() - 1;
    ASSERT_EQ(0, value[unusedBits]);
    // Writes the BIT STRING's content length there: a 71-octet signature puts 72. The reader must
    // still return the same signature.
    value[unusedBits] = static_cast<unsigned char>(before.signature.size() + 1);
    Struct_SES_SIGNATURE after;
    ASSERT_EQ(0, parser.Func_AnalySESignature(value.data(), value.size(), &after));
    EXPECT_EQ(before.signature, after.signature);
}

TEST_F(SealParserTest, GbSealsWithTwoDigitYearsRead)
{
    sealSpec.gbTwoDigitYears = true;
    const std::string gb = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    GB_SESEAL seal;
    ASSERT_EQ(0, parser.Func_AnalySESeal_GB(reinterpret_cast<const unsigned char*>(gb.data()), gb.size(), &seal));
    // The two-digit year is read as 2024.
    EXPECT_EQ(1704067200LL, seal.sealInfo.property.validStart) << "2024-01-01, not the year 2401";
}

TEST_F(SealParserTest, ASignaturesSealPictureComesFromItsSealFileWhenItsSignedValueCannotBeRead)
{
    const std::string gbSeal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    const std::string gmSeal = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
    const std::string value = WriteFile("value.dat", ToBytes(ofdSign::MakeGbSignedValue(gbSeal, "d", cert, key.get())));
    const std::string junk = WriteFile("junk.dat", ToBytes("not a signed value"));
    const std::string gbFile = WriteFile("gb.esl", ToBytes(gbSeal));
    const std::string gmFile = WriteFile("gm.esl", ToBytes(gmSeal));

    OFDStamp stamp;
    // A readable signed value wins even though its seal file is junk.
    EXPECT_EQ(SealPicture::Source::SignedValue, SealPicture::Read(value, junk, stamp));
    EXPECT_EQ(ToBytes(sealSpec.picture), stamp.pictureData);
    stamp = OFDStamp();
    // An unreadable signed value falls back to the GB seal file.
    EXPECT_EQ(SealPicture::Source::SealFile, SealPicture::Read(junk, gbFile, stamp));
    EXPECT_EQ(ToBytes(sealSpec.picture), stamp.pictureData);
    EXPECT_FLOAT_EQ(40.0f, stamp.width);
    stamp = OFDStamp();
    // A missing signed-value file counts as unreadable too.
    EXPECT_EQ(SealPicture::Source::SealFile, SealPicture::Read(scratch.Path() + "/missing.dat", gmFile, stamp));
    EXPECT_EQ(ToBytes(kPng), stamp.pictureData) << "a GM picture loses its prefix as from a signed value";
    EXPECT_EQ("png", stamp.imageType);

    stamp = OFDStamp();
    EXPECT_EQ(SealPicture::Source::None, SealPicture::Read(junk, junk, stamp));
    // Empty paths also give None and leave the stamp empty.
    EXPECT_EQ(SealPicture::Source::None, SealPicture::Read("", "", stamp));
    EXPECT_TRUE(stamp.pictureData.empty());
}

TEST(Asn1TimeTest, Conversions)
{
    // Each case: time type, text, expected seconds and expected error flag (0 read, 1 refused,
    // seconds then 0).
    const struct {
        int type;
        const char* text;
        long long seconds;
        int error;
    } cases[] = {
        {V_ASN1_UTCTIME, "491231235959Z", 2524607999LL, 0},
        {V_ASN1_UTCTIME, "500101000000Z", -631152000LL, 0},
        {V_ASN1_UTCTIME, "200101000000Z", 1577836800LL, 0},
        {V_ASN1_UTCTIME, "200101000000+0800", 1577836800LL - 8 * 3600, 0},
        {V_ASN1_UTCTIME, "2001010000Z", 1577836800LL, 0},
        {V_ASN1_GENERALIZEDTIME, "20240229120000.5Z", 1709208000LL, 0},
        // Some producers write GeneralizedTime with a two-digit year.
        {V_ASN1_GENERALIZEDTIME, "220725214633Z", 1658785593LL, 0},
        {V_ASN1_GENERALIZEDTIME, "20220725214633Z", 1658785593LL, 0},
        {V_ASN1_GENERALIZEDTIME, "202207252146Z", 1658785560LL, 0},
        {V_ASN1_UTCTIME, "201301000000Z", 0, 1},
        {V_ASN1_UTCTIME, "200101000000Zx", 0, 1},
        {V_ASN1_UTCTIME, "200101000000+1300", 0, 1},
        {V_ASN1_OCTET_STRING, "200101000000Z", 0, 1},
    };
    for (const auto& c : cases) {
        // error starts at -1, so a case passes only if the function sets it.
        int error = -1;
        EXPECT_EQ(c.seconds, Asn1TimeToSeconds(c.type, c.text, &error)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
}

TEST(SealParserCorpusTest, RealSealsAndSignedValuesRead)
{
    // The corpus directory comes from the build; without its files the test is skipped.
    const std::string dir = SOLVANE_CORPUS_DIR;
    if (!ofdTest::Exists(dir + "/keys/UserV1.esl"))
        GTEST_SKIP() << "corpus not present";
    GMSealParser parser;
    const std::string v1 = ofdTest::ReadText(dir + "/keys/UserV1.esl");
    const std::string v4 = ofdTest::ReadText(dir + "/keys/UserV4.esl");
    Struct_SES_SESEAL gm;
    GB_SESEAL gb;
    EXPECT_EQ(0, parser.Func_AnalySESeal_GMT0031(reinterpret_cast<const unsigned char*>(v1.data()), v1.size(), &gm));
    EXPECT_FALSE(gm.pictureData.empty());
    EXPECT_EQ(0, parser.Func_AnalySESeal_GB(reinterpret_cast<const unsigned char*>(v4.data()), v4.size(), &gb));
    EXPECT_FALSE(gb.sealInfo.picture.data.empty());

    ofdZlib::TempFolder folder;
    for (const char* name : {"SESV4SignDoc.ofd", "keyword2.ofd", "n.ofd"}) {
        SCOPED_TRACE(name);
        const std::string out = folder.Path() + "/" + name;
        // Each .ofd package is unzipped so its first signature's signed value can be read from
        // disk.
        ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract((dir + "/ofd/" + name).c_str(), out.c_str()));
        const std::string value = out + "/Doc_0/Signs/Sign_0/SignedValue.dat";
        Struct_SES_SIGNATURE gmValue;
        GB_SES_SIGNATURE gbValue;
        // GB is tried first, then GM; either layout counts as read.
        const bool read = parser.AnalySESignature(value, &gbValue) == 0 || parser.AnalySESignature(value, &gmValue) == 0;
        EXPECT_TRUE(read);
        OFDStamp stamp;
        EXPECT_EQ(0, parser.AnalySESignature(value, stamp));
        EXPECT_FALSE(stamp.pictureData.empty());
    }
}

}  // namespace
