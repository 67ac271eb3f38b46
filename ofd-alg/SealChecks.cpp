/*
 * Reads a seal file in either the GB or the GM layout into one SealFacts record, then runs
 * independent checks on that record. The checks cover the maker's signature, the seal's validity
 * period and the signer certificate's validity at a given time, and whether the signer's
 * certificate is one the seal lists for its holders. ReadSealFacts must fill the record before any
 * seal check runs. Each check returns a CheckResult whose Chinese text is meant for the user:
 * Passed, Failed, NotMade when the facts cannot be read, or NotApplicable.
 */
#include "SealChecks.h"

#include "CryptoLayer.h"
#include "SignatureCheck.h"
#include "TimeText.h"

#include <openssl/x509.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace ofdAlg {

namespace {

// ASN1_TIME_to_tm fills UTC fields, and timegm reads them as UTC, so the result does not depend on
// the local time zone. Returns false for a null time or one that does not convert.
bool Seconds(const ASN1_TIME* time, long long& out)
{
    std::tm fields{};
    if (!time || ASN1_TIME_to_tm(time, &fields) != 1)
        return false;
    out = static_cast<long long>(timegm(&fields));
    return true;
}

// The validity of a DER certificate as seconds since the epoch; false when it does not read.
// Entries that are no certificates are common in holder lists, so nothing is logged.
bool CertificateValidity(const Bytes& der, long long& notBefore, long long& notAfter)
{
    const unsigned char* p = der.data();
    // d2i_X509 advances `p` and yields null for bytes that are no DER certificate; the unique_ptr
    // frees the certificate on every return path.
    const std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())),
                                                           X509_free);
    // notBefore may already be written when notAfter then fails to convert; callers use neither
    // value on false.
    return cert && Seconds(X509_get0_notBefore(cert.get()), notBefore)
        && Seconds(X509_get0_notAfter(cert.get()), notAfter);
}

// A DER counts as a certificate only when it parses and both of its validity times convert.
bool IsCertificate(const Bytes& der)
{
    long long notBefore = 0;
    long long notAfter = 0;
    return CertificateValidity(der, notBefore, notAfter);
}

// Where `when` lies against [start, end]; the texts name what it is measured against.
CheckResult InPeriod(long long when, long long start, long long end, const std::string& what)
{
    // The signing time leads only the two failure texts; the passed text gives just the period.
    // Both bounds are inclusive: with start 100 and end 200, a `when` of 200 passes and 201 fails
    // as expired.
    const std::string at = "签章时间 " + TimeText(when);
    if (when < start)
        return CheckResult::Failed(at + " " + what + "尚未生效（生效时间 " + TimeText(start) + "）");
    if (when > end)
        return CheckResult::Failed(at + " " + what + "已过期（到期时间 " + TimeText(end) + "）");
    return CheckResult::Passed(what + "有效期 " + TimeText(start) + " 至 " + TimeText(end));
}

}  // namespace

// Only the GB layout carries holder digests; the GM overload leaves holderDigests empty.
SealFacts FactsOf(const GB_SESEAL& seal)
{
    SealFacts facts;
    const GB_SES_ESPROPERTYINFO& property = seal.sealInfo.property;
    facts.layout = SealLayout::GB;
    facts.name = property.name;
    facts.esID = seal.sealInfo.esID;
    facts.makerCertificate = seal.cert;
    facts.makerAlgorithm = seal.signAlgID;
    facts.makerSigned = seal.makerSigned;
    facts.makerSignature = seal.signedValue;
    facts.validStart = property.validStart;
    facts.validEnd = property.validEnd;
    facts.holders = property.certList;
    facts.holderDigests = property.certDigests;
    return facts;
}

SealFacts FactsOf(const Struct_SES_SESEAL& seal)
{
    SealFacts facts;
    facts.layout = SealLayout::GM;
    facts.name = seal.name;
    facts.esID = seal.esID;
    facts.makerCertificate = seal.cert;
    facts.makerAlgorithm = seal.signatureAlgorithm;
    facts.makerSigned = seal.makerSigned;
    facts.makerSignature = seal.signData;
    facts.validStart = seal.validStart;
    facts.validEnd = seal.validEnd;
    facts.holders = seal.certList;
    return facts;
}

// GB is tried first and GM only when GB does not parse (the parser returns 0 on success). `facts`
// is left untouched when both fail.
bool ReadSealFacts(const Bytes& seal, SealFacts& facts)
{
    const GMSealParser parser;
    GB_SESEAL gb;
    Struct_SES_SESEAL gm;
    if (parser.Func_AnalySESeal_GB(seal.data(), seal.size(), &gb) == 0)
        facts = FactsOf(gb);
    else if (parser.Func_AnalySESeal_GMT0031(seal.data(), seal.size(), &gm) == 0)
        facts = FactsOf(gm);
    else
        return false;
    return true;
}

CheckResult CheckMakerSignature(const SealFacts& seal)
{
    // The certificate is parsed first so that an unreadable certificate is reported apart from a
    // signature that does not verify.
    if (!IsCertificate(seal.makerCertificate))
        return CheckResult::Failed("印章中的制章人证书无法解析");
    // An OID missing from the signature-algorithm table gives 0, and the signature is then checked
    // with SM3.
    const unsigned long digest = DigestOfSignatureAlgorithm(seal.makerAlgorithm);
    if (!SignatureVerifies(seal.makerCertificate, seal.makerSigned, seal.makerSignature, digest ? digest : DIGEST_SM3))
        return CheckResult::Failed("印章的制章人签名验证失败：印章不是其所载制章人证书签发的，或印章已被改动");
    return CheckResult::Passed("印章由其所载的制章人证书签发");
}

CheckResult CheckSealPeriod(const SealFacts& seal, long long when)
{
    // 0 marks a time that did not read, so a missing bound yields NotMade rather than a failed
    // period.
    if (seal.validStart == 0 || seal.validEnd == 0)
        return CheckResult::NotMade("印章的有效期无法读取");
    return InPeriod(when, seal.validStart, seal.validEnd, "印章");
}

CheckResult CheckCertificatePeriod(const Bytes& certificate, long long when)
{
    long long notBefore = 0;
    long long notAfter = 0;
    if (!CertificateValidity(certificate, notBefore, notAfter))
        return CheckResult::NotMade("签名者证书的有效期无法读取");
    return InPeriod(when, notBefore, notAfter, "签名者证书");
}

CheckResult CheckBinding(const SealFacts& seal, const Bytes& signerCertificate)
{
    // Applies only when the seal lists holder certificates or digests.
    if (seal.holders.empty() && seal.holderDigests.empty())
        return CheckResult::NotApplicable("印章未指定持有人证书");
    const CheckResult named = CheckResult::Passed("签名者证书是印章所列的持有人证书");
    // An exact byte match against a listed entry settles the binding before any digest is
    // computed.
    if (std::find(seal.holders.begin(), seal.holders.end(), signerCertificate) != seal.holders.end())
        return named;
    // The seal does not say which algorithm made its digests, so the whole signer DER is digested
    // with SM3, SHA-256 and SHA-1 in turn, and each result is compared with every listed digest.
    for (const unsigned long code : {DIGEST_SM3, DIGEST_SHA256, DIGEST_SHA1}) {
        const Bytes digest = DigestOf(code, signerCertificate);
        if (std::find(seal.holderDigests.begin(), seal.holderDigests.end(), digest) != seal.holderDigests.end())
            return named;
    }
    // If some listed entry is not a readable certificate, it may stand for the signer in a form
    // not compared here, so the result is NotMade. Otherwise the result is Failed. all_of over an
    // empty holder list is true, so a seal that lists only digests ends in Failed.
    if (!std::all_of(seal.holders.begin(), seal.holders.end(), IsCertificate))
        return CheckResult::NotMade("印章所列的持有人无法识别，无法确认签名者是否为印章持有人");
    return CheckResult::Failed("签名者证书不在印章所列的持有人证书之中");
}

}  // namespace ofdAlg
