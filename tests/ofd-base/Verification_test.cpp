// Every check of signature verification failing on its own, on packages signed as other
// producers sign them (seals of both layouts, SignedData, bare signature values), made with
// the seal and certificate makers; and the corpus files whose verdicts an independent reading
// of their structures gives.

#include "CertificateMaker.h"
#include "GMSealParser.h"
#include "OFDStamper.h"
#include "SealMaker.h"
#include "SignedDataMaker.h"
#include "SignedPackage.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "TrustStore.h"

#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

using namespace ofdBase;
using ofdTest::PackageBuilder;

namespace {

using Signer = std::function<std::string(const std::string& signatureXml)>;

// "YYMMDDhhmmssZ", `days` from now.
std::string UtcDays(long days)
{
    // Days become seconds as days × 24 × 3600, so UtcDays(-1) is 86,400 seconds before now and
    // UtcDays(365) is 31,536,000 seconds after; gmtime_r gives the UTC time that the trailing Z
    // claims.
    const std::time_t when = std::time(nullptr) + days * 24 * 3600;
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[16];
    // The format yields 13 characters plus the terminator, which fits the 16-byte buffer; the year
    // has two digits, so callers that need four digits prepend "20", as the late-signing and
    // time-stamp cases do.
    std::strftime(text, sizeof text, "%y%m%d%H%M%SZ", &utc);
    return text;
}

// Parses the DER certificate and hands its public key to Sm2PublicPoint; the unique_ptr frees the
// X509 when the function returns.
std::string Sm2Point(const std::string& certDer)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certDer.data());
    const std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(certDer.size())),
                                                           X509_free);
    return ofdSign::Sm2PublicPoint(X509_get0_pubkey(cert.get()));
}

// Z of the signer ID "1234567812345678" for an SM2 point, computed here from the curve's
// published parameters.
std::string SignerZ(const std::string& point)
{
    // Four 64-digit hex values concatenated; each pair of digits becomes one byte below, so the
    // 256 digits add 128 bytes to the hash input.
    static const char* const kCurve =
        "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFC"
        "28E9FA9E9D9F5E344D5A9E4BCF6509A7F39789F515AB8F92DDBCBD414D940E93"
        "32C4AE2C1F1981195F9904466A39C9948FE30BBFF2660BE1715A4589334C74C7"
        "BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A0";
    // The two leading bytes give the ID's length in bits, big-endian: 16 characters × 8 = 128 =
    // 0x0080. The explicit length 2 keeps the zero byte, which a plain string literal would end
    // on.
    std::string input = std::string("\x00\x80", 2) + "1234567812345678";
    for (size_t i = 0; i < std::strlen(kCurve); i += 2)
        input += static_cast<char>(std::stoi(std::string(kCurve + i, 2), nullptr, 16));
    // The first byte of the point is dropped before it is appended, and the SM3 of the whole input
    // is the Z that the digest-prefix case expects.
    return ofdTest::Sm3Of(input + point.substr(1));
}

// Builds a small hierarchy for every test. The root is self-signed. The signer (serial 2) and the
// seal maker (serial 3) are issued by the root. The other certificate is self-signed under its own
// key and chains to nothing trusted by default. gtest makes a fresh fixture per test, so each test
// gets new keys and certificates.
class VerificationTest : public ::testing::Test {
protected:
    // The keys are member initializers declared before the specs, so they exist before this body
    // runs. rootSpec is filled before the root certificate is made because the signer and maker
    // certificates pass &rootSpec as their issuer's spec.
    VerificationTest()
    {
        rootSpec.subject = {{"CN", "测试根证书"}};
        rootCert = ofdSign::MakeCertificate(rootSpec, rootKey.get());
        ofdSign::CertSpec signerSpec;
        signerSpec.subject = {{"CN", "签章人"}};
        signerSpec.serial = 2;
        signerCert = ofdSign::MakeCertificate(signerSpec, signerKey.get(), rootKey.get(), &rootSpec);
        ofdSign::CertSpec makerSpec;
        makerSpec.subject = {{"CN", "制章人"}};
        makerSpec.serial = 3;
        makerCert = ofdSign::MakeCertificate(makerSpec, makerKey.get(), rootKey.get(), &rootSpec);
        otherCert = ofdSign::MakeCertificate(ofdSign::CertSpec(), otherKey.get());
        sealSpec.picture = "\x89PNG";
        // The seal's validity runs from a day ago to a year ahead, so it is valid now; cases that
        // need an expired seal copy sealSpec and move these dates.
        sealSpec.createDate = sealSpec.validStart = UtcDays(-1);
        sealSpec.validEnd = UtcDays(365);
        // The seal names the signer's certificate as its only holder; the holder check passes only
        // when the signing certificate is found here or by its digest.
        sealSpec.certList = {signerCert};
    }

    // A GB-layout seal over sealSpec, signed with the maker's certificate and key.
    std::string GbSeal() const { return ofdSign::MakeGbSeal(sealSpec, makerCert, makerKey.get()); }

    // [=] copies seal and options, but signerCert and signerKey are reached through the captured
    // this. They are read when the Signer runs, not when it is made, and the Signer must not
    // outlive the fixture.
    Signer GbSigned(const std::string& seal, const ofdSign::SignedValueOptions& options = {}) const
    {
        return [=](const std::string& xml) {
            return ofdSign::MakeGbSignedValue(seal, ofdTest::Sm3Of(xml), signerCert, signerKey.get(), options);
        };
    }

    // The GM signed value this system's writer makes, signed by the signer's key.
    Signer GmSigned(const std::string& seal) const
    {
        return [=](const std::string& xml) {
            const ofdAlg::GMSealParser parser;
            ofdAlg::Bytes tbs;
            const std::string digest = ofdTest::Sm3Of(xml);
            // Builds the to-be-signed structure from the seal, the algorithm identifier as given,
            // the SM3 of Signature.xml and the signer's certificate; tbs receives the bytes the
            // signer's key then signs.
            parser.BuildTBSSign(ofdAlg::Bytes(seal.begin(), seal.end()), "1.2.156.10197.1.501",
                                ofdAlg::Bytes(digest.begin(), digest.end()),
                                ofdAlg::Bytes(signerCert.begin(), signerCert.end()), tbs);
            const std::string signature = ofdSign::Sm2Sign(signerKey.get(), std::string(tbs.begin(), tbs.end()));
            unsigned int size = 0;
            const auto* value = reinterpret_cast<const unsigned char*>(signature.data());
            // First pass with a null output buffer only reports the encoded length in size; the
            // second pass writes into a buffer of exactly that length.
            parser.i2d_SES_Signature(tbs.data(), tbs.size(), value, signature.size(), nullptr, size);
            ofdAlg::Bytes out(size);
            parser.i2d_SES_Signature(tbs.data(), tbs.size(), value, signature.size(), out.data(), size);
            return std::string(out.begin(), out.end());
        };
    }

    // Starts each recipe from the SM3 of Signature.xml with placeholder content, lets adjust
    // change any field (it also receives the XML), then signs with the signer's certificate and
    // key. The first DigitalSignatures case leaves the placeholder and still expects Valid.
    Signer SignedData(const std::function<void(ofdSign::SignedDataSpec&, const std::string& xml)>& adjust) const
    {
        return [=](const std::string& xml) {
            ofdSign::SignedDataSpec recipe;
            recipe.messageDigest = ofdTest::Sm3Of(xml);
            recipe.content = "ignored";
            adjust(recipe, xml);
            return ofdSign::MakeSignedData(recipe, signerCert, signerKey.get());
        };
    }

    // With the test root trusted unless `options` names a trust store.
    VerifyResult Verify(PackageBuilder package, VerifyOptions options = {},
                        const std::function<void(const std::string& root)>& afterwards = nullptr)
    {
        // With no trust store given, only the test root is trusted, so the signer and maker chains
        // verify and the other certificate does not.
        if (!options.trust)
            options.trust = Trusting({rootCert});
        // Each call writes to a new folder (pkg1, pkg2, …) under the fixture's temporary folder,
        // so repeated calls in one test never overwrite an earlier package.
        const std::string root = folder.Path() + "/pkg" + std::to_string(++packages);
        EXPECT_TRUE(package.WriteFolder(root));
        // Runs after the package is on disk and before it is read, so a test can change files as
        // if they had been altered after signing.
        if (afterwards)
            afterwards(root);
        OFDReader reader(root);
        reader.PraseOFD();
        // Verifies signature number 1, the single signature that Signed adds.
        return OFDStamper(&reader).VerifySignatureDetails(1, options);
    }

    // Converts each DER certificate to bytes for the store; an empty list yields a store that
    // trusts nothing, as the "nothing trusted" case uses.
    static std::shared_ptr<const ofdAlg::TrustStore> Trusting(const std::vector<std::string>& certificates)
    {
        std::vector<ofdAlg::Bytes> der;
        for (const std::string& certificate : certificates)
            der.emplace_back(certificate.begin(), certificate.end());
        return ofdAlg::TrustStore::FromCertificates(der);
    }

    static PackageBuilder Signed(const ofdTest::SignatureRecipe& recipe, const Signer& sign)
    {
        // A standard document, then one signature. The signature's value comes from sign, which
        // receives the Signature.xml text.
        PackageBuilder package;
        package.AddStandardDocument({"", ""});
        ofdTest::AddSignature(package, recipe, sign);
        return package;
    }

    // Only the seal is set; every other recipe field keeps its default.
    ofdTest::SignatureRecipe SealSpec(const std::string& seal) const
    {
        ofdTest::SignatureRecipe recipe;
        recipe.seal = seal;
        return recipe;
    }

    // A "Sign" signature without a stamp carries no seal, so the seal checks report '-' in every
    // DigitalSignatures case.
    static ofdTest::SignatureRecipe SignSpec()
    {
        ofdTest::SignatureRecipe recipe;
        recipe.type = "Sign";
        recipe.stamp = false;
        return recipe;
    }

    // Four independent SM2 keys. otherKey forges the seal and backs the other certificate.
    ofdSign::PKey rootKey = ofdSign::MakeSm2Key();
    ofdSign::PKey signerKey = ofdSign::MakeSm2Key();
    ofdSign::PKey makerKey = ofdSign::MakeSm2Key();
    ofdSign::PKey otherKey = ofdSign::MakeSm2Key();
    ofdSign::CertSpec rootSpec;
    std::string rootCert;
    std::string signerCert;
    std::string makerCert;
    std::string otherCert;
    ofdSign::SealSpec sealSpec;
    // Each fixture has its own temporary folder. packages numbers the subfolders that Verify
    // writes into it.
    ofdZlib::TempFolder folder;
    int packages = 0;
};

// The outcomes of the ten checks in their order: P passed, F failed, - not applicable,
// . not made.
std::string Outcomes(const VerifyResult& result)
{
    std::string text;
    // One character per check in kAllChecks order. For example, "PPPFPPP-PP" means the fourth
    // check failed and the eighth did not apply.
    for (const Check check : kAllChecks) {
        const CheckOutcome outcome = result.Get(check).outcome;
        text += outcome == CheckOutcome::Passed ? 'P' : outcome == CheckOutcome::Failed ? 'F'
              : outcome == CheckOutcome::NotApplicable ? '-' : '.';
    }
    return text;
}

// One expected verdict. An empty reason matches any reason, because find("") returns 0; ExpectCase
// then requires the reason to be empty exactly when the status is Valid.
struct Case {
    std::string name;
    PackageBuilder package;
    std::string outcomes;  // as Outcomes writes them
    VerifyStatus status;
    std::string reason;  // a part of it
    // Defaults to no trust store and no certificate, so Verify trusts only the test root.
    VerifyOptions options = {};
};

void ExpectCase(const Case& c, const VerifyResult& result)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.outcomes, Outcomes(result)) << result.reason;
    EXPECT_EQ(c.status, result.status) << result.reason;
    // The valid flag must agree with the status; Unknown counts as not valid.
    EXPECT_EQ(c.status == VerifyStatus::Valid, result.valid);
    EXPECT_NE(std::string::npos, result.reason.find(c.reason)) << result.reason;
    // A Valid result must carry no reason, and an Unknown or Invalid one must give one.
    EXPECT_EQ(c.status == VerifyStatus::Valid, result.reason.empty()) << result.reason;
}

TEST_F(VerificationTest, SealSignaturesFailEachCheckOnItsOwn)
{
    const std::string seal = GbSeal();
    std::vector<Case> cases;
    // Every check passes except the eighth. The time-stamp cases decide that check, and there is
    // no time stamp here.
    cases.push_back({"intact GB seal", Signed(SealSpec(seal), GbSigned(seal)), "PPPPPPP-PP", VerifyStatus::Valid, ""});
    const std::string gmSeal = ofdSign::MakeGmSeal(sealSpec, makerCert, makerKey.get());
    cases.push_back({"intact GM seal", Signed(SealSpec(gmSeal), GmSigned(gmSeal)), "PPPPPPP-PP", VerifyStatus::Valid, ""});

    // A copy of the good spec whose validity ended yesterday, so only the fourth check fails.
    ofdSign::SealSpec expired = sealSpec;
    expired.createDate = expired.validStart = UtcDays(-30);
    expired.validEnd = UtcDays(-1);
    const std::string expiredSeal = ofdSign::MakeGbSeal(expired, makerCert, makerKey.get());
    cases.push_back({"expired seal", Signed(SealSpec(expiredSeal), GbSigned(expiredSeal)), "PPPFPPP-PP",
                     VerifyStatus::Invalid, "印章已过期"});

    // Made with the maker's certificate but another key, so the maker's signature over the seal
    // does not verify and only the third check fails.
    const std::string forgedSeal = ofdSign::MakeGbSeal(sealSpec, makerCert, otherKey.get());
    cases.push_back({"seal signed by another maker", Signed(SealSpec(forgedSeal), GbSigned(forgedSeal)), "PPFPPPP-PP",
                     VerifyStatus::Invalid, "制章人签名验证失败"});

    // The seal names the other certificate as holder while the signer signs with its own, so only
    // the sixth check fails.
    ofdSign::SealSpec othersSeal = sealSpec;
    othersSeal.certList = {otherCert};
    const std::string notHolder = ofdSign::MakeGbSeal(othersSeal, makerCert, makerKey.get());
    cases.push_back({"signer not among the seal's holders", Signed(SealSpec(notHolder), GbSigned(notHolder)),
                     "PPPPPFP-PP", VerifyStatus::Invalid, "不在印章所列的持有人证书之中"});

    // The holder is listed by the SM3 of the signer's DER certificate instead of the certificate
    // itself; the package still verifies as Valid.
    ofdSign::SealSpec byDigest = sealSpec;
    byDigest.certList.clear();
    byDigest.certDigests = {ofdTest::Sm3Of(signerCert)};
    const std::string digestSeal = ofdSign::MakeGbSeal(byDigest, makerCert, makerKey.get());
    cases.push_back({"holder named by its certificate's digest", Signed(SealSpec(digestSeal), GbSigned(digestSeal)),
                     "PPPPPPP-PP", VerifyStatus::Valid, ""});

    ofdSign::SignedValueOptions late;
    // A signing time 400 days ahead lies past the seal's 365-day end, so the fourth check fails;
    // the fifth and seventh fail with it, and the reason reported is the future time.
    late.signingTime = "20" + UtcDays(400);
    cases.push_back({"signed after the seal and the certificate expired", Signed(SealSpec(seal), GbSigned(seal, late)),
                     "PPPFFPF-PP", VerifyStatus::Invalid, "签章时间在将来"});

    // The check method and the signer's Z as digest prefix are set on the recipe; the result is
    // still all-pass.
    ofdTest::SignatureRecipe withZ = SealSpec(seal);
    withZ.checkMethod = "1.2.156.10197.1.401.2";
    withZ.digestPrefix = SignerZ(Sm2Point(signerCert));
    cases.push_back({"digests with the signer's Z (1.2.156.10197.1.401.2)", Signed(withZ, GbSigned(seal)), "PPPPPPP-PP",
                     VerifyStatus::Valid, ""});

    // Each case is written to its own folder and verified with its own options.
    for (Case& c : cases)
        ExpectCase(c, Verify(c.package, c.options));
}

TEST_F(VerificationTest, ACertificateNotYetValidWhenItSigned)
{
    // A signer certificate whose validity starts one day ahead.
    ofdSign::CertSpec laterSpec;
    laterSpec.validFromDays = 1;
    // Replaces the fixture's signer certificate before the seal and the Signer are made. The seal
    // must list the new certificate, or the holder check would fail too. GbSigned reads signerCert
    // when it runs.
    signerCert = ofdSign::MakeCertificate(laterSpec, signerKey.get(), rootKey.get(), &rootSpec);
    sealSpec.certList = {signerCert};
    const std::string seal = GbSeal();
    // Expected: the fifth and seventh checks fail, with the not-yet-valid reason.
    const VerifyResult result = Verify(Signed(SealSpec(seal), GbSigned(seal)));
    ExpectCase({"certificate not yet valid", {}, "PPPPFPF-PP", VerifyStatus::Invalid, "签名者证书尚未生效"}, result);
}

TEST_F(VerificationTest, TrustDecidesTheVerdict)
{
    const std::string seal = GbSeal();
    const PackageBuilder package = Signed(SealSpec(seal), GbSigned(seal));
    // Intact package and trusted root: Valid, with only the time-stamp check not applicable.
    ExpectCase({"chain to a trusted root", {}, "PPPPPPP-PP", VerifyStatus::Valid, ""}, Verify(package));

    VerifyOptions unknown;
    // Trusting only an unrelated self-signed certificate leaves the seventh check not made ('.').
    // The verdict is Unknown rather than Invalid.
    unknown.trust = Trusting({otherCert});
    const VerifyResult result = Verify(package, unknown);
    ExpectCase({"chain to an unknown root", {}, "PPPPPP.-PP", VerifyStatus::Unknown, kUntrustedSigner}, result);
    // The trust check's detail names the missing issuing root.
    EXPECT_EQ("签名者证书：信任库中没有签发该证书的根证书", result.Get(Check::Trust).detail);
    VerifyOptions empty;
    empty.trust = Trusting({});
    ExpectCase({"nothing trusted", {}, "PPPPPP.-PP", VerifyStatus::Unknown, kUntrustedSigner}, Verify(package, empty));

    // The maker's certificate must chain too.
    const std::string selfMade = ofdSign::MakeGbSeal(sealSpec, otherCert, otherKey.get());
    // The seal's own signature still verifies with the self-made maker certificate (third check
    // P). The chain from that certificate reaches no trusted root, so the verdict is Unknown.
    ExpectCase({"seal made under an unknown root", {}, "PPPPPP.-PP", VerifyStatus::Unknown, kUntrustedSigner},
               Verify(Signed(SealSpec(selfMade), GbSigned(selfMade))));
}

TEST_F(VerificationTest, TimeStampsCoverTheSignatureAndDateItWhenTrusted)
{
    const std::string seal = GbSeal();
    // The time-stamp authority has its own key and a self-signed certificate with the
    // time-stamping usage set.
    const ofdSign::PKey tsaKey = ofdSign::MakeSm2Key();
    ofdSign::CertSpec tsaSpec;
    tsaSpec.timeStamping = true;
    const std::string tsaCert = ofdSign::MakeCertificate(tsaSpec, tsaKey.get());
    // For a 13-character YYMMDDhhmmssZ text, substr(0, 12) keeps the digits and the Z is appended
    // again; "20" widens the year to four digits.
    const std::string stampTime = "20" + UtcDays(-0).substr(0, 12) + "Z";
    ofdSign::SignedValueOptions stamped;
    // Captures by reference. This works because Signed calls the Signer at once, while stampTime,
    // tsaCert and tsaKey are still in scope.
    stamped.timeStamp = [&](const std::string& signature) {
        return ofdSign::MakeTimeStampToken(signature, stampTime, tsaCert, tsaKey.get());
    };
    const PackageBuilder package = Signed(SealSpec(seal), GbSigned(seal, stamped));
    VerifyOptions tsaTrusted;
    tsaTrusted.trust = Trusting({rootCert, tsaCert});
    // Trusting the authority's certificate as well makes the eighth check pass and supplies the
    // signing time.
    const VerifyResult result = Verify(package, tsaTrusted);
    ExpectCase({"trusted time stamp over the signature", {}, "PPPPPPPPPP", VerifyStatus::Valid, ""}, result);
    EXPECT_TRUE(result.signingTimeFromTimeStamp);

    // A token anyone can make: told, its time not used.
    const VerifyResult selfMade = Verify(package);
    // The eighth check is not made ('.') and the time is not used, yet the verdict stays Valid.
    ExpectCase({"time stamp by an untrusted authority", {}, "PPPPPPP.PP", VerifyStatus::Valid, ""}, selfMade);
    EXPECT_FALSE(selfMade.signingTimeFromTimeStamp);

    ofdSign::SignedValueOptions misplaced;
    // The token covers the string "another", not this signature value, so the eighth check fails
    // and the verdict is Invalid even though the authority is trusted.
    misplaced.timeStamp = [&](const std::string&) {
        return ofdSign::MakeTimeStampToken("another", stampTime, tsaCert, tsaKey.get());
    };
    ExpectCase({"time stamp over another signature", {}, "PPPPPPPFPP", VerifyStatus::Invalid, "不是为本签名值所加"},
               Verify(Signed(SealSpec(seal), GbSigned(seal, misplaced)), tsaTrusted));

    // A trusted certificate not granted time stamping: its time is not used either.
    const std::string plainCert = ofdSign::MakeCertificate(ofdSign::CertSpec(), tsaKey.get());
    ofdSign::SignedValueOptions plain;
    plain.timeStamp = [&](const std::string& signature) {
        return ofdSign::MakeTimeStampToken(signature, stampTime, plainCert, tsaKey.get());
    };
    VerifyOptions plainTrusted;
    plainTrusted.trust = Trusting({rootCert, plainCert});
    // The certificate is trusted but lacks the time-stamping usage, so it is treated like the
    // untrusted authority: the eighth check is '.', and the time is not used.
    const VerifyResult notGranted = Verify(Signed(SealSpec(seal), GbSigned(seal, plain)), plainTrusted);
    ExpectCase({"time stamp by a certificate without the time-stamping usage", {}, "PPPPPPP.PP", VerifyStatus::Valid, ""},
               notGranted);
    EXPECT_FALSE(notGranted.signingTimeFromTimeStamp);
}

TEST_F(VerificationTest, DigitalSignatures)
{
    std::vector<Case> cases;
    // In every digital-signature case the third, fourth, sixth and eighth checks are '-', because
    // there is no seal and no time stamp.
    cases.push_back({"SignedData (GB/T 35275) over signed attributes",
                     Signed(SignSpec(), SignedData([](ofdSign::SignedDataSpec&, const std::string&) {})), "PP--P-P-PP",
                     VerifyStatus::Valid, ""});
    cases.push_back({"SignedData over the wrong digest",
                     Signed(SignSpec(), SignedData([](ofdSign::SignedDataSpec& recipe, const std::string&) {
                                // The signed digest covers other text, so only the second check
                                // fails; that check compares the signature with Signature.xml.
                                recipe.messageDigest = ofdTest::Sm3Of("another document");
                            })),
                     "PF--P-P-PP", VerifyStatus::Invalid, "Signature.xml 已被修改"});
    cases.push_back({"PKCS#7 SignedData without attributes over the Base64 digest",
                     Signed(SignSpec(), SignedData([](ofdSign::SignedDataSpec& recipe, const std::string& xml) {
                                // No GB type identifiers and no signed attributes; the content is
                                // the Base64 text of the SM3 digest.
                                recipe.gbTypes = false;
                                recipe.signedAttributes = false;
                                recipe.content = ofdTest::Base64Of(ofdTest::Sm3Of(xml));
                            })),
                     "PP--P-P-PP", VerifyStatus::Valid, ""});
    cases.push_back({"detached SignedData without attributes over Signature.xml",
                     Signed(SignSpec(), SignedData([](ofdSign::SignedDataSpec& recipe, const std::string& xml) {
                                // Detached and without signed attributes; the signature covers the
                                // Signature.xml text itself.
                                recipe.signedAttributes = false;
                                recipe.detached = true;
                                recipe.content = xml;
                            })),
                     "PP--P-P-PP", VerifyStatus::Valid, ""});
    cases.push_back({"SignedData without its certificate",
                     Signed(SignSpec(), SignedData([](ofdSign::SignedDataSpec& recipe, const std::string&) {
                                // With no certificate inside, the second, fifth and seventh checks
                                // are not made, and the verdict is Unknown.
                                recipe.carryCertificate = false;
                            })),
                     "P.--.-.-PP", VerifyStatus::Unknown, "没有签名者证书"});

    // A raw SM2 signature over Signature.xml. Any certificate has to come from the options.
    const Signer bare = [this](const std::string& xml) { return ofdSign::Sm2Sign(signerKey.get(), xml); };
    VerifyOptions withCert;
    withCert.certificate = signerCert;
    VerifyOptions wrongCert;
    wrongCert.certificate = otherCert;
    cases.push_back({"bare signature without a certificate", Signed(SignSpec(), bare), "P.--.-.-PP",
                     VerifyStatus::Unknown, "没有签名者证书"});
    cases.push_back({"bare signature with the signer's certificate", Signed(SignSpec(), bare), "PP--P-P-PP",
                     VerifyStatus::Valid, "", withCert});
    // The other certificate's key does not match, so the value check fails and the chain check is
    // not made; the verdict is Invalid.
    cases.push_back({"bare signature with another certificate", Signed(SignSpec(), bare), "PF--P-.-PP",
                     VerifyStatus::Invalid, "签名值验证失败", wrongCert});
    for (Case& c : cases) {
        const VerifyResult result = Verify(c.package, c.options);
        ExpectCase(c, result);
        // Every case reports type "Sign" and an empty layout.
        EXPECT_EQ("Sign", result.type) << c.name;
        EXPECT_TRUE(result.layout.empty()) << c.name;
    }
}

// A PKCS#7 signature made by OpenSSL's own CMS code (RSA, SHA-256, signed attributes).
TEST_F(VerificationTest, DigitalSignaturesOfAnotherProducer)
{
    const ofdSign::PKey rsaKey = ofdSign::MakeRsaKey();
    // Self-signed, so trusting this certificate alone completes the chain.
    const std::string rsaCert = ofdSign::MakeCertificate(ofdSign::CertSpec(), rsaKey.get());
    const Signer cms = [&](const std::string& xml) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(rsaCert.data());
        const std::unique_ptr<X509, decltype(&X509_free)> cert(
            d2i_X509(nullptr, &p, static_cast<long>(rsaCert.size())), X509_free);
        BIO* in = BIO_new_mem_buf(xml.data(), static_cast<int>(xml.size()));
        // No extra certificates. CMS_BINARY keeps the XML bytes unchanged, and CMS_DETACHED leaves
        // the content out of the structure.
        CMS_ContentInfo* signedData = CMS_sign(cert.get(), rsaKey.get(), nullptr, in, CMS_BINARY | CMS_DETACHED);
        unsigned char* der = nullptr;
        // With der null, i2d_CMS_ContentInfo allocates the buffer; it is released with
        // OPENSSL_free.
        const int length = i2d_CMS_ContentInfo(signedData, &der);
        std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
        CMS_ContentInfo_free(signedData);
        BIO_free(in);
        return out;
    };
    ofdTest::SignatureRecipe rsa = SignSpec();
    rsa.signatureMethod = "1.2.840.113549.1.1.11";
    VerifyOptions rsaTrusted;
    // Trusts only the RSA certificate; the test root plays no part.
    rsaTrusted.trust = Trusting({rsaCert});
    const VerifyResult result = Verify(Signed(rsa, cms), rsaTrusted);
    ExpectCase({"OpenSSL CMS", {}, "PP--P-P-PP", VerifyStatus::Valid, ""}, result);
    // Reports the pkcs7 scheme and returns the DER certificate carried inside the CMS structure.
    EXPECT_EQ("pkcs7", result.scheme);
    EXPECT_EQ(rsaCert, result.signerCertificate);
}

TEST_F(VerificationTest, ChangesAfterSigning)
{
    const std::string seal = GbSeal();
    const PackageBuilder package = Signed(SealSpec(seal), GbSigned(seal));
    // Rewrites a covered page on disk after writing. Only the first check fails, and the reason
    // names the changed path.
    const VerifyResult tampered = Verify(package, {}, [](const std::string& root) {
        ofdTest::WriteText(root + "/Doc_0/Pages/Page_1/Content.xml", "changed");
    });
    ExpectCase({"a page changed", {}, "FPPPPPP-PP", VerifyStatus::Invalid, "签章保护的文件已被修改：/Doc_0/Pages/Page_1/Content.xml"},
               tampered);

    // Adds an uncovered file and appends a space to the signature list.
    const VerifyResult added = Verify(package, {}, [](const std::string& root) {
        ofdTest::WriteText(root + "/Doc_0/added.png", "a picture added later");
        ofdTest::WriteText(root + "/Doc_0/Signs/Signatures.xml",
                           ofdTest::ReadText(root + "/Doc_0/Signs/Signatures.xml") + " ");
    });
    // The ninth check is not made ('.') and the verdict is Unknown, naming the added file.
    ExpectCase({"a file added that nothing shows", {}, "PPPPPPP-.P", VerifyStatus::Unknown, "/Doc_0/added.png"}, added);
    // The edited signature list must not be reported as an addition.
    EXPECT_EQ(std::vector<std::string>{"/Doc_0/added.png"}, added.additions) << "the signature list is no addition";
    EXPECT_TRUE(added.uncovered.empty());

    const VerifyResult missingXml = Verify(package, {}, [](const std::string& root) {
        // An unparsable Signature.xml gives Invalid with a fixed reason; the outcome string is not
        // checked here.
        ofdTest::WriteText(root + "/Doc_0/Signs/Sign_0/Signature.xml", "<not a signature");
    });
    EXPECT_EQ(VerifyStatus::Invalid, missingXml.status);
    EXPECT_EQ("签名描述文件 Signature.xml 缺失或无法解析", missingXml.reason);
}

TEST(VerificationCorpusTest, VerdictsOfTheSignedSamples)
{
    const std::string dir = std::string(SOLVANE_CORPUS_DIR) + "/ofd/";
    // Without the corpus the test is skipped rather than failed.
    if (!ofdTest::Exists(dir + "n.ofd"))
        GTEST_SKIP() << "corpus not present";
    std::string userCert;
    {
        // user_sm2_cert.pem in DER, read with OpenSSL.
        BIO* in = BIO_new_file((std::string(SOLVANE_CORPUS_DIR) + "/keys/user_sm2_cert.pem").c_str(), "r");
        X509* cert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
        unsigned char* der = nullptr;
        const int length = i2d_X509(cert, &der);
        userCert.assign(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        OPENSSL_free(der);
        X509_free(cert);
        BIO_free(in);
    }
    VerifyOptions withUserCert;
    withUserCert.certificate = userCert;
    // Each entry pairs a corpus file and options with its expected outcomes, status and part of
    // the reason.
    const struct {
        const char* file;
        VerifyOptions options;
        const char* outcomes;
        VerifyStatus status;
        const char* reason;
    } cases[] = {
        // Intact; signed 2020-10-04 within the seal's and the certificate's validity, which
        // have ended since, and no time stamp says when it was signed; its issuer is trusted
        // by no one here.
        {"keyword2.ofd", {}, "PPP..P.-PP", VerifyStatus::Unknown, "无可信时间戳，印章/证书现已过期"},
        // Intact, but signed 2026-08-04 with a seal valid until 2022-04-22 and a certificate
        // valid until 2022-04-21.
        {"SESV4SignDoc.ofd", {}, "PPPFFP.-PP", VerifyStatus::Invalid, "印章已过期"},
        // Its XML parts were rewritten after signing (only the seal file keeps its SM3-with-Z
        // digest); the seal names "1" as its holder.
        {"n.ofd", {}, "FFPPP..-PP", VerifyStatus::Invalid, "签章保护的文件已被修改：/Doc_0/Document.xml"},
        // A bare SM2 signature over Signature.xml.
        {"DigitalSign.ofd", {}, "P.--.-.-PP", VerifyStatus::Unknown, "没有签名者证书"},
        // The certificate has expired since the time the signer states.
        {"DigitalSign.ofd", withUserCert, "PP--.-.-PP", VerifyStatus::Unknown, "无可信时间戳，印章/证书现已过期"},
    };
    // Each file is unzipped into its own temporary folder, which is removed when the iteration
    // ends.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ofdZlib::TempFolder folder;
        const std::string root = folder.Path() + "/pkg";
        // ASSERT stops the test if the archive cannot be unpacked, since reading would then be
        // meaningless.
        ASSERT_TRUE(OFDReader::UnZip(dir + c.file, root));
        OFDReader reader(root);
        reader.PraseOFD();
        // The package field is left empty; ExpectCase never reads it.
        ExpectCase({c.file, {}, c.outcomes, c.status, c.reason}, OFDStamper(&reader).VerifySignatureDetails(1, c.options));
    }
}

}  // namespace
