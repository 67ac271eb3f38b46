#include "SignedDataMaker.h"

#include "MakerDer.h"

#include <openssl/x509.h>

#include <memory>

namespace ofdSign {

using namespace makerDer;

namespace {

const char kSm3[] = "1.2.156.10197.1.401";
const char kSha256[] = "2.16.840.1.101.3.4.2.1";
const char kSm3WithSm2[] = "1.2.156.10197.1.501";
const char kRsaEncryption[] = "1.2.840.113549.1.1.1";
const char kContentTypeAttribute[] = "1.2.840.113549.1.9.3";
const char kMessageDigestAttribute[] = "1.2.840.113549.1.9.4";
const char kSigningTimeAttribute[] = "1.2.840.113549.1.9.5";
const char kTimeStampTokenAttribute[] = "1.2.840.113549.1.9.16.2.14";
const char kTstInfo[] = "1.2.840.113549.1.9.16.1.4";

std::string Digest(const std::string& data, const EVP_MD* md)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string AlgorithmId(const std::string& oid)
{
    return Seq({Oid(oid), Primitive(V_ASN1_NULL, "")});
}

std::string Attribute(const std::string& oid, const std::string& value)
{
    return Seq({Oid(oid), Set({value})});
}

// SEQUENCE { issuer Name, serialNumber } of the certificate.
std::string IssuerAndSerial(const std::string& certDer)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certDer.data());
    const std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(certDer.size())),
                                                           X509_free);
    if (!cert)
        return {};
    unsigned char* name = nullptr;
    unsigned char* serial = nullptr;
    const int nameLength = i2d_X509_NAME(X509_get_issuer_name(cert.get()), &name);
    const int serialLength = i2d_ASN1_INTEGER(X509_get0_serialNumber(cert.get()), &serial);
    std::string out;
    if (nameLength > 0 && serialLength > 0)
        out = Seq({std::string(reinterpret_cast<char*>(name), static_cast<size_t>(nameLength)),
                   std::string(reinterpret_cast<char*>(serial), static_cast<size_t>(serialLength))});
    OPENSSL_free(name);
    OPENSSL_free(serial);
    return out;
}

std::string ContentTypeOf(const SignedDataSpec& spec)
{
    if (!spec.contentType.empty())
        return spec.contentType;
    return spec.gbTypes ? "1.2.156.10197.6.1.4.2.1" : "1.2.840.113549.1.7.1";
}

// The attributes one after the other: the content of their SET and of their [0].
std::string SignedAttributes(const SignedDataSpec& spec)
{
    std::string attributes = Attribute(kContentTypeAttribute, Oid(ContentTypeOf(spec)))
        + Attribute(kMessageDigestAttribute, Octets(spec.messageDigest));
    if (!spec.signingTime.empty())
        attributes += Attribute(kSigningTimeAttribute, UtcTime(spec.signingTime));
    return attributes;
}

}  // namespace

std::string MakeSignedData(const SignedDataSpec& spec, const std::string& signerCertDer, EVP_PKEY* signerKey)
{
    const bool sm2 = EVP_PKEY_is_a(signerKey, "SM2");
    const std::string digestAlgorithm = AlgorithmId(sm2 ? kSm3 : kSha256);
    const std::string attributes = SignedAttributes(spec);
    // The signature covers the attributes as a SET; the SignerInfo carries them as [0].
    const std::string signature = Sm2Sign(signerKey, spec.signedAttributes ? Set({attributes}) : spec.content);
    std::vector<std::string> signerInfo = {Int(1), IssuerAndSerial(signerCertDer), digestAlgorithm};
    if (spec.signedAttributes)
        signerInfo.push_back(Context(0, attributes));
    signerInfo.push_back(sm2 ? Seq({Oid(kSm3WithSm2)}) : AlgorithmId(kRsaEncryption));
    signerInfo.push_back(Octets(signature));
    if (!spec.timeStampToken.empty())
        signerInfo.push_back(Context(1, Attribute(kTimeStampTokenAttribute, spec.timeStampToken)));

    std::vector<std::string> encapsulated = {Oid(ContentTypeOf(spec))};
    if (!spec.detached)
        encapsulated.push_back(Context(0, Octets(spec.content)));
    std::vector<std::string> signedData = {Int(1), Set({digestAlgorithm}), Seq(encapsulated)};
    std::string certificates;
    for (const std::string& other : spec.otherCertificates)
        certificates += other;
    if (spec.carryCertificate)
        certificates += signerCertDer;
    if (!certificates.empty())
        signedData.push_back(Context(0, certificates));
    signedData.push_back(Set({Seq(signerInfo)}));
    const std::string type = spec.gbTypes ? "1.2.156.10197.6.1.4.2.2" : "1.2.840.113549.1.7.2";
    return Seq({Oid(type), Context(0, Seq(signedData))});
}

std::string MakeTimeStampToken(const std::string& signature, const std::string& genTime,
                               const std::string& tsaCertDer, EVP_PKEY* tsaKey)
{
    const std::string imprint = Seq({AlgorithmId(kSm3), Octets(Digest(signature, EVP_sm3()))});
    const std::string tstInfo = Seq({Int(1), Oid("1.2.3.4"), imprint, Int(42), GeneralizedTime(genTime)});
    SignedDataSpec spec;
    spec.gbTypes = false;
    spec.content = tstInfo;
    spec.contentType = kTstInfo;
    spec.messageDigest = Digest(tstInfo, EVP_PKEY_is_a(tsaKey, "SM2") ? EVP_sm3() : EVP_sha256());
    return MakeSignedData(spec, tsaCertDer, tsaKey);
}

}  // namespace ofdSign
