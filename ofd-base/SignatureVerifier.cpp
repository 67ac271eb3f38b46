/*
 * Verifies one signature of an OFD package, chosen by its 1-based position.
 * SignatureVerifier::Verify hands the signature to a temporary SignatureChecks, which reads the
 * signed value and Signature.xml when it is built. Run then fills every entry of a VerifyResult,
 * and Decide turns those outcomes into a status and a reason. ReadSignedValue recognises a GB
 * seal, a GM seal, a SignedData or a bare SM2 value. A shared DigestCache digests each package
 * file once per algorithm and prefix, and the verifier builds its PackageFacts only once. Run's
 * order matters: TimeStamp and StatedTime must set the times that the period and trust checks
 * read.
 */
#include "SignatureVerifier.h"

#include "AlgorithmMgr.h"
#include "CryptoLayer.h"
#include "GMSealParser.h"
#include "OFDStamper.h"
#include "PackageLoc.h"
#include "SealChecks.h"
#include "SignatureCheck.h"
#include "SignedData.h"
#include "Sm2SignatureValue.h"
#include "TimeStampToken.h"
#include "TimeText.h"
#include "TransformEntityMgr.h"
#include "TrustStore.h"
#include "zlibHelper.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>
#include <optional>
#include <set>

namespace ofdBase {

namespace {

using ofdAlg::Bytes;

// The references' digest method that digests the signer's Z before each file (SM3 "with key").
const char kSm3WithSignerKey[] = "1.2.156.10197.1.401.2";

// Details shared by several checks; kNoSignerCertificate is given by SignatureValue,
// CertificatePeriod and Trust alike, so Decide reports it from whichever of them its order reaches
// first.
const char kSignatureXmlUnreadable[] = "签名描述文件 Signature.xml 缺失或无法读取";
const char kSignatureXmlChanged[] = "签名描述文件 Signature.xml 已被修改";
const char kSignatureFails[] = "签名值验证失败";
const char kSignatureHolds[] = "签名值验证通过";
const char kNoSignerCertificate[] = "签名值中没有签名者证书，需提供签名者证书才能验证";
const char kExpiredSince[] = "无可信时间戳，印章/证书现已过期";
const char kUnknownTime[] = "签章时间无法确定";
// A clock this far ahead of ours is still believed.
constexpr long long kClockSkew = 5 * 60;

// Which parser recognised the signed value; Unreadable when none did, which fails the Signature
// check and leaves the seal checks not made.
enum class Form { Unreadable, Seal, SignedData, Bare };

// What a signed value holds, whatever its form.
struct SignedValue {
    Form form = Form::Unreadable;
    std::string layout;
    Bytes toSign;  // the DER the seal signature's value signs
    // The digest of Signature.xml that a seal's TBS states; SealSignature looks for it among
    // SignatureXmlDigests.
    Bytes dataHash;
    Bytes certificate;  // the signer's, as the value carries it
    std::string algorithm;
    Bytes signature;
    // Set whenever a time stamp element is present, even if no token could be taken from it;
    // TimeStamp then fails instead of reporting no time stamp.
    bool hasTimeStamp = false;
    Bytes timeStampToken;
    // 0 when the value states no time or its text does not parse; StatedTime then falls back to
    // Signature.xml.
    long long time = 0;  // the signing time the value states
    ofdAlg::SealFacts seal;
    // Set only for Form::SignedData, since the other branches of ReadSignedValue return before it
    // is assigned.
    std::optional<ofdAlg::SignedData> signedData;
};

// Returns no bytes for an empty path or a failed read; the buffer that readFileData hands back is
// copied out and freed here with delete[].
Bytes FileBytes(const std::string& path)
{
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (path.empty() || !ofdAlg::TransformEntityMgr::readFileData(path, buffer, length))
        return {};
    Bytes bytes(buffer, buffer + length);
    delete[] buffer;
    return bytes;
}

// The parts both seal layouts share.
template <typename Parsed>
void TakeSealSignature(const char* layout, const Parsed& parsed, const Bytes& dataHash, SignedValue& value)
{
    // Parsed must have toSignDer, cert, signatureAlgorithm and signature members; GB_SES_SIGNATURE
    // and Struct_SES_SIGNATURE are both passed in.
    value.form = Form::Seal;
    value.layout = layout;
    value.toSign = parsed.toSignDer;
    value.dataHash = dataHash;
    value.certificate = parsed.cert;
    value.algorithm = parsed.signatureAlgorithm;
    value.signature = parsed.signature;
}

void TakeTimeStamp(const Bytes& element, SignedValue& value)
{
    // Presence follows the element itself, not whether TimeStampTokenIn found a token in it.
    value.hasTimeStamp = !element.empty();
    value.timeStampToken = ofdAlg::TimeStampTokenIn(element);
}

SignedValue ReadSignedValue(const Bytes& bytes)
{
    SignedValue value;
    const ofdAlg::GMSealParser parser;
    ofdAlg::GB_SES_SIGNATURE gb;
    ofdAlg::Struct_SES_SIGNATURE gm;
    ofdAlg::SM2SignResult rs;
    // Tries the GB layout, then GM, then SignedData, then a bare SM2 value; the first parser that
    // accepts the bytes wins, and if none does every field keeps its empty default.
    if (parser.Func_AnalySESignature(bytes.data(), bytes.size(), &gb) == 0) {
        TakeSealSignature("GBStamp", gb, gb.toSign.dataHash, value);
        value.seal = ofdAlg::FactsOf(gb.toSign.eseal);
        // The GB layout's time is taken as a number without text parsing; the GM branch below
        // reads no time stamp, so hasTimeStamp stays false for it.
        value.time = gb.toSign.timeInfo;
        TakeTimeStamp(gb.timeStamp, value);
    } else if (parser.Func_AnalySESignature(bytes.data(), bytes.size(), &gm) == 0) {
        TakeSealSignature("GMStamp", gm, gm.dataHash, value);
        value.seal = ofdAlg::FactsOf(gm.eseal);
        // This system writes the time in UTC without a zone letter; others write one.
        value.time = ofdAlg::ParseTimeText(gm.timeInfo, true).value_or(0);
    } else if ((value.signedData = ofdAlg::SignedData::Read(bytes))) {
        // Only the first signer is considered, here and everywhere signedData is used below.
        const ofdAlg::SignerInfo& signer = value.signedData->Signers().front();
        value.form = Form::SignedData;
        value.certificate = value.signedData->CertificateOf(signer);
        value.algorithm = signer.signatureAlgorithm;
        value.signature = signer.signature;
        value.time = signer.signingTime;
        value.hasTimeStamp = !signer.timeStampToken.empty();
        value.timeStampToken = signer.timeStampToken;
    } else if (ofdAlg::ReadSm2SignatureValue(bytes.data(), bytes.size(), rs)) {
        value.form = Form::Bare;
        // The whole input is kept as the signature; rs only serves to test that the bytes have an
        // SM2 value's shape.
        value.signature = bytes;
    }
    return value;
}

std::string ToBase64(const Bytes& bytes)
{
    // The size is narrowed to int for the encoder.
    return ofdAlg::AlgorithmMgr().base64Encode(bytes.data(), static_cast<int>(bytes.size()));
}

// Recorded and computed digests agree when their texts do, or their bytes where a producer
// wrapped or padded the text.
bool SameDigest(const std::string& computed, const std::string& recorded)
{
    // Example: a recorded digest wrapped over two lines differs as text but decodes to the same
    // bytes, so it matches; the non-empty test keeps an unreadable file's empty digest from
    // matching a recorded value that decodes to nothing.
    const ofdAlg::AlgorithmMgr algorithms;
    return computed == recorded
        || (!computed.empty() && algorithms.base64DecodeBytes(computed) == algorithms.base64DecodeBytes(recorded));
}

bool Contains(const std::vector<Bytes>& candidates, const Bytes& value)
{
    // An empty value is never reported as found, so an absent dataHash or digest cannot match.
    return !value.empty() && std::find(candidates.begin(), candidates.end(), value) != candidates.end();
}

// Every check of one signature.
class SignatureChecks {
public:
    // The time used for "now" is fixed once here: options.now when given, else the clock, so every
    // check of one signature sees the same present.
    SignatureChecks(const OFDReader& reader, const PackageFacts& facts, const VerifyOptions& options,
                    DigestCache& digests, const Signature& signature)
        : m_reader(reader), m_facts(facts), m_options(options), m_digests(digests), m_signature(signature),
          m_now(options.now ? options.now : static_cast<long long>(std::time(nullptr)))
    {
        m_value = ReadSignedValue(FileBytes(signature.GetSignedValuePath()));
        // The value's own certificate is used when it carries one, and always for a seal, even an
        // empty one; only a SignedData or bare value without a certificate falls back to the one
        // the user gave.
        m_certificate = !m_value.certificate.empty() || m_value.form == Form::Seal
            ? m_value.certificate
            : Bytes(options.certificate.begin(), options.certificate.end());
        // Empty for certificates without an SM2 key, which turns off the Z-prefixed digests below.
        m_signerPoint = ofdAlg::Sm2PublicPoint(m_certificate);
        m_xml = FileBytes(signature.GetFilePath());
    }

    // The signing time is settled after TimeStamp and StatedTime, and before CheckSeal and
    // CertificatePeriod, which read m_timeStampTime and m_claimedTime through AtTrustedTime.
    void Run(VerifyResult& result)
    {
        result.layout = m_value.layout;
        result.signerCertificate.assign(m_certificate.begin(), m_certificate.end());
        result.Get(Check::Integrity) = Integrity();
        result.Get(Check::Algorithm) = Algorithms();
        result.Get(Check::Signature) = SignatureValue(result.scheme);
        result.Get(Check::Timestamp) = TimeStamp();
        m_claimedTime = StatedTime();
        // A trusted time stamp's time wins over the stated time; for example, a stamp at 2000 and
        // a stated 1990 give a signingTime of 2000, flagged as coming from the time stamp.
        result.signingTime = m_timeStampTime ? m_timeStampTime : m_claimedTime;
        result.signingTimeFromTimeStamp = m_timeStampTime != 0;
        CheckSeal(result);
        result.Get(Check::CertificatePeriod) = CertificatePeriod();
        // Chains are checked at the signing time when one is known, else at the present.
        result.Get(Check::Trust) = Trust(result.signingTime ? result.signingTime : m_now);
        result.Get(Check::Coverage) = Coverage(result);
    }

private:
    CheckResult Integrity() const
    {
        const References& references = m_signature.GetSignedInfo().GetReferences();
        // No references means Signature.xml could not be read or parsed; this Failed outcome, not
        // the NotMade that Algorithms gives, decides, because Decide's Failed pass runs first.
        if (references.GetReferences().empty())
            return CheckResult::Failed("签名描述文件 Signature.xml 缺失或无法解析");
        const std::string method = ofdAlg::Trimmed(references.GetCheckMethod());
        Bytes prefix;
        const unsigned long code = ReferenceDigestCode();
        if (code == 0)
            return CheckResult::NotMade("摘要算法无法识别：" + (method.empty() ? std::string("（未给出）") : method));
        // For SM3 with the signer's key, each file is digested after the signer's Z, so the check
        // cannot be made without an SM2 signer certificate.
        if (method == kSm3WithSignerKey) {
            prefix = ofdAlg::Sm2SignerDigest(m_signerPoint);
            if (prefix.empty())
                return CheckResult::NotMade("摘要算法 " + method + " 要用签名者的SM2公钥计算，而签名者证书不可用");
        }
        const std::string root = m_reader.GetFilePath();
        for (const Reference& reference : references.GetReferences()) {
            const std::string loc = reference.GetFileRef().GetLoc();
            // Resolved the same way as in ProtectedFiles, so Coverage compares the very paths
            // checked here.
            const std::string path = ResolveLoc(root, root, loc);
            const std::string digest = path.empty() ? std::string() : m_digests.Get(code, path, prefix);
            if (digest.empty())
                return CheckResult::Failed("签章保护的文件缺失或无法读取：" + loc);
            // Stops at the first missing or changed file, so only that one is named in the detail.
            if (!SameDigest(digest, ofdAlg::Trimmed(reference.GetCheckValue())))
                return CheckResult::Failed("签章保护的文件已被修改：" + loc);
        }
        return CheckResult::Passed("签章保护的 " + std::to_string(references.GetReferences().size()) + " 个文件均未被修改");
    }

    // The digest the references record; 0 for none this system knows.
    unsigned long ReferenceDigestCode() const
    {
        const std::string method = ofdAlg::Trimmed(m_signature.GetSignedInfo().GetReferences().GetCheckMethod());
        // The with-key method is digested as plain SM3; its key part is the prefix that Integrity
        // adds.
        return method == kSm3WithSignerKey ? DIGEST_SM3 : ofdAlg::DigestCodeOf(method);
    }

    // Every digest the signature rests on: the references', the signed value's and, in a
    // SignedData, the signer's.
    std::vector<unsigned long> DigestsUsed() const
    {
        // A code that maps to no known digest enters as 0 and matches neither MD5 nor SHA-1 in
        // Algorithms.
        std::vector<unsigned long> codes = {ReferenceDigestCode()};
        if (!m_value.algorithm.empty())
            codes.push_back(ofdAlg::DigestOfSignatureAlgorithm(m_value.algorithm));
        if (m_value.signedData)
            codes.push_back(ofdAlg::SignedData::DigestCode(m_value.signedData->Signers().front()));
        return codes;
    }

    // Broken digests are invalid, weak ones unknown; the signature method Signature.xml names
    // must be one for the signer's kind of key.
    CheckResult Algorithms() const
    {
        // The outcomes come in this order: unreadable references are not made, an unknown or MD5
        // digest fails, a key mismatch fails, and only then does SHA-1 make the check not made. A
        // SHA-1 signature whose method does not suit the key is therefore invalid, not unknown.
        const std::string method = ofdAlg::Trimmed(m_signature.GetSignedInfo().GetReferences().GetCheckMethod());
        if (m_signature.GetSignedInfo().GetReferences().GetReferences().empty())
            return CheckResult::NotMade(kSignatureXmlUnreadable);
        if (ReferenceDigestCode() == 0)
            return CheckResult::Failed(method.empty() ? "签名描述文件没有给出摘要算法" : "不支持的摘要算法：" + method);
        const std::vector<unsigned long> digests = DigestsUsed();
        if (std::count(digests.begin(), digests.end(), DIGEST_MD5) > 0)
            return CheckResult::Failed("使用了不安全的摘要算法 MD5");
        const std::string signatureMethod = ofdAlg::Trimmed(m_signature.GetSignedInfo().GetSignatureMethod());
        const ofdAlg::KeyType key = ofdAlg::KeyTypeOf(m_certificate);
        // The key match is checked only when the certificate's key type is known; a value
        // algorithm naming no key type is not compared.
        if (key != ofdAlg::KeyType::None) {
            if (ofdAlg::KeyTypeOfSignatureMethod(signatureMethod) != key)
                return CheckResult::Failed("签名算法与签名者的密钥类型不符：" + (signatureMethod.empty() ? std::string("（未给出）") : signatureMethod));
            const ofdAlg::KeyType valueKey = ofdAlg::KeyTypeOfSignatureMethod(m_value.algorithm);
            if (valueKey != ofdAlg::KeyType::None && valueKey != key)
                return CheckResult::Failed("签名值的算法与签名者的密钥类型不符：" + m_value.algorithm);
        }
        if (std::count(digests.begin(), digests.end(), DIGEST_SHA1) > 0)
            return CheckResult::NotMade("使用了强度不足的摘要算法 SHA-1");
        return CheckResult::Passed("摘要算法与签名算法安全，且与签名者的密钥相符");
    }

    // The digests of Signature.xml a signed value may state: with the digest its signature
    // algorithm implies, the references' digest or SM3, and SM3 over the signer's Z.
    std::vector<Bytes> SignatureXmlDigests() const
    {
        // Candidates are deduplicated, and empty results are skipped; the Z-prefixed SM3 digest is
        // appended without that test.
        std::vector<Bytes> digests;
        const unsigned long codes[] = {ofdAlg::DigestOfSignatureAlgorithm(m_value.algorithm),
                                       ofdAlg::DigestCodeOf(m_signature.GetSignedInfo().GetReferences().GetCheckMethod()),
                                       DIGEST_SM3};
        for (const unsigned long code : codes) {
            const Bytes digest = ofdAlg::DigestOf(code, m_xml);
            if (!digest.empty() && !Contains(digests, digest))
                digests.push_back(digest);
        }
        const Bytes z = ofdAlg::Sm2SignerDigest(m_signerPoint);
        if (!z.empty()) {
            Bytes withZ = z;
            withZ.insert(withZ.end(), m_xml.begin(), m_xml.end());
            digests.push_back(ofdAlg::DigestOf(DIGEST_SM3, withZ));
        }
        return digests;
    }

    unsigned long SignerDigestCode() const
    {
        // Falls back to SM3 when the value's algorithm names no digest.
        const unsigned long code = ofdAlg::DigestOfSignatureAlgorithm(m_value.algorithm);
        return code ? code : DIGEST_SM3;
    }

    CheckResult SignatureValue(std::string& scheme) const
    {
        // The outcomes come in this order: an unreadable value fails, a missing certificate is not
        // made, an unparsable certificate fails and a missing Signature.xml fails. The parsed
        // certificate is only tested for form.
        if (m_value.form == Form::Unreadable)
            return CheckResult::Failed("签名值缺失或无法解析");
        if (m_certificate.empty())
            return CheckResult::NotMade(kNoSignerCertificate);
        ofdAlg::Certificate parsed;
        if (!ofdAlg::TransformEntityMgr::transformCertDataWithBin(parsed, std::string(m_certificate.begin(), m_certificate.end())))
            return CheckResult::Failed("签名者证书无法解析");
        if (m_xml.empty())
            return CheckResult::Failed(kSignatureXmlUnreadable);
        switch (m_value.form) {
        case Form::Seal:
            return SealSignature(scheme);
        case Form::SignedData:
            return SignedDataSignature(scheme);
        default:
            return BareSignature(scheme);
        }
    }

    // The value signs the DER of TBS_Sign, whose dataHash is the digest of Signature.xml
    // ("standard"), or it signs that digest itself ("legacy").
    CheckResult SealSignature(std::string& scheme) const
    {
        // "standard" is tried first: the value verifies over toSign, and dataHash must then be one
        // of the candidate digests. Otherwise each candidate is tried as the signed digest itself.
        // If both fail, the detail reports a changed Signature.xml when dataHash matches no
        // candidate, and a failing value when it does.
        const std::vector<Bytes> digests = SignatureXmlDigests();
        const unsigned long code = SignerDigestCode();
        if (ofdAlg::SignatureVerifies(m_certificate, m_value.toSign, m_value.signature, code)) {
            if (!Contains(digests, m_value.dataHash))
                return CheckResult::Failed(kSignatureXmlChanged);
            scheme = "standard";
            return CheckResult::Passed(kSignatureHolds);
        }
        for (const Bytes& digest : digests) {
            if (LegacyVerifies(digest, code)) {
                scheme = "legacy";
                return CheckResult::Passed(kSignatureHolds);
            }
        }
        return CheckResult::Failed(Contains(digests, m_value.dataHash) ? kSignatureFails : kSignatureXmlChanged);
    }

    // RSA values may come with bytes before the signature proper.
    bool LegacyVerifies(const Bytes& digest, unsigned long code) const
    {
        // The value is tried as stored first. The converted form is tried only when conversion
        // yields bytes that differ from the original.
        if (ofdAlg::DigestSignatureVerifies(m_certificate, digest, m_value.signature, code))
            return true;
        unsigned char* value = nullptr;
        const unsigned int length = OFDStamper::ConvertToRsaSignResult(
            m_value.signature.data(), static_cast<unsigned>(m_value.signature.size()), value);
        const Bytes trimmed(value, value + length);
        delete[] value;
        return length > 0 && trimmed != m_value.signature
            && ofdAlg::DigestSignatureVerifies(m_certificate, digest, trimmed, code);
    }

    // Over signed attributes whose messageDigest is the digest of Signature.xml; without
    // them, over content that is that digest (raw or Base64), or over Signature.xml itself
    // when the content is detached.
    CheckResult SignedDataSignature(std::string& scheme) const
    {
        // The digest uses the signer's own digest code. With signed attributes, their
        // messageDigest must equal it. Without them, content must be that digest raw or in trimmed
        // Base64, so "q1w2...=\n" matches. With no content at all, the signature is checked over
        // Signature.xml itself.
        const ofdAlg::SignerInfo& signer = m_value.signedData->Signers().front();
        const Bytes digest = ofdAlg::DigestOf(ofdAlg::SignedData::DigestCode(signer), m_xml);
        const std::optional<Bytes>& content = m_value.signedData->Content();
        const bool digestMatches = signer.hasSignedAttributes
            ? signer.hasMessageDigest && signer.messageDigest == digest
            : !content || *content == digest || ofdAlg::Trimmed(std::string(content->begin(), content->end())) == ToBase64(digest);
        if (!digestMatches)
            return CheckResult::Failed(kSignatureXmlChanged);
        if (!ofdAlg::SignedData::SignatureVerifies(signer, m_certificate, content ? *content : m_xml))
            return CheckResult::Failed(kSignatureFails);
        scheme = "pkcs7";
        return CheckResult::Passed(kSignatureHolds);
    }

    CheckResult BareSignature(std::string& scheme) const
    {
        // First over Signature.xml with SM3, then over each candidate digest; the || stops further
        // verification once one succeeds. Every attempt uses the SM3 code, whatever key the
        // certificate holds.
        bool verifies = ofdAlg::SignatureVerifies(m_certificate, m_xml, m_value.signature, DIGEST_SM3);
        for (const Bytes& digest : SignatureXmlDigests())
            verifies = verifies || ofdAlg::DigestSignatureVerifies(m_certificate, digest, m_value.signature, DIGEST_SM3);
        if (!verifies)
            return CheckResult::Failed("签名值验证失败（或所给证书不是签名者的证书）");
        scheme = "bare";
        return CheckResult::Passed(kSignatureHolds);
    }

    // Only a time stamp that passes every step sets m_timeStampTime. An untrusted one ends as
    // NotMade, which Decide never lets decide; a token that fails, or that lies more than
    // kClockSkew in the future, ends as Failed, which does decide.
    CheckResult TimeStamp()
    {
        if (!m_value.hasTimeStamp)
            return CheckResult::NotApplicable("签名值中没有时间戳");
        if (m_value.timeStampToken.empty())
            return CheckResult::Failed("时间戳无法解析");
        const ofdAlg::TimeStampCheck check = ofdAlg::CheckTimeStamp(m_value.timeStampToken, m_value.signature);
        if (check.result.outcome != CheckOutcome::Passed)
            return check.result;
        if (check.time > m_now + kClockSkew)
            return CheckResult::Failed("时间戳时间在将来：" + ofdAlg::TimeText(check.time));
        // The TSA certificate is chained with no extra intermediates, at the time the token
        // states.
        const CheckResult chain = m_options.trust ? m_options.trust->Chain(check.tsaCertificate, {}, check.time)
                                                  : CheckResult::NotMade("信任库中没有证书");
        if (chain.outcome != CheckOutcome::Passed)
            return CheckResult::NotMade("时间戳服务器的证书不受信任（" + chain.detail + "），时间戳时间不予采用");
        m_timeStampTime = check.time;
        return check.result;
    }

    // A period check at the trusted time stamp's time; without one, at the time the signer
    // states, which must not lie ahead of the clock, and at the present: a period that has
    // ended since cannot be told from one that had ended when the signer says it signed.
    CheckResult AtTrustedTime(const std::function<CheckResult(long long)>& check) const
    {
        // Example with a period from 100 to 200: a claimed 150 with a present of 250 passes then
        // but fails now, giving kExpiredSince as not made; a claimed 250 with a present of 300
        // returns the Failed outcome from 250; a trusted stamp at 150 passes outright.
        if (m_timeStampTime)
            return check(m_timeStampTime);
        if (m_claimedTime == 0)
            return CheckResult::NotMade(kUnknownTime);
        if (m_claimedTime > m_now + kClockSkew)
            return CheckResult::Failed("签章时间在将来：" + ofdAlg::TimeText(m_claimedTime));
        const CheckResult then = check(m_claimedTime);
        if (then.outcome == CheckOutcome::Passed && check(m_now).outcome == CheckOutcome::Failed)
            return CheckResult::NotMade(kExpiredSince);
        return then;
    }

    // The time the signed value states, else the one Signature.xml states (local time when
    // it names no zone).
    long long StatedTime() const
    {
        // Zero counts as "not stated", so a value stating the epoch itself falls through to
        // Signature.xml's time.
        if (m_value.time != 0)
            return m_value.time;
        return ofdAlg::ParseTimeText(m_signature.GetSignedInfo().GetSignatureDateTime(), false).value_or(0);
    }

    void CheckSeal(VerifyResult& result) const
    {
        // A signature listed as "Sign" with a readable value has no seal to check; a listed seal
        // whose value is a SignedData or bare value, or any unreadable value, leaves all three
        // seal checks not made.
        if (m_value.form != Form::Seal) {
            // A digital signature has no seal; a seal signature whose value holds none cannot
            // have its seal checked.
            const CheckResult none = result.type == "Sign" && m_value.form != Form::Unreadable
                ? CheckResult::NotApplicable("数字签名不带印章")
                : CheckResult::NotMade("签名值中没有可读的电子印章");
            for (const Check check : {Check::Seal, Check::SealPeriod, Check::Binding})
                result.Get(check) = none;
            return;
        }
        const ofdAlg::SealFacts& seal = m_value.seal;
        // The seal's facts are reported even when its checks fail.
        result.sealMakerCertificate.assign(seal.makerCertificate.begin(), seal.makerCertificate.end());
        result.sealName = seal.name;
        result.sealValidStart = seal.validStart;
        result.sealValidEnd = seal.validEnd;
        result.Get(Check::Seal) = ofdAlg::CheckMakerSignature(seal);
        // The lambda holds seal by reference; this is sound only because AtTrustedTime calls it
        // before returning.
        result.Get(Check::SealPeriod) = AtTrustedTime([&seal](long long when) { return ofdAlg::CheckSealPeriod(seal, when); });
        result.Get(Check::Binding) = ofdAlg::CheckBinding(seal, m_certificate);
    }

    CheckResult CertificatePeriod() const
    {
        if (m_certificate.empty())
            return CheckResult::NotMade(kNoSignerCertificate);
        return AtTrustedTime([this](long long when) { return ofdAlg::CheckCertificatePeriod(m_certificate, when); });
    }

    // The signer's certificate and the seal maker's both chain to the trust store.
    CheckResult Trust(long long when) const
    {
        if (m_certificate.empty())
            return CheckResult::NotMade(kNoSignerCertificate);
        if (!m_options.trust || m_options.trust->Count() == 0)
            return CheckResult::NotMade("信任库中没有证书");
        // Only a SignedData's carried certificates are offered as intermediates; seals and bare
        // values chain from the signer's certificate alone.
        const std::vector<Bytes> carried = m_value.signedData ? m_value.signedData->Certificates() : std::vector<Bytes>();
        std::vector<std::pair<std::string, CheckResult>> chains = {
            {"签名者证书：", m_options.trust->Chain(m_certificate, carried, when)}};
        if (m_value.form == Form::Seal)
            chains.emplace_back("制章人证书：", m_options.trust->Chain(m_value.seal.makerCertificate, carried, when));
        // Failed outcomes are looked for before NotMade ones across both chains, and within each
        // outcome the signer's comes first: a NotMade signer chain with a Failed maker chain
        // reports the maker's failure.
        for (const CheckOutcome outcome : {CheckOutcome::Failed, CheckOutcome::NotMade}) {
            for (const auto& [whose, chain] : chains) {
                if (chain.outcome == outcome)
                    return {outcome, whose + chain.detail};
            }
        }
        return CheckResult::Passed("证书可追溯到信任库中的根证书");
    }

    // The files whose bytes Integrity compared, by their full paths.
    std::set<std::string> ProtectedFiles() const
    {
        // Resolved with the same root and arguments as Integrity, so the paths compare equal to
        // PackageFacts' full paths.
        const std::string root = m_reader.GetFilePath();
        std::set<std::string> files;
        for (const Reference& reference : m_signature.GetSignedInfo().GetReferences().GetReferences())
            files.insert(ResolveLoc(root, root, reference.GetFileRef().GetLoc()));
        return files;
    }

    // Every file the shown document reads is protected, and OFD.xml leads to the protected
    // Document.xml; files that are neither protected nor any signature's are told.
    CheckResult Coverage(VerifyResult& result) const
    {
        // Shown files come first, so a drawn unprotected file goes to uncovered and any other to
        // additions. The remaining package files that are neither protected nor exempt join
        // additions. told keeps a file from being listed twice.
        const std::set<std::string> covered = ProtectedFiles();
        std::set<std::string> told;
        for (const ShownFile& file : m_facts.Shown()) {
            if (!covered.count(file.path) && told.insert(file.path).second)
                (file.drawn ? result.uncovered : result.additions).push_back(m_facts.Relative(file.path));
        }
        for (const std::string& file : m_facts.Files()) {
            if (!covered.count(file) && !m_facts.Exempt(file) && told.insert(file).second)
                result.additions.push_back(m_facts.Relative(file));
        }
        // Only uncovered is sorted; additions keeps the order in which the files were found.
        std::sort(result.uncovered.begin(), result.uncovered.end());
        // The failures are tested in this order: an ambiguous entry, then OFD.xml not reaching the
        // protected document, then drawn unprotected files. Unprotected files that are not drawn
        // only make the check not made.
        if (const std::string file = AmbiguousPart(covered); !file.empty())
            return CheckResult::Failed("压缩包中有多个条目都是 " + m_facts.Relative(file)
                                       + "（同名或只差大小写）：其他阅读器显示的可能不是签章核对的那个");
        if (!m_facts.DocRootExact())
            return CheckResult::Failed("OFD.xml 没有指向签章保护的文档 " + m_facts.Relative(m_reader.GetDocumentFile()));
        if (!result.uncovered.empty())
            return CheckResult::Failed("显示的内容读取了签章未保护的文件：" + Listed(result.uncovered));
        if (!result.additions.empty())
            return CheckResult::NotMade("文档中有签章未保护的文件（不影响显示的内容）：" + Listed(result.additions));
        return CheckResult::Passed("显示的内容所读的文件都受签章保护，签名后没有新增文件");
    }

    // A file the package names more than once that is protected, shown or part of the
    // package's structure; empty when there is none.
    std::string AmbiguousPart(const std::set<std::string>& covered) const
    {
        // Scans every shown file for each ambiguous path; the lists are expected to be short.
        const auto shown = [this](const std::string& path) {
            return std::any_of(m_facts.Shown().begin(), m_facts.Shown().end(),
                               [&](const ShownFile& file) { return file.path == path; });
        };
        for (const std::string& file : m_facts.Ambiguous()) {
            if (covered.count(file) || m_facts.Exempt(file) || shown(file))
                return file;
        }
        return {};
    }

    static std::string Listed(const std::vector<std::string>& files)
    {
        // Takes the first path and adds the count when there are more, so three files give the
        // first path followed by "3". Callers test that the list is non-empty beforehand.
        return files.front() + (files.size() > 1 ? " 等 " + std::to_string(files.size()) + " 个文件" : "");
    }

    // All references are to objects owned by Verify's caller or the verifier, which outlive the
    // temporary SignatureChecks built in Verify.
    const OFDReader& m_reader;
    const PackageFacts& m_facts;
    const VerifyOptions& m_options;
    DigestCache& m_digests;
    const Signature& m_signature;
    const long long m_now;
    // Set in Run before any period check; 0 when no time could be told.
    long long m_claimedTime = 0;
    SignedValue m_value;
    Bytes m_certificate;  // the signer's: carried by the value or given by the user
    Bytes m_signerPoint;  // its SM2 public key; empty for other keys
    Bytes m_xml;          // the Signature.xml
    // Non-zero only when TimeStamp found a valid, trusted, not-future token.
    long long m_timeStampTime = 0;
};

// Two passes in kDecidingChecks order, Failed outcomes first. An Integrity failure therefore
// outranks a SHA-1 NotMade on Algorithm, even though Algorithm comes first in the list. A NotMade
// Timestamp is skipped, and a NotApplicable or Passed outcome never decides. A NotMade Trust is
// reported with kUntrustedSigner instead of its own detail.
void Decide(VerifyResult& result)
{
    for (const CheckOutcome outcome : {CheckOutcome::Failed, CheckOutcome::NotMade}) {
        for (const Check check : kDecidingChecks) {
            if (result.Get(check).outcome != outcome || (check == Check::Timestamp && outcome == CheckOutcome::NotMade))
                continue;
            result.status = outcome == CheckOutcome::Failed ? VerifyStatus::Invalid : VerifyStatus::Unknown;
            result.reason = check == Check::Trust && outcome == CheckOutcome::NotMade ? kUntrustedSigner
                                                                                        : result.Get(check).detail;
            return;
        }
    }
    result.status = VerifyStatus::Valid;
    result.reason.clear();
}

std::string TypeOf(const OFDReader& reader, int position)
{
    const std::vector<SignatureNode>& nodes = reader.GetSignatures().GetSignatureNodes();
    // position is 1-based. An out-of-range index, or a node type other than "Sign" (compared
    // trimmed and ignoring case), gives "Seal".
    const size_t index = static_cast<size_t>(position) - 1;
    return index < nodes.size() && strcasecmp(ofdAlg::Trimmed(nodes[index].GetType()).c_str(), "Sign") == 0 ? "Sign" : "Seal";
}

}  // namespace

SignatureVerifier::SignatureVerifier(const OFDReader& reader, const VerifyOptions& options, DigestCache& digests)
    : m_reader(reader), m_options(options), m_digests(digests)
{
}

VerifyResult SignatureVerifier::Verify(int position) const
{
    VerifyResult result;
    const std::vector<Signature>& signatures = m_reader.GetSignatureList();
    // An out-of-range position leaves status Unknown and valid false, with every check not made
    // for the same reason.
    if (position < 1 || static_cast<size_t>(position) > signatures.size()) {
        result.reason = "没有第" + std::to_string(position) + "个签章";
        for (CheckResult& check : result.checks)
            check = CheckResult::NotMade(result.reason);
        return result;
    }
    result.type = TypeOf(m_reader, position);
    SignatureChecks(m_reader, Facts(), m_options, m_digests, signatures[static_cast<size_t>(position) - 1]).Run(result);
    Decide(result);
    result.valid = result.status == VerifyStatus::Valid;
    // A scheme is reported only for a valid signature, even when the Signature check itself
    // passed.
    if (!result.valid)
        result.scheme.clear();
    return result;
}

const PackageFacts& SignatureVerifier::Facts() const
{
    // call_once builds PackageFacts from the reader on first use; later and concurrent calls on
    // the same verifier share that one object.
    std::call_once(m_factsOnce, [this] { m_facts = std::make_unique<PackageFacts>(m_reader); });
    return *m_facts;
}

std::string DigestCache::Get(unsigned long code, const std::string& path, const ofdAlg::Bytes& prefix)
{
    // The lock is released while hashing, so two threads may digest the same file at once. emplace
    // keeps whichever result is stored first, and both return it. A failed read is cached as an
    // empty digest and is not retried.
    const auto key = std::make_tuple(code, path, prefix);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_digests.find(key);
        if (found != m_digests.end())
            return found->second;
    }
    std::string digest;
    if (ofdAlg::AlgorithmMgr().hashAlgorithmWithFilePath(code, path, digest, prefix) != 0)
        digest.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digests.emplace(key, digest).first->second;
}

const char kUntrustedSigner[] = "文档自签章后未被修改，但签章人身份无法确认（证书不在信任库中）";

const char* CheckName(Check check)
{
    // Indexed by the enum's value, so this list must follow Check's declaration order, as must the
    // titles below.
    static const char* const names[] = {"integrity", "signature", "seal",     "sealPeriod", "certificatePeriod",
                                        "binding",   "trust",     "timestamp", "coverage",  "algorithm"};
    return names[static_cast<size_t>(check)];
}

const char* CheckTitle(Check check)
{
    static const char* const titles[] = {"文件完整性", "签名值",   "印章制章人签名", "印章有效期", "证书有效期",
                                         "印章持有人", "证书信任", "时间戳",         "内容覆盖",   "算法"};
    return titles[static_cast<size_t>(check)];
}

const char* StatusName(VerifyStatus status)
{
    // Anything other than Valid or Invalid is named "unknown".
    return status == VerifyStatus::Valid ? "valid" : status == VerifyStatus::Invalid ? "invalid" : "unknown";
}

const char* StatusText(VerifyStatus status)
{
    return status == VerifyStatus::Valid ? "有效" : status == VerifyStatus::Invalid ? "无效" : "无法确认";
}

}  // namespace ofdBase
