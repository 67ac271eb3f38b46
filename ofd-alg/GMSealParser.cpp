/*
 * Reads GM and GB electronic seals and signed values from DER through DerSequence into the
 * structures of SealStructs.h, and writes the DER this system signs. Each reader checks element
 * counts and reads fields left to right joined by &&, so the first failing field ends the read,
 * and fields filled before it keep what they got. Callers that do not know the layout try GB
 * first, then GM. Writing runs in two steps: BuildTBSSign or BuildGbTBSSign gives the bytes to
 * sign, then i2d_SES_Signature or BuildGbSignature wraps the tbs bytes together with the signature
 * produced from them.
 */
#include "GMSealParser.h"

#include "AlgorithmMgr.h"
#include "Der.h"
#include "TransformEntityMgr.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

namespace ofdAlg {

namespace {

// Capacities of the fixed-size fields; longer values make the read fail.
constexpr size_t kGmHeaderId = 8;
constexpr size_t kGmVid = 128;
constexpr size_t kGmEsId = 132;
constexpr size_t kGmName = 132;
constexpr size_t kPictureType = 16;
constexpr size_t kGmAlgorithm = 132;
constexpr size_t kTimeInfo = 128;
constexpr size_t kLongField = 1024;
// A certificate list with more entries than this fails the whole property before any entry is
// read.
constexpr size_t kMaxCertList = 64;
constexpr size_t kGbText = 128;
// The TBS_Sign version of GB/T 38540 signed values.
constexpr int kGbVersion = 4;

// readFileData hands back a buffer that this function copies and then frees with delete[]; on
// failure `out` is not touched.
bool ReadFile(const std::string& path, Bytes& out)
{
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (!TransformEntityMgr().readFileData(path, buffer, length))
        return false;
    out.assign(buffer, buffer + length);
    delete[] buffer;
    return true;
}

// The six elements are type, name, certificate list and three times. The time types are checked
// first, so an element of another type fails the read, while a time of the right type that does
// not convert leaves its date at 0.
bool ReadGmProperty(const DerSequence& property, Struct_SES_SESEAL& seal)
{
    if (property.Count() != 6 || !property.IntegerAt(0, seal.propertyType) || !property.TextAt(1, seal.name, kGmName))
        return false;
    const auto certList = property.SequenceAt(2);
    if (!certList || static_cast<size_t>(certList->Count()) > kMaxCertList)
        return false;
    for (int i = 0; i < certList->Count(); ++i) {
        Bytes cert;
        if (!certList->StringAt(i, cert))
            return false;
        seal.certList.push_back(std::move(cert));
    }
    // A date that does not convert is kept as 0.
    long long* dates[] = {&seal.createDate, &seal.validStart, &seal.validEnd};
    for (int i = 0; i < 3; ++i) {
        if (property.TypeAt(3 + i) != V_ASN1_UTCTIME && property.TypeAt(3 + i) != V_ASN1_GENERALIZEDTIME)
            return false;
        if (!property.TimeAt(3 + i, *dates[i]))
            *dates[i] = 0;
    }
    return true;
}

// The four elements are type, data, width and height. With `oidAllowed` the data may instead be
// read by AlgorithmAt; its text then becomes the data bytes, so an OBJECT IDENTIFIER 1.2.3 leaves
// the five bytes "1.2.3" in `data`.
bool ReadPicture(const DerSequence& picture, std::string& type, Bytes& data, int& width, int& height, bool oidAllowed)
{
    if (picture.Count() != 4 || !picture.TextAt(0, type, kPictureType))
        return false;
    std::string oid;
    const bool dataRead = picture.StringAt(1, data) || (oidAllowed && picture.AlgorithmAt(1, oid, kGbText));
    if (!oid.empty())
        data.assign(oid.begin(), oid.end());
    return dataRead && picture.IntegerAt(2, width) && picture.IntegerAt(3, height);
}

// The outer SEQUENCE holds info and sign. Info has 4 or 5 elements: header {headerID, version,
// vid}, esID, property and picture. Sign holds cert, algorithm and signData.
bool ReadGmSeal(const DerSequence& outer, Struct_SES_SESEAL& seal)
{
    const auto info = outer.SequenceAt(0);
    const auto sign = outer.SequenceAt(1);
    if (outer.Count() != 2 || !info || !sign || !info->CountIs(4, 5))
        return false;
    const auto header = info->SequenceAt(0);
    const auto property = info->SequenceAt(2);
    const auto picture = info->SequenceAt(3);
    Bytes infoDer;
    Bytes certDer;
    Bytes algorithmDer;
    const bool read = header && header->Count() == 3 && header->TextAt(0, seal.headerID, kGmHeaderId)
        && header->IntegerAt(1, seal.version) && header->TextAt(2, seal.vid, kGmVid)
        && info->TextAt(1, seal.esID, kGmEsId) && property && ReadGmProperty(*property, seal) && picture
        && ReadPicture(*picture, seal.pictureType, seal.pictureData, seal.width, seal.height, false)
        && sign->Count() == 3 && sign->StringAt(0, seal.cert)
        && sign->AlgorithmAt(1, seal.signatureAlgorithm, kGmAlgorithm) && sign->StringAt(2, seal.signData)
        && outer.ElementAt(0, infoDer) && sign->ElementAt(0, certDer) && sign->ElementAt(1, algorithmDer);
    // Built only after every field has read. It is a SEQUENCE of the whole encodings of info, cert
    // and algorithm.
    if (read)
        seal.makerSigned = der::Sequence({infoDer, certDer, algorithmDer});
    return read;
}

// toSignDer keeps the raw encoding of the seven-element tbs. It is taken before the fields are
// read, so it stays set even when a later field fails.
bool ReadGmSignature(const DerSequence& outer, Struct_SES_SIGNATURE& signature)
{
    const auto tbs = outer.SequenceAt(0);
    if (outer.Count() != 2 || !tbs || tbs->Count() != 7 || !outer.RawAt(0, signature.toSignDer))
        return false;
    const auto seal = tbs->SequenceAt(1);
    Bytes timeInfo;
    return tbs->IntegerAt(0, signature.version) && seal && ReadGmSeal(*seal, signature.eseal)
        && tbs->TextAt(2, signature.timeInfo, kTimeInfo) && tbs->StringAt(3, signature.dataHash, kLongField)
        && tbs->TextAt(4, signature.propertyInfo, kLongField) && tbs->StringAt(5, signature.cert)
        && tbs->AlgorithmAt(6, signature.signatureAlgorithm, kGmAlgorithm) && outer.StringAt(1, signature.signature);
}

// A string that is present but has no octets counts as a failed read.
bool NonEmptyStringAt(const DerSequence& sequence, int index, Bytes& out)
{
    return sequence.StringAt(index, out) && !out.empty();
}

// A certificate digest entry: SEQUENCE { type PrintableString, value OCTET STRING }.
bool ReadCertDigest(const DerSequence& list, int index, Bytes& digest)
{
    const auto entry = list.SequenceAt(index);
    return entry && entry->Count() == 2 && entry->TypeAt(0) == V_ASN1_PRINTABLESTRING
        && entry->TypeAt(1) == V_ASN1_OCTET_STRING && entry->ContentAt(1, digest);
}

// The holders the seal names. An entry that is neither a certificate (in an OCTET STRING or
// as it stands) nor a digest entry is kept as it stands, for the binding check to judge.
void ReadGbCertList(const DerSequence& property, GB_SES_ESPROPERTYINFO& p)
{
    // ChildrenAt takes any constructed tag, so the list may be a SEQUENCE or a SET. When index 3
    // is not constructed the loop does not run, and the property still counts as read.
    const auto list = property.ChildrenAt(3);
    for (int i = 0; list && i < list->Count(); ++i) {
        Bytes entry;
        // The digest form is tried first. An entry that neither StringAt nor ElementAt can read is
        // skipped.
        if (ReadCertDigest(*list, i, entry))
            p.certDigests.push_back(std::move(entry));
        else if (list->StringAt(i, entry) || list->ElementAt(i, entry))
            p.certList.push_back(std::move(entry));
    }
}

// The property's seven elements are type, name, certListType, the certificate list at index 3 and
// three times. Vid is read with no capacity limit, and picture data must not be empty.
bool ReadGbSealInfo(const DerSequence& info, GB_SES_SEALINFO& sealInfo)
{
    if (!info.CountIs(4, 5))
        return false;
    const auto header = info.SequenceAt(0);
    const auto property = info.SequenceAt(2);
    const auto picture = info.SequenceAt(3);
    // A fifth element (extDatas) is not read, whatever it holds: producers write several entries.
    GB_SES_ESPROPERTYINFO& p = sealInfo.property;
    GB_SES_ESPICTUREINFO& pic = sealInfo.picture;
    const bool read = header && header->Count() == 3 && header->TextAt(0, sealInfo.header.ID, kGbText)
        && header->IntegerAt(1, sealInfo.header.version) && header->TextAt(2, sealInfo.header.Vid)
        && info.TextAt(1, sealInfo.esID, kGbText) && property && property->Count() == 7 && property->IntegerAt(0, p.type)
        && property->TextAt(1, p.name, kGbText) && property->IntegerAt(2, p.certListType)
        && property->TimeAt(4, p.createDate) && property->TimeAt(5, p.validStart) && property->TimeAt(6, p.validEnd)
        && picture && ReadPicture(*picture, pic.type, pic.data, pic.width, pic.height, true) && !pic.data.empty();
    // Runs only after every other field has read, so a failed read adds nothing to the lists.
    if (read)
        ReadGbCertList(*property, p);
    return read;
}

// Four elements: sealInfo, cert, signAlgID and signedValue. makerSigned is the whole encoding of
// sealInfo.
bool ReadGbSeal(const DerSequence& outer, GB_SESEAL& seal)
{
    const auto info = outer.SequenceAt(0);
    return outer.Count() == 4 && info && ReadGbSealInfo(*info, seal.sealInfo) && NonEmptyStringAt(outer, 1, seal.cert)
        && outer.AlgorithmAt(2, seal.signAlgID, kGbText) && NonEmptyStringAt(outer, 3, seal.signedValue)
        && outer.ElementAt(0, seal.makerSigned);
}

// Four or five elements: tbs, cert, algorithm, signature and an optional timeStamp kept as its
// whole encoding. Of the tbs's 5 or 6 elements, the sixth is not read.
bool ReadGbSignature(const DerSequence& outer, GB_SES_SIGNATURE& signature)
{
    const auto tbs = outer.SequenceAt(0);
    if (!outer.CountIs(4, 5) || !tbs || !tbs->CountIs(5, 6) || !outer.RawAt(0, signature.toSignDer))
        return false;
    GB_TBS_SIGN& t = signature.toSign;
    const auto seal = tbs->SequenceAt(1);
    return tbs->IntegerAt(0, t.version) && seal && ReadGbSeal(*seal, t.eseal) && tbs->TimeAt(2, t.timeInfo)
        && tbs->StringAt(3, t.dataHash, kLongField) && tbs->StringAt(4, t.propertyInfo, kLongField)
        && NonEmptyStringAt(outer, 1, signature.cert) && outer.AlgorithmAt(2, signature.signatureAlgorithm, kGbText)
        && NonEmptyStringAt(outer, 3, signature.signature) && (outer.Count() < 5 || outer.ElementAt(4, signature.timeStamp));
}

// A PNG picture may come with a prefix of the writer's own; it starts at the PNG signature.
Bytes PngFromSignature(const Bytes& data)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto at = std::search(data.begin(), data.end(), std::begin(signature), std::end(signature));
    return at == data.end() ? Bytes() : Bytes(at, data.end());
}

// A GM picture typed "png" in any case is cut at its signature. The image is the Base64 of the
// picture bytes that are kept.
void StampFromGmSeal(const Struct_SES_SESEAL& seal, OFDStamp& stamp)
{
    stamp.width = static_cast<float>(seal.width);
    stamp.height = static_cast<float>(seal.height);
    stamp.imageType = seal.pictureType;
    stamp.pictureData = strcasecmp(seal.pictureType.c_str(), "png") == 0 ? PngFromSignature(seal.pictureData)
                                                                          : seal.pictureData;
    stamp.image = AlgorithmMgr().base64Encode(stamp.pictureData.data(), static_cast<int>(stamp.pictureData.size()));
}

// A GB picture is taken unchanged.
void StampFromGbPicture(const GB_SES_ESPICTUREINFO& picture, OFDStamp& stamp)
{
    stamp.width = static_cast<float>(picture.width);
    stamp.height = static_cast<float>(picture.height);
    stamp.imageType = picture.type;
    stamp.pictureData = picture.data;
    stamp.image = AlgorithmMgr().base64Encode(stamp.pictureData.data(), static_cast<int>(stamp.pictureData.size()));
}

// Copies the encoding when the output is given and large enough; the capacity receives
// the encoded length either way.
int CopyOut(const Bytes& encoded, unsigned char* out, unsigned int& capacity)
{
    const bool fits = capacity >= encoded.size();
    if (out && fits)
        std::memcpy(out, encoded.data(), encoded.size());
    capacity = static_cast<unsigned int>(encoded.size());
    return !out || fits ? 0 : -1;
}

}  // namespace

// Each of these four readers gives -1 for a null destination. Parse reads only the leading
// SEQUENCE, so bytes after it are ignored.
int GMSealParser::Func_AnalySESeal_GMT0031(const unsigned char* data, size_t length, Struct_SES_SESEAL* seal) const
{
    const auto outer = DerSequence::Parse(data, length);
    return seal && outer && ReadGmSeal(*outer, *seal) ? 0 : -1;
}

int GMSealParser::Func_AnalySESeal_GB(const unsigned char* data, size_t length, GB_SESEAL* seal) const
{
    const auto outer = DerSequence::Parse(data, length);
    return seal && outer && ReadGbSeal(*outer, *seal) ? 0 : -1;
}

int GMSealParser::Func_AnalySESignature(const unsigned char* data, size_t length, Struct_SES_SIGNATURE* signature) const
{
    const auto outer = DerSequence::Parse(data, length);
    return signature && outer && ReadGmSignature(*outer, *signature) ? 0 : -1;
}

int GMSealParser::Func_AnalySESignature(const unsigned char* data, size_t length, GB_SES_SIGNATURE* signature) const
{
    const auto outer = DerSequence::Parse(data, length);
    return signature && outer && ReadGbSignature(*outer, *signature) ? 0 : -1;
}

int GMSealParser::AnalySESignature(const std::string& path, Struct_SES_SIGNATURE* signature) const
{
    Bytes file;
    return ReadFile(path, file) ? Func_AnalySESignature(file.data(), file.size(), signature) : -1;
}

int GMSealParser::AnalySESignature(const std::string& path, GB_SES_SIGNATURE* signature) const
{
    Bytes file;
    return ReadFile(path, file) ? Func_AnalySESignature(file.data(), file.size(), signature) : -1;
}

// GB is tried first, so a file that reads in both layouts is taken as GB.
int GMSealParser::AnalySESignature(const std::string& path, OFDStamp& stamp) const
{
    Bytes file;
    if (!ReadFile(path, file))
        return -1;
    GB_SES_SIGNATURE gb;
    if (Func_AnalySESignature(file.data(), file.size(), &gb) == 0) {
        StampFromGbPicture(gb.toSign.eseal.sealInfo.picture, stamp);
        return 0;
    }
    Struct_SES_SIGNATURE gm;
    if (Func_AnalySESignature(file.data(), file.size(), &gm) == 0) {
        StampFromGmSeal(gm.eseal, stamp);
        return 0;
    }
    return -1;
}

int GMSealParser::AnalySESeal(const unsigned char* data, size_t length, OFDStamp& stamp) const
{
    GB_SESEAL gb;
    if (Func_AnalySESeal_GB(data, length, &gb) == 0) {
        StampFromGbPicture(gb.sealInfo.picture, stamp);
        return 0;
    }
    Struct_SES_SESEAL gm;
    if (Func_AnalySESeal_GMT0031(data, length, &gm) == 0) {
        StampFromGmSeal(gm, stamp);
        return 0;
    }
    return -1;
}

// Same order as AnalySESeal: GB first, then GM.
SealLayout GMSealParser::LayoutOfSeal(const Bytes& seal) const
{
    GB_SESEAL gb;
    if (Func_AnalySESeal_GB(seal.data(), seal.size(), &gb) == 0)
        return SealLayout::GB;
    Struct_SES_SESEAL gm;
    return Func_AnalySESeal_GMT0031(seal.data(), seal.size(), &gm) == 0 ? SealLayout::GM : SealLayout::Unknown;
}

// Null inputs become empty byte strings, not dereferenced pointers. The result is 0 only when
// encoding succeeds and `out` was given.
int GMSealParser::ElectronicSignature(const unsigned char* seal, size_t sealLength, const std::string& algorithm,
                                      const unsigned char* digest, size_t digestLength, const unsigned char* cert,
                                      size_t certLength, const unsigned char* signature, size_t signatureLength,
                                      unsigned char* out, unsigned int& capacity) const
{
    try {
        Bytes tbs;
        const Bytes sealBytes(seal, seal + (seal ? sealLength : 0));
        if (BuildTBSSign(sealBytes, algorithm, Bytes(digest, digest + (digest ? digestLength : 0)),
                         Bytes(cert, cert + (cert ? certLength : 0)), tbs) != 0)
            return -4;
        const int encoded = i2d_SES_Signature(tbs.data(), tbs.size(), signature, signature ? signatureLength : 0, out,
                                              capacity);
        return encoded == 0 && out ? 0 : -4;
    } catch (const std::bad_alloc&) {
        return -3;
    }
}

// The seal is parsed only to confirm it is a GM seal; its raw bytes are what gets embedded.
// i2d_TBS_Sign runs twice: first with a null output to learn the length, then into a buffer of
// that size.
int GMSealParser::BuildTBSSign(const Bytes& seal, const std::string& algorithm, const Bytes& digest, const Bytes& cert,
                               Bytes& tbs) const
{
    Struct_SES_SESEAL parsed;
    if (Func_AnalySESeal_GMT0031(seal.data(), seal.size(), &parsed) != 0)
        return -4;
    Struct_TBS_SIGN fields;
    char time[16];
    unsigned int timeLength = sizeof time;
    // The buffer holds 16 bytes, enough for the 14 digits, and timeLength becomes the count
    // actually written.
    Func_GetCurrentUTCTime(time, timeLength);
    fields.timeInfo.assign(time, timeLength);
    fields.dataHash = digest;
    fields.propertyInfo = "all";
    fields.cert = cert;
    fields.signatureAlgorithm = algorithm;
    unsigned int length = 0;
    if (i2d_TBS_Sign(&fields, seal.data(), seal.size(), nullptr, length) != 0)
        return -4;
    tbs.assign(length, 0);
    return i2d_TBS_Sign(&fields, seal.data(), seal.size(), tbs.data(), length) == 0 ? 0 : -4;
}

// The seal is inserted as given and so must be one complete DER element. The time becomes
// "YYYYMMDDhhmmss" followed by "Z", and the digest goes in a BIT STRING with no unused bits.
int GMSealParser::BuildGbTBSSign(const Bytes& seal, const Bytes& digest, const std::string& propertyInfo,
                                 Bytes& tbs) const
{
    GB_SESEAL parsed;
    if (Func_AnalySESeal_GB(seal.data(), seal.size(), &parsed) != 0)
        return -4;
    char time[16];
    unsigned int timeLength = sizeof time;
    Func_GetCurrentUTCTime(time, timeLength);
    tbs = der::Sequence({
        der::Integer(kGbVersion),
        seal,
        der::GeneralizedTime(std::string(time, timeLength) + "Z"),
        der::BitString(digest),
        der::Ia5String(propertyInfo),
    });
    return 0;
}

int GMSealParser::BuildGbSignature(const Bytes& tbs, const Bytes& cert, const std::string& algorithm,
                                   const Bytes& signature, Bytes& out) const
{
    // An empty OID encoding is how der::ObjectIdentifier reports a text that is not a dotted OID.
    const Bytes oid = der::ObjectIdentifier(algorithm);
    if (tbs.empty() || oid.empty())
        return -4;
    out = der::Sequence({tbs, der::OctetString(cert), oid, der::BitString(signature)});
    return 0;
}

// gmtime_r fills a caller-owned tm. The result is not NUL-terminated and is cut to `length`: with
// 16 bytes available, all 14 characters are copied and `length` becomes 14.
int GMSealParser::Func_GetCurrentUTCTime(char* buffer, unsigned int& length) const
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%4d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    const unsigned int written = std::min<unsigned int>(static_cast<unsigned int>(std::strlen(text)), length);
    std::memcpy(buffer, text, written);
    length = written;
    return 0;
}

// The null check on `tbs` comes before the OID is built, through the ternary. The order is
// version, raw seal, time text as a BIT STRING, hash, propertyInfo, cert, then algorithm OID.
int GMSealParser::i2d_TBS_Sign(const Struct_TBS_SIGN* tbs, const unsigned char* seal, size_t sealLength,
                               unsigned char* out, unsigned int& capacity) const
{
    const Bytes oid = der::ObjectIdentifier(tbs ? tbs->signatureAlgorithm : std::string());
    if (!tbs || !seal || oid.empty())
        return -1;
    const Bytes encoded = der::Sequence({
        der::Integer(tbs->version),
        Bytes(seal, seal + sealLength),
        der::BitString(Bytes(tbs->timeInfo.begin(), tbs->timeInfo.end())),
        der::BitString(tbs->dataHash),
        der::Ia5String(tbs->propertyInfo),
        der::OctetString(tbs->cert),
        oid,
    });
    return CopyOut(encoded, out, capacity);
}

int GMSealParser::i2d_SES_Signature(const unsigned char* tbs, size_t tbsLength, const unsigned char* signature,
                                    size_t signatureLength, unsigned char* out, unsigned int& capacity) const
{
    if (!tbs)
        return -1;
    const Bytes encoded = der::Sequence({Bytes(tbs, tbs + tbsLength),
                                         der::BitString(Bytes(signature, signature + signatureLength))});
    return CopyOut(encoded, out, capacity);
}

// Resets the value by assigning a default-constructed one, dropping everything it held. The result
// is always 0.
int GMSealParser::freeSESeal(Struct_SES_SESEAL* seal) const
{
    if (seal)
        *seal = Struct_SES_SESEAL();
    return 0;
}

int GMSealParser::freeTBSign(Struct_SES_SIGNATURE* signature) const
{
    if (signature)
        *signature = Struct_SES_SIGNATURE();
    return 0;
}

}  // namespace ofdAlg
