/*
 * Reads a PKCS#7/CMS or GB SignedData ContentInfo into its encapsulated content, its certificates
 * and its signer infos, walking the DER through DerSequence. Read keeps signers only from the last
 * element, and only when it is a SET; certificates come from any [0] element. CertificateOf
 * matches a signer to one of the stored certificates by subject key identifier, or by issuer and
 * serial. SignatureVerifies checks the signer's signature over its signed attributes when present,
 * and over the content otherwise.
 */
#include "SignedData.h"

#include "CryptoLayer.h"
#include "Der.h"
#include "SignatureCheck.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <memory>

namespace ofdAlg {

namespace {

// Identifier octets compared with DerSequence::IdentifierAt: SET, constructed [0] and [1], and
// primitive [0].
constexpr int kSet = 0x31;
constexpr int kContext0 = 0xA0;
constexpr int kContext1 = 0xA1;
constexpr int kContext0Primitive = 0x80;

const char kPkcs7SignedData[] = "1.2.840.113549.1.7.2";
const char kGbSignedData[] = "1.2.156.10197.6.1.4.2.2";
const char kMessageDigest[] = "1.2.840.113549.1.9.4";
const char kSigningTime[] = "1.2.840.113549.1.9.5";
const char kTimeStampToken[] = "1.2.840.113549.1.9.16.2.14";

// The values of one attribute: SEQUENCE { type OID, values SET }.
struct Attribute {
    std::string type;
    std::optional<DerSequence> values;
};

// A missing attribute set gives no attributes. Entries whose first element does not read as an OID
// are skipped.
std::vector<Attribute> ReadAttributes(const DerSequence& holder, int index)
{
    std::vector<Attribute> attributes;
    const auto set = holder.ChildrenAt(index);
    for (int i = 0; set && i < set->Count(); ++i) {
        const auto attribute = set->SequenceAt(i);
        Attribute read;
        if (attribute && attribute->AlgorithmAt(0, read.type)) {
            read.values = attribute->ChildrenAt(1);
            attributes.push_back(std::move(read));
        }
    }
    return attributes;
}

void ReadSignedAttributes(const DerSequence& info, int index, SignerInfo& signer)
{
    // ElementAt copies the whole encoding, tag included; with no such element, or an empty copy,
    // the signer keeps hasSignedAttributes false.
    if (!info.ElementAt(index, signer.signedAttributes) || signer.signedAttributes.empty())
        return;
    // The signature covers the attributes encoded as a SET, not with their [0] tag.
    signer.signedAttributes[0] = kSet;
    signer.hasSignedAttributes = true;
    for (const Attribute& attribute : ReadAttributes(info, index)) {
        if (!attribute.values || attribute.values->Count() < 1)
            continue;
        if (attribute.type == kMessageDigest)
            signer.hasMessageDigest = attribute.values->ContentAt(0, signer.messageDigest);
        else if (attribute.type == kSigningTime && !attribute.values->TimeAt(0, signer.signingTime))
            signer.signingTime = 0;
    }
}

void ReadUnsignedAttributes(const DerSequence& info, int index, SignerInfo& signer)
{
    for (const Attribute& attribute : ReadAttributes(info, index)) {
        // Only a time-stamp token attribute with at least one value is copied, as its whole
        // encoding.
        if (attribute.type == kTimeStampToken && attribute.values && attribute.values->Count() > 0)
            attribute.values->ElementAt(0, signer.timeStampToken);
    }
}

bool ReadSignerIdentifier(const DerSequence& info, SignerInfo& signer)
{
    // A primitive [0] holds the subject key identifier. Otherwise issuerAndSerialNumber must have
    // exactly two elements, the second an INTEGER. The issuer is kept as whole DER so Names can
    // compare it with the certificate's encoded issuer.
    if (info.IdentifierAt(1) == kContext0Primitive)
        return info.ContentAt(1, signer.subjectKeyId);
    const auto issuerAndSerial = info.SequenceAt(1);
    return issuerAndSerial && issuerAndSerial->Count() == 2 && issuerAndSerial->ElementAt(0, signer.issuer)
        && issuerAndSerial->TypeAt(1) == V_ASN1_INTEGER && issuerAndSerial->ContentAt(1, signer.serial);
}

bool AlgorithmOf(const DerSequence& holder, int index, std::string& oid)
{
    const auto algorithm = holder.SequenceAt(index);
    return algorithm && algorithm->AlgorithmAt(0, oid);
}

// SignerInfo ::= SEQUENCE { version, sid, digestAlgorithm, [0] signedAttrs OPTIONAL,
// signatureAlgorithm, signature, [1] unsignedAttrs OPTIONAL }
std::optional<SignerInfo> ReadSignerInfo(const DerSequence& info)
{
    SignerInfo signer;
    // Indices run: 0 version, 1 sid, 2 digest algorithm, then an optional [0]. With signed
    // attributes the signature algorithm is at 4 and the signature at 5; without them, at 3 and 4.
    // Five elements is the least that holds all the required ones.
    if (info.Count() < 5 || !ReadSignerIdentifier(info, signer) || !AlgorithmOf(info, 2, signer.digestAlgorithm))
        return std::nullopt;
    int next = 3;
    if (info.IdentifierAt(next) == kContext0)
        ReadSignedAttributes(info, next++, signer);
    // A missing or empty signature rejects the whole signer.
    if (!AlgorithmOf(info, next++, signer.signatureAlgorithm) || !info.StringAt(next++, signer.signature)
        || signer.signature.empty())
        return std::nullopt;
    if (info.IdentifierAt(next) == kContext1)
        ReadUnsignedAttributes(info, next, signer);
    return signer;
}

// EncapsulatedContentInfo ::= SEQUENCE { eContentType, [0] EXPLICIT eContent OPTIONAL }
bool ReadContentInfo(const DerSequence& content, std::string& type, std::optional<Bytes>& bytes)
{
    // The type must read. A detached signature has no second element; it returns true and leaves
    // `bytes` unset.
    if (!content.AlgorithmAt(0, type))
        return false;
    if (content.Count() < 2)
        return true;
    const auto wrapped = content.ChildrenAt(1);
    // The explicit [0] must wrap exactly one element.
    if (!wrapped || wrapped->Count() != 1)
        return false;
    Bytes value;
    // CMS carries an OCTET STRING; PKCS#7 may carry the content's own encoding.
    const bool read = wrapped->TypeAt(0) == V_ASN1_OCTET_STRING ? wrapped->ContentAt(0, value)
                                                                 : wrapped->ElementAt(0, value);
    // `bytes` is set even when the read fails, but the false return makes Read reject the whole
    // structure.
    bytes = value;
    return read;
}

using OwnedX509 = std::unique_ptr<X509, decltype(&X509_free)>;

OwnedX509 ReadCertificate(const Bytes& der)
{
    const unsigned char* p = der.data();
    return OwnedX509(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
}

// INTEGER contents may carry a leading zero for the sign, so {0x00, 0x8A} and {0x8A} compare equal
// after stripping.
Bytes WithoutLeadingZeros(const unsigned char* data, size_t length)
{
    const unsigned char* end = data + length;
    const unsigned char* first = std::find_if(data, end, [](unsigned char octet) { return octet != 0; });
    return Bytes(first, end);
}

bool Names(const X509* cert, const SignerInfo& signer)
{
    // A signer identified by key ID matches only a certificate that carries a subject key
    // identifier extension with exactly those bytes.
    if (!signer.subjectKeyId.empty()) {
        const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(const_cast<X509*>(cert));
        return id && Bytes(id->data, id->data + id->length) == signer.subjectKeyId;
    }
    unsigned char* issuer = nullptr;
    // i2d_X509_NAME allocates the encoded issuer, which is freed right after the comparison.
    const int length = i2d_X509_NAME(X509_get_issuer_name(cert), &issuer);
    const bool sameIssuer = length > 0 && Bytes(issuer, issuer + length) == signer.issuer;
    OPENSSL_free(issuer);
    const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
    return sameIssuer && serial
        && WithoutLeadingZeros(serial->data, static_cast<size_t>(serial->length))
               == WithoutLeadingZeros(signer.serial.data(), signer.serial.size());
}

}  // namespace

bool SignedData::IsSignedDataType(const std::string& oid)
{
    return oid == kPkcs7SignedData || oid == kGbSignedData;
}

// ContentInfo ::= SEQUENCE { contentType, [0] EXPLICIT SignedData }
// SignedData ::= SEQUENCE { version, digestAlgorithms SET, encapContentInfo,
//     [0] certificates OPTIONAL, [1] crls OPTIONAL, signerInfos SET }
std::optional<SignedData> SignedData::Read(const Bytes& der)
{
    const auto contentInfo = DerSequence::Parse(der);
    std::string type;
    // The outer structure must have exactly two elements: a SignedData type OID, then a
    // constructed [0].
    if (!contentInfo || contentInfo->Count() != 2 || !contentInfo->AlgorithmAt(0, type) || !IsSignedDataType(type)
        || contentInfo->IdentifierAt(1) != kContext0)
        return std::nullopt;
    const auto explicitContent = contentInfo->ChildrenAt(1);
    const auto signedData = explicitContent ? explicitContent->SequenceAt(0) : std::nullopt;
    const auto content = signedData ? signedData->SequenceAt(2) : std::nullopt;
    SignedData out;
    // At least four elements are required, and the encapsulated content at index 2 must read.
    if (!signedData || signedData->Count() < 4 || !content || !ReadContentInfo(*content, type, out.m_content))
        return std::nullopt;
    // From index 3 on, [0] children are stored as certificates and [1] CRLs are ignored. Signer
    // infos are read only from the final element, when it is a SET.
    for (int i = 3; i < signedData->Count(); ++i) {
        const auto items = signedData->ChildrenAt(i);
        const int identifier = signedData->IdentifierAt(i);
        for (int k = 0; items && k < items->Count(); ++k) {
            Bytes certificate;
            const auto signerInfo = items->SequenceAt(k);
            if (identifier == kContext0 && items->ElementAt(k, certificate))
                out.m_certificates.push_back(std::move(certificate));
            else if (identifier == kSet && i == signedData->Count() - 1 && signerInfo) {
                // Signer infos that do not read are dropped. If none remains, Read fails at the
                // check below.
                if (std::optional<SignerInfo> signer = ReadSignerInfo(*signerInfo))
                    out.m_signers.push_back(std::move(*signer));
            }
        }
    }
    if (out.m_signers.empty())
        return std::nullopt;
    return out;
}

Bytes SignedData::CertificateOf(const SignerInfo& signer) const
{
    // The first certificate that names the signer wins.
    for (const Bytes& der : m_certificates) {
        const OwnedX509 cert = ReadCertificate(der);
        if (cert && Names(cert.get(), signer))
            return der;
    }
    // With no match, a lone certificate is returned anyway; with several, the result is empty.
    return m_certificates.size() == 1 ? m_certificates.front() : Bytes();
}

unsigned long SignedData::DigestCode(const SignerInfo& signer)
{
    // The digest algorithm is tried first, then the signature algorithm, then SM3. For example, a
    // digestAlgorithm of "2.16.840.1.101.3.4.2.1" gives SHA-256 regardless of the signature
    // algorithm.
    if (const unsigned long code = DigestCodeOf(signer.digestAlgorithm))
        return code;
    if (const unsigned long code = DigestOfSignatureAlgorithm(signer.signatureAlgorithm))
        return code;
    return DIGEST_SM3;
}

bool SignedData::SignatureVerifies(const SignerInfo& signer, const Bytes& certificate, const Bytes& content)
{
    // With signed attributes, the signature covers their SET re-encoding rather than the content.
    // The messageDigest attribute is not compared with the content here.
    return ofdAlg::SignatureVerifies(certificate, signer.hasSignedAttributes ? signer.signedAttributes : content,
                                     signer.signature, DigestCode(signer));
}

}  // namespace ofdAlg
