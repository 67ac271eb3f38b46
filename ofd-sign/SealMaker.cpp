/*
 * Assembles test seals and signed values as DER with the makerDer helpers. GmSealInfo and
 * GbSealInfo both read a SealSpec. They differ in how certificates are listed, in GB's extra
 * certListType integer, and in UTCTime versus GeneralizedTime dates. MakeGmSeal signs SEQUENCE {
 * info, cert, algorithm } and nests the signature inside a sign-info sequence. MakeGbSeal signs
 * the info alone and lays cert, algorithm and signature out flat. MakeGbSignedValue wraps an
 * already made GB seal in a TBS_Sign, signs it, and can append a time-stamp element built from the
 * signature.
 */
#include "SealMaker.h"

#include "MakerDer.h"

#include <openssl/asn1.h>

namespace ofdSign {

using namespace makerDer;

namespace {

// "YYMMDDhhmmssZ" as a GeneralizedTime in this century, or as it stands.
std::string GeneralizedFromUtc(const SealSpec& sealSpec, const std::string& utc)
{
    // For example, "240101000000Z" becomes "20240101000000Z", unless gbTwoDigitYears keeps the
    // text as it stands.
    return GeneralizedTime(sealSpec.gbTwoDigitYears ? utc : "20" + utc);
}

const char* const kSm2WithSm3 = "1.2.156.10197.1.501";

// GM: the certificates themselves; GB: each in an OCTET STRING, or their digests.
std::string CertList(const SealSpec& sealSpec, bool wrapped)
{
    std::vector<std::string> entries;
    // Only GB lists wrap each certificate. Digest entries follow all the certificates, so one list
    // can hold both kinds.
    for (const std::string& cert : sealSpec.certList)
        entries.push_back(wrapped ? Octets(cert) : cert);
    for (const std::string& digest : sealSpec.certDigests)
        entries.push_back(Seq({Primitive(V_ASN1_PRINTABLESTRING, "SM3"), Octets(digest)}));
    return Seq(entries);
}

std::string Picture(const SealSpec& sealSpec)
{
    // Order: type, picture bytes, width, height.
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
    // Extensions are written only when present, so an empty list leaves the optional field out
    // entirely.
    if (!sealSpec.extensions.empty())
        parts.push_back(Extensions(sealSpec));
    return Seq(parts);
}

std::string GbSealInfo(const SealSpec& sealSpec)
{
    std::vector<std::string> parts = {
        Header(sealSpec), Ia5(sealSpec.esID),
        Seq({Int(sealSpec.type), Utf8(sealSpec.name), Int(sealSpec.certDigests.empty() ? 1 : 2), CertList(sealSpec, true),
             GeneralizedFromUtc(sealSpec, sealSpec.createDate), GeneralizedFromUtc(sealSpec, sealSpec.validStart),
             GeneralizedFromUtc(sealSpec, sealSpec.validEnd)}),
        Picture(sealSpec)};
    if (!sealSpec.extensions.empty())
        parts.push_back(Extensions(sealSpec));
    return Seq(parts);
}

}  // namespace

std::string MakeGmSeal(const SealSpec& sealSpec, const std::string& issuerCertDer, EVP_PKEY* issuerKey)
{
    const std::string info = GmSealInfo(sealSpec);
    // The same bytes that precede the BIT STRING in the sign info, so a verifier can rebuild what
    // was signed.
    const std::string toSign = Seq({info, Octets(issuerCertDer), Oid(kSm2WithSm3)});
    return Seq({info, Seq({Octets(issuerCertDer), Oid(kSm2WithSm3), Bits(Sm2Sign(issuerKey, toSign))})});
}

std::string MakeGbSeal(const SealSpec& sealSpec, const std::string& issuerCertDer, EVP_PKEY* issuerKey)
{
    const std::string info = GbSealInfo(sealSpec);
    // GB signs only the seal info, not the certificate or algorithm.
    return Seq({info, Octets(issuerCertDer), Oid(kSm2WithSm3), Bits(Sm2Sign(issuerKey, info))});
}

std::string MakeGbSignedValue(const std::string& gbSealDer, const std::string& dataHash,
                              const std::string& signerCertDer, EVP_PKEY* signerKey, const SignedValueOptions& options)
{
    // An empty signingTime stamps the current time.
    const std::string time = options.signingTime.empty() ? NowGeneralized() : GeneralizedTime(options.signingTime);
    const std::string tbs = Seq({Int(4), gbSealDer, time, Bits(dataHash), Ia5("all")});
    const std::string signature = Sm2Sign(signerKey, tbs);
    std::vector<std::string> parts = {tbs, Octets(signerCertDer), Oid(kSm2WithSm3), Bits(signature)};
    // The callback receives the raw signature bytes, not their BIT STRING wrapping.
    if (options.timeStamp)
        parts.push_back(TimeStampElement(options.timeStamp(signature)));
    return Seq(parts);
}

std::string TimeStampElement(const std::string& token)
{
    // The leading zero octet is the BIT STRING's unused-bits count, placed ahead of the token
    // bytes.
    return Context(0, std::string(1, '\0') + token, false);
}

}  // namespace ofdSign
