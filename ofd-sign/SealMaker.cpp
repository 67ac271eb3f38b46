#include "SealMaker.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace ofdSign {

namespace {

// DER pieces built with the crypto library's own encoders, independent of the readers
// under test.
std::string Header(int tag, size_t length, bool constructed)
{
    const int size = ASN1_object_size(constructed ? 1 : 0, static_cast<int>(length), tag);
    std::string out(static_cast<size_t>(size) - length, '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data());
    ASN1_put_object(&p, constructed ? 1 : 0, static_cast<int>(length), tag, V_ASN1_UNIVERSAL);
    return out;
}

std::string Primitive(int tag, const std::string& content)
{
    return Header(tag, content.size(), false) + content;
}

std::string Seq(const std::vector<std::string>& elements)
{
    std::string content;
    for (const std::string& e : elements)
        content += e;
    return Header(V_ASN1_SEQUENCE, content.size(), true) + content;
}

std::string Int(long value)
{
    ASN1_INTEGER* integer = ASN1_INTEGER_new();
    ASN1_INTEGER_set(integer, value);
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_INTEGER(integer, &der);
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    ASN1_INTEGER_free(integer);
    return out;
}

std::string Oid(const std::string& dotted)
{
    ASN1_OBJECT* object = OBJ_txt2obj(dotted.c_str(), 1);
    if (!object)
        throw std::invalid_argument("bad OID " + dotted);
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_OBJECT(object, &der);
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    ASN1_OBJECT_free(object);
    return out;
}

std::string Ia5(const std::string& text) { return Primitive(V_ASN1_IA5STRING, text); }
std::string Utf8(const std::string& text) { return Primitive(V_ASN1_UTF8STRING, text); }
std::string Octets(const std::string& bytes) { return Primitive(V_ASN1_OCTET_STRING, bytes); }
std::string Bits(const std::string& bytes) { return Primitive(V_ASN1_BIT_STRING, std::string(1, '\0') + bytes); }
std::string UtcTime(const std::string& text) { return Primitive(V_ASN1_UTCTIME, text); }

// "YYMMDDhhmmssZ" as a GeneralizedTime in this century, or as it stands.
std::string GeneralizedFromUtc(const SealSpec& sealSpec, const std::string& utc)
{
    return Primitive(V_ASN1_GENERALIZEDTIME, sealSpec.gbTwoDigitYears ? utc : "20" + utc);
}

const char* const kSm2WithSm3 = "1.2.156.10197.1.501";

// GM: the certificates themselves; GB: each in an OCTET STRING.
std::string CertList(const SealSpec& sealSpec, bool wrapped)
{
    std::vector<std::string> certs;
    for (const std::string& cert : sealSpec.certList)
        certs.push_back(wrapped ? Octets(cert) : cert);
    return Seq(certs);
}

std::string Picture(const SealSpec& sealSpec)
{
    return Seq({Ia5(sealSpec.pictureType), Octets(sealSpec.picture), Int(sealSpec.width), Int(sealSpec.height)});
}

std::string Header(const SealSpec& sealSpec)
{
    return Seq({Ia5(sealSpec.headerId), Int(sealSpec.version), Ia5(sealSpec.vid)});
}

std::string Extensions(const SealSpec& sealSpec)
{
    std::vector<std::string> items;
    for (const auto& [oid, value] : sealSpec.extensions)
        items.push_back(Seq({Oid(oid), Octets(value)}));
    return Seq(items);
}

std::string GmSealInfo(const SealSpec& sealSpec)
{
    std::vector<std::string> parts = {
        Header(sealSpec), Ia5(sealSpec.esID),
        Seq({Int(sealSpec.type), Utf8(sealSpec.name), CertList(sealSpec, false), UtcTime(sealSpec.createDate), UtcTime(sealSpec.validStart),
             UtcTime(sealSpec.validEnd)}),
        Picture(sealSpec)};
    if (!sealSpec.extensions.empty())
        parts.push_back(Extensions(sealSpec));
    return Seq(parts);
}

std::string GbSealInfo(const SealSpec& sealSpec)
{
    std::vector<std::string> parts = {
        Header(sealSpec), Ia5(sealSpec.esID),
        Seq({Int(sealSpec.type), Utf8(sealSpec.name), Int(1), CertList(sealSpec, true),
             GeneralizedFromUtc(sealSpec, sealSpec.createDate), GeneralizedFromUtc(sealSpec, sealSpec.validStart),
             GeneralizedFromUtc(sealSpec, sealSpec.validEnd)}),
        Picture(sealSpec)};
    if (!sealSpec.extensions.empty())
        parts.push_back(Extensions(sealSpec));
    return Seq(parts);
}

std::string NowGeneralized()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc);
    return Primitive(V_ASN1_GENERALIZEDTIME, text);
}

}  // namespace

std::string MakeGmSeal(const SealSpec& sealSpec, const std::string& issuerCertDer, EVP_PKEY* issuerKey)
{
    const std::string info = GmSealInfo(sealSpec);
    const std::string toSign = Seq({info, Octets(issuerCertDer), Oid(kSm2WithSm3)});
    return Seq({info, Seq({Octets(issuerCertDer), Oid(kSm2WithSm3), Bits(Sm2Sign(issuerKey, toSign))})});
}

std::string MakeGbSeal(const SealSpec& sealSpec, const std::string& issuerCertDer, EVP_PKEY* issuerKey)
{
    const std::string info = GbSealInfo(sealSpec);
    const std::string toSign = Seq({info, Octets(issuerCertDer), Oid(kSm2WithSm3)});
    return Seq({info, Octets(issuerCertDer), Oid(kSm2WithSm3), Bits(Sm2Sign(issuerKey, toSign))});
}

std::string MakeGbSignedValue(const std::string& gbSealDer, const std::string& dataHash,
                              const std::string& signerCertDer, EVP_PKEY* signerKey, bool withTimeStamp)
{
    const std::string tbs = Seq({Int(4), gbSealDer, NowGeneralized(), Bits(dataHash), Ia5("all")});
    std::vector<std::string> parts = {tbs, Octets(signerCertDer), Oid(kSm2WithSm3), Bits(Sm2Sign(signerKey, tbs))};
    if (withTimeStamp)
        parts.push_back(Octets("time stamp"));
    return Seq(parts);
}

}  // namespace ofdSign
