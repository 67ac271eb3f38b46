/*
 * Checks that ReadSm2SignatureValue turns an SM2 signature value into 32-octet r and s fields.
 * Tlv, Cat and Repeat build DER by hand, so the first test can feed the reader many encodings of
 * the same r and s, plus values it must refuse. The second test builds a key, a certificate and
 * two seals. On each round it signs fresh to-be-signed data in the GM or GB layout, wraps and
 * reparses the signed value, reads r and s back and verifies them against the public point.
 */
#include "AlgorithmMgr.h"
#include "CertificateMaker.h"
#include "GMSealParser.h"
#include "SealMaker.h"
#include "Sm2SignatureValue.h"

#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <string>
#include <vector>

using ofdAlg::Bytes;
using ofdAlg::ReadSm2SignatureValue;
using ofdAlg::SM2SignResult;

namespace {

// Contents shorter than 0x80 take a one-octet length. Longer ones take the two-octet form 0x81 n,
// which holds sizes up to 255, enough for every value built here.
Bytes Tlv(unsigned char tag, const Bytes& content)
{
    Bytes out{tag};
    if (content.size() < 0x80) {
        out.push_back(static_cast<unsigned char>(content.size()));
    } else {
        out.push_back(0x81);
        out.push_back(static_cast<unsigned char>(content.size()));
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes Cat(std::vector<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Repeat(size_t count, unsigned char octet) { return Bytes(count, octet); }

// Copies one 32-octet field of SM2SignResult into Bytes so it can be compared with the expected
// octets.
Bytes Field(const unsigned char (&value)[32]) { return Bytes(value, value + 32); }

// r with its high bit set, a 31-octet r, and s.
const Bytes kHighR = Cat({{0x80}, Repeat(31, 0xA1)});
const Bytes kShortR = Repeat(31, 0x11);
const Bytes kS = Repeat(32, 0x22);

Bytes Integer(const Bytes& content) { return Tlv(0x02, content); }
Bytes Sequence(const Bytes& content) { return Tlv(0x30, content); }

TEST(Sm2SignatureValueTest, FormsProducersWrite)
{
    // The 0x00 before kHighR keeps the DER integer positive. r then has 33 content octets and s
    // has 32, so the integers take 35 and 34 octets and the sequence takes 2 + 69 = 71.
    const Bytes minimal = Sequence(Cat({Integer(Cat({{0x00}, kHighR})), Integer(kS)}));
    // Swaps the two-octet header 0x30 0x45 for 0x30 0x81 0x45; minimal.size() - 2 is the 69
    // content octets.
    const Bytes longForm = Cat({{0x30, 0x81, static_cast<unsigned char>(minimal.size() - 2)},
                                Bytes(minimal.begin() + 2, minimal.end())});
    const struct {
        const char* form;
        Bytes value;
        Bytes r;
    } cases[] = {
        {"DER", minimal, kHighR},
        {"DER, 31-octet r (a value of 69 octets)", Sequence(Cat({Integer(kShortR), Integer(kS)})),
         Cat({{0x00}, kShortR})},
        {"DER, no 0x00 before a high bit", Sequence(Cat({Integer(kHighR), Integer(kS)})), kHighR},
        {"DER, superfluous leading 0x00 octets", Sequence(Cat({Integer(Cat({{0, 0}, kHighR})), Integer(Cat({{0}, kS}))})),
         kHighR},
        {"DER, long-form length", longForm, kHighR},
        {"a stray octet, then DER", Cat({{0x00}, minimal}), kHighR},
        {"DER, zero octets after it", Cat({minimal, {0, 0}}), kHighR},
        {"raw r ‖ s", Cat({kHighR, kS}), kHighR},
        {"65 octets: a prefix, then r ‖ s", Cat({{0x04}, kHighR, kS}), kHighR},
    };
    // Every accepted form must yield the same fields. The 31-octet r comes back left-padded with
    // one 0x00, and superfluous leading zeros are dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        SM2SignResult rs;
        ASSERT_TRUE(ReadSm2SignatureValue(c.value.data(), c.value.size(), rs));
        EXPECT_EQ(32, rs.rLength);
        EXPECT_EQ(32, rs.sLength);
        EXPECT_EQ(c.r, Field(rs.r));
        EXPECT_EQ(kS, Field(rs.s));
    }

    // Too short for r ‖ s, and not DER.
    const Bytes refused[] = {Repeat(63, 0x30), Sequence(Cat({Integer(Cat({{0x01}, kHighR})), Integer({0x01})})), Bytes()};
    // The 63-octet run is one short of r ‖ s and is no valid sequence. The second sequence puts
    // 0x01 before a 32-octet r, giving 33 significant octets that cannot fit. The empty value
    // holds nothing. Each must fail and leave rLength at 0.
    for (const Bytes& value : refused) {
        SM2SignResult rs;
        EXPECT_FALSE(ReadSm2SignatureValue(value.data(), value.size(), rs)) << value.size();
        EXPECT_EQ(0, rs.rLength);
    }
}

// Fresh signatures as the key makes them, wrapped into signed values of both layouts, read
// back and verified: every one must verify, whatever the lengths of its r and s.
TEST(Sm2SignatureValueTest, FreshSignedValuesAllVerify)
{
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    const std::string point = ofdSign::Sm2PublicPoint(key.get());
    ofdSign::SealSpec sealSpec;
    sealSpec.picture = "\x89PNG";
    const std::string gm = ofdSign::MakeGmSeal(sealSpec, cert, key.get());
    const std::string gb = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    const ofdAlg::GMSealParser parser;
    const ofdAlg::AlgorithmMgr algorithms;
    const Bytes certBytes(cert.begin(), cert.end());

    constexpr int kRoundTrips = 200;
    int shortValues = 0;
    for (int i = 0; i < kRoundTrips; ++i) {
        SCOPED_TRACE(i);
        Bytes digest(32);
        ASSERT_EQ(1, RAND_bytes(digest.data(), static_cast<int>(digest.size())));
        // Odd rounds use the GB layout and even rounds the GM one, so each layout gets 100
        // signatures.
        const bool gbLayout = i % 2 == 1;
        Bytes tbs;
        ASSERT_EQ(0, gbLayout ? parser.BuildGbTBSSign(Bytes(gb.begin(), gb.end()), digest, "/Doc_0/Signature.xml", tbs)
                              : parser.BuildTBSSign(Bytes(gm.begin(), gm.end()), "1.2.156.10197.1.501", digest,
                                                    certBytes, tbs));
        const std::string der = ofdSign::Sm2Sign(key.get(), std::string(tbs.begin(), tbs.end()));
        // Two unpadded 32-octet DER integers take 2 + 34 + 34 = 70 octets. A shorter signature
        // therefore has an r or s below 32 significant octets, and the count records how often
        // that case came up.
        shortValues += der.size() < 70 ? 1 : 0;
        const Bytes signature(der.begin(), der.end());

        Bytes value;
        Bytes read;
        if (gbLayout) {
            ASSERT_EQ(0, parser.BuildGbSignature(tbs, certBytes, "1.2.156.10197.1.501", signature, value));
            ofdAlg::GB_SES_SIGNATURE parsed;
            ASSERT_EQ(0, parser.Func_AnalySESignature(value.data(), value.size(), &parsed));
            read = parsed.signature;
        } else {
            unsigned int size = 0;
            // The first call, with a null buffer, only reports the size. The second call writes
            // into a buffer of that size.
            parser.i2d_SES_Signature(tbs.data(), tbs.size(), signature.data(), signature.size(), nullptr, size);
            value.resize(size);
            ASSERT_EQ(0, parser.i2d_SES_Signature(tbs.data(), tbs.size(), signature.data(), signature.size(),
                                                  value.data(), size));
            ofdAlg::Struct_SES_SIGNATURE parsed;
            ASSERT_EQ(0, parser.Func_AnalySESignature(value.data(), value.size(), &parsed));
            read = parsed.signature;
        }
        SM2SignResult rs;
        ASSERT_TRUE(ReadSm2SignatureValue(read.data(), read.size(), rs));
        // A result of 0 means r and s verified over tbs with the public point, so any mangling by
        // the reader or the wrapping shows up here.
        EXPECT_EQ(0, algorithms.SM2_VerifySignData(1148, reinterpret_cast<const unsigned char*>("1234567812345678"), 16,
                                                   tbs.data(), static_cast<int>(tbs.size()),
                                                   reinterpret_cast<const unsigned char*>(point.data()),
                                                   static_cast<int>(point.size()), rs, 1));
    }
    // Stores the count in the test report, so the short-value case can be seen to have been
    // exercised.
    RecordProperty("shortValues", shortValues);
}

}  // namespace
