/*
 * Builds CMS ContentInfo / SignedData structures with one signer, and RFC 3161 style time-stamp
 * tokens, as DER with the makerDer helpers. MakeSignedData picks SM3 or SHA-256 by key type and
 * builds the signed attributes. Through Sm2Sign it signs either their SET encoding or the raw
 * content. It then assembles the SignerInfo, the encapsulated content, any certificates and the
 * outer type. MakeTimeStampToken builds a TSTInfo over the SM3 digest of a signature and reuses
 * MakeSignedData with PKCS#7 types and the TSTInfo content type.
 */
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

// Hashes with `md` and returns as many bytes as it produces, e.g. 32 for SM3 or SHA-256.
std::string Digest(const std::string& data, const EVP_MD* md)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string AlgorithmId(const std::string& oid)
{
    // An AlgorithmIdentifier with NULL parameters.
    return Seq({Oid(oid), Primitive(V_ASN1_NULL, "")});
}

std::string Attribute(const std::string& oid, const std::string& value)
{
    // One attribute with a single value in its SET.
    return Seq({Oid(oid), Set({value})});
}

// SEQUENCE { issuer Name, serialNumber } of the certificate.
std::string IssuerAndSerial(const std::string& certDer)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certDer.data());
    // d2i_X509 advances `p`; the unique_ptr frees the certificate on every return.
    const std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(certDer.size())),
                                                           X509_free);
    // Unparsable DER gives an empty string, so the SignerInfo is then written without a signer
    // identifier element.
    if (!cert)
        return {};
    unsigned char* name = nullptr;
    unsigned char* serial = nullptr;
    // With a null output pointer, i2d allocates the buffer; both are freed below whether or not
    // the Seq was built.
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

std::string ContentTypeOf(const SignedDataSpec& recipe)
{
    // An explicit contentType wins. Otherwise gbTypes selects GB data (1.2.156.10197.6.1.4.2.1) or
    // PKCS#7 data (1.2.840.113549.1.7.1).
    if (!recipe.contentType.empty())
        return recipe.contentType;
    return recipe.gbTypes ? "1.2.156.10197.6.1.4.2.1" : "1.2.840.113549.1.7.1";
}

// The attributes one after the other: the content of their SET and of their [0].
std::string SignedAttributes(const SignedDataSpec& recipe)
{
    // The contentType attribute uses the same OID as eContentType, so the two agree.
    std::string attributes = Attribute(kContentTypeAttribute, Oid(ContentTypeOf(recipe)))
        + Attribute(kMessageDigestAttribute, Octets(recipe.messageDigest));
    // The signingTime attribute is optional and added last when given.
    if (!recipe.signingTime.empty())
        attributes += Attribute(kSigningTimeAttribute, UtcTime(recipe.signingTime));
    return attributes;
}

}  // namespace

std::string MakeSignedData(const SignedDataSpec& recipe, const std::string& signerCertDer, EVP_PKEY* signerKey)
{
    // SM2 keys use SM3 and the SM2 signature OID; any other key uses SHA-256 and rsaEncryption.
    const bool sm2 = EVP_PKEY_is_a(signerKey, "SM2");
    const std::string digestAlgorithm = AlgorithmId(sm2 ? kSm3 : kSha256);
    const std::string attributes = SignedAttributes(recipe);
    // The signature covers the attributes as a SET; the SignerInfo carries them as [0].
    const std::string signature = Sm2Sign(signerKey, recipe.signedAttributes ? Set({attributes}) : recipe.content);
    // Version 1 with an issuerAndSerialNumber signer identifier.
    std::vector<std::string> signerInfo = {Int(1), IssuerAndSerial(signerCertDer), digestAlgorithm};
    if (recipe.signedAttributes)
        signerInfo.push_back(Context(0, attributes));
    // The SM2 algorithm is written without parameters, while RSA carries NULL.
    signerInfo.push_back(sm2 ? Seq({Oid(kSm3WithSm2)}) : AlgorithmId(kRsaEncryption));
    signerInfo.push_back(Octets(signature));
    if (!recipe.timeStampToken.empty())
        signerInfo.push_back(Context(1, Attribute(kTimeStampTokenAttribute, recipe.timeStampToken)));

    std::vector<std::string> encapsulated = {Oid(ContentTypeOf(recipe))};
    // Detached content leaves out the eContent [0], keeping only the type.
    if (!recipe.detached)
        encapsulated.push_back(Context(0, Octets(recipe.content)));
    std::vector<std::string> signedData = {Int(1), Set({digestAlgorithm}), Seq(encapsulated)};
    std::string certificates;
    for (const std::string& other : recipe.otherCertificates)
        certificates += other;
    // Other certificates come first and the signer's last; [0] is written only when at least one
    // is present.
    if (recipe.carryCertificate)
        certificates += signerCertDer;
    if (!certificates.empty())
        signedData.push_back(Context(0, certificates));
    signedData.push_back(Set({Seq(signerInfo)}));
    const std::string type = recipe.gbTypes ? "1.2.156.10197.6.1.4.2.2" : "1.2.840.113549.1.7.2";
    // The outer OID matches gbTypes: GB SignedData or PKCS#7 signedData.
    return Seq({Oid(type), Context(0, Seq(signedData))});
}

std::string MakeTimeStampToken(const std::string& signature, const std::string& genTime,
                               const std::string& tsaCertDer, EVP_PKEY* tsaKey)
{
    // The imprint is always SM3 over the signature, whatever the TSA key.
    const std::string imprint = Seq({AlgorithmId(kSm3), Octets(Digest(signature, EVP_sm3()))});
    // Version 1, then fixed policy and serial number values, and genTime as a GeneralizedTime.
    const std::string tstInfo = Seq({Int(1), Oid("1.2.3.4"), imprint, Int(42), GeneralizedTime(genTime)});
    SignedDataSpec recipe;
    recipe.gbTypes = false;
    recipe.content = tstInfo;
    recipe.contentType = kTstInfo;
    // The digest must match the one MakeSignedData picks for this key type, or the messageDigest
    // attribute will not verify.
    recipe.messageDigest = Digest(tstInfo, EVP_PKEY_is_a(tsaKey, "SM2") ? EVP_sm3() : EVP_sha256());
    return MakeSignedData(recipe, tsaCertDer, tsaKey);
}

}  // namespace ofdSign
