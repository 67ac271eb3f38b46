/*
 * Finds an RFC 3161 time-stamp token inside a wrapping element and checks it against a signature
 * value. Unwrap peels at most three layers of primitive or constructed wrappers before it needs a
 * SEQUENCE; a fourth layer yields nothing. CheckTimeStamp reads the token as a SignedData and
 * parses its TSTInfo. It then checks, in order, that a TSA certificate is present, the
 * messageDigest attribute, the signature and the message imprint, and reports the first that
 * fails. Only a full pass sets the time.
 */
#include "TimeStampToken.h"

#include "Der.h"
#include "SignatureCheck.h"
#include "SignedData.h"
#include "TimeText.h"

namespace ofdAlg {

namespace {

constexpr int kSequence = 0x30;
constexpr int kMaxWrapping = 3;

// TSTInfo ::= SEQUENCE { version, policy, messageImprint SEQUENCE { hashAlgorithm, hashedMessage },
//     serialNumber, genTime GeneralizedTime, ... }
struct TstInfo {
    std::string hashAlgorithm;
    Bytes hashedMessage;
    long long genTime = 0;
};

bool ReadTstInfo(const Bytes& der, TstInfo& out)
{
    const auto info = DerSequence::Parse(der);
    // Index 2 is messageImprint and index 4 genTime, so at least five elements are required.
    const auto imprint = info && info->Count() >= 5 ? info->SequenceAt(2) : std::nullopt;
    const auto algorithm = imprint && imprint->Count() == 2 ? imprint->SequenceAt(0) : std::nullopt;
    return algorithm && algorithm->AlgorithmAt(0, out.hashAlgorithm) && imprint->TypeAt(1) == V_ASN1_OCTET_STRING
        && imprint->ContentAt(1, out.hashedMessage) && info->TimeAt(4, out.genTime);
}

Bytes Unwrap(const Bytes& element, int depth)
{
    DerElement header;
    if (depth > kMaxWrapping || !ReadDerElement(element.data(), element.size(), header))
        return {};
    // A SEQUENCE is the token itself, trimmed to its encoded length so that trailing octets are
    // dropped.
    if (header.identifier == kSequence)
        return Bytes(element.begin(), element.begin() + static_cast<long>(header.headerLength + header.length));
    Bytes content(element.begin() + static_cast<long>(header.headerLength),
                  element.begin() + static_cast<long>(header.headerLength + header.length));
    if (header.constructed)
        return Unwrap(content, depth + 1);
    // A BIT STRING's first content octet counts unused bits; an OCTET STRING has none.
    const bool unusedBitsFirst = content.size() > 1 && content[0] < 8 && content[1] == kSequence;
    // A first octet below 8 followed by 0x30 is taken as the unused-bits count: 00 30 82 … loses
    // its 00. Any other content is unwrapped whole.
    return Unwrap(unusedBitsFirst ? Bytes(content.begin() + 1, content.end()) : content, depth + 1);
}

}  // namespace

Bytes TimeStampTokenIn(const Bytes& element)
{
    return Unwrap(element, 0);
}

TimeStampCheck CheckTimeStamp(const Bytes& token, const Bytes& signature)
{
    TimeStampCheck check;
    const std::optional<SignedData> signedData = SignedData::Read(token);
    TstInfo info;
    if (!signedData || !signedData->Content() || !ReadTstInfo(*signedData->Content(), info)) {
        check.result = CheckResult::Failed("时间戳无法解析");
        return check;
    }
    // Read yields a SignedData only with at least one signer, so front() exists; only that first
    // signer is checked.
    const SignerInfo& signer = signedData->Signers().front();
    check.tsaCertificate = signedData->CertificateOf(signer);
    const Bytes& content = *signedData->Content();
    // A missing certificate makes the check not made rather than failed. The messageDigest
    // comparison applies only when signed attributes exist, since without them the signature
    // covers the content directly.
    if (check.tsaCertificate.empty()) {
        check.result = CheckResult::NotMade("时间戳中没有时间戳服务器的证书，无法验证");
    } else if (signer.hasSignedAttributes
               && (!signer.hasMessageDigest
                   || signer.messageDigest != DigestOf(SignedData::DigestCode(signer), content))) {
        check.result = CheckResult::Failed("时间戳的内容与其签名不符");
    } else if (!SignedData::SignatureVerifies(signer, check.tsaCertificate, content)) {
        check.result = CheckResult::Failed("时间戳的签名验证失败");
    } else if (DigestCodeOf(info.hashAlgorithm) == 0
               || DigestOf(DigestCodeOf(info.hashAlgorithm), signature) != info.hashedMessage) {
        check.result = CheckResult::Failed("时间戳不是为本签名值所加");
    } else {
        // genTime is copied only on this path, so check.time stays 0 on every failure.
        check.time = info.genTime;
        check.result = CheckResult::Passed("时间戳时间 " + TimeText(info.genTime));
    }
    return check;
}

}  // namespace ofdAlg
