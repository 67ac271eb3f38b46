/*
 * Turns a decoded Certificate into display text. Subject and issuer become "short=value " pairs,
 * CommonName picks the CN, HexString writes bytes as spaced hex, and AlgorithmName maps a dotted
 * OID to a readable name. Subject values are read as UTF-8 only when every one of them is valid
 * UTF-8; otherwise all of them are read as big-endian UTF-16. Issuer values are copied as they
 * stand.
 */
#include "CertificateText.h"

#include <QString>

#include <algorithm>

namespace ofdAlg {

namespace {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
// beyond U+10FFFF.
bool IsValidUtf8(const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte decides the continuation count: 0xxxxxxx gives 0, 110xxxxx gives 1,
        // 1110xxxx gives 2 and 11110xxx gives 3. A continuation byte or a byte from 0xF8 up gives
        // -1. The size test then rejects a sequence cut off by the end, such as 0xE4 with only one
        // byte after it.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || bytes.size() - i <= static_cast<size_t>(extra))
            return false;
        // The mask 0x3F >> extra keeps the lead byte's payload bits: 0x1F for two-byte forms, 0x0F
        // for three-byte forms and 0x07 for four-byte forms.
        unsigned int code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        static const unsigned int kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 80 decodes to 0, which is below 0x80 and so overlong. F4 90 80 80 gives
        // 0x110000, which is too large, and ED A0 80 gives the surrogate 0xD800.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Big-endian UTF-16 up to the first zero code unit, as UTF-8.
std::string Utf16Reading(const std::string& bytes)
{
    QString text;
    // An odd final byte is ignored. Surrogate pairs arrive as two units in a row and are joined
    // when the QString is converted to UTF-8.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8)
                                                    | static_cast<unsigned char>(bytes[i + 1]));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text.toUtf8().toStdString();
}

bool SubjectIsUtf8(const Certificate& certificate)
{
    const auto& subject = certificate.tbsCertificate.subject;
    // An empty subject counts as UTF-8, since all_of holds over no elements.
    return std::all_of(subject.begin(), subject.end(),
                       [](const AttributeTypeAndValue& a) { return IsValidUtf8(a.value.data); });
}

std::string Reading(const AttributeTypeAndValue& attribute, bool utf8)
{
    return utf8 ? attribute.value.data : Utf16Reading(attribute.value.data);
}

}  // namespace

std::string SubjectText(const Certificate& certificate)
{
    const bool utf8 = SubjectIsUtf8(certificate);
    std::string text;
    for (const AttributeTypeAndValue& attribute : certificate.tbsCertificate.subject)
        text += attribute.type.shortName + "=" + Reading(attribute, utf8) + " ";
    return text;
}

std::string IssuerText(const Certificate& certificate)
{
    std::string text;
    // Issuer values are neither validated nor converted from UTF-16.
    for (const AttributeTypeAndValue& attribute : certificate.tbsCertificate.issuer)
        text += attribute.type.shortName + "=" + attribute.value.data + " ";
    return text;
}

std::string CommonName(const Certificate& certificate)
{
    const bool utf8 = SubjectIsUtf8(certificate);
    std::string cn;
    for (const AttributeTypeAndValue& attribute : certificate.tbsCertificate.subject) {
        // When several CN attributes exist, the last one wins; with none, the result is "".
        if (attribute.type.shortName == "CN")
            cn = Reading(attribute, utf8);
    }
    return cn;
}

std::string HexString(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        // For example, the byte 0x0A is written as "0A ".
        text += digits[c >> 4];
        text += digits[c & 15];
        text += ' ';
    }
    return text;
}

}  // namespace ofdAlg

namespace ofdAlg {

std::string AlgorithmName(const std::string& oid)
{
    static const std::pair<const char*, const char*> names[] = {
        {"1.2.840.113549.1.1.1", "rsaEncryption"},    {"1.2.840.10040.4.1", "dsa"},
        {"1.2.840.113549.2.2", "md2"},                {"1.2.156.10197.1.503", "sha256withSM2"},
        {"1.2.156.10197.1.504", "sm3withRSAEncryption"}, {"1.2.840.10045.2.1", "ECC"},
        {"1.2.156.10197.1.502", "sha1withSM2"},       {"1.2.840.113549.2.5", "md5"},
        {"1.3.14.3.2.26", "sha-1"},                   {"1.2.156.10197.1.501", "SM3WithSM2"},
        {"2.16.840.1.101.3.4.2.4", "sha-224"},        {"2.16.840.1.101.3.4.2.1", "sha-256"},
        {"2.16.840.1.101.3.4.2.2", "sha-384"},        {"2.16.840.1.101.3.4.2.3", " sha-512"},
        {"1.2.840.113549.1.1.2", "md2WithRSAEncryption"}, {"1.2.840.113549.1.1.4", "md5WithRSAEncryption"},
        {"1.2.840.113549.1.1.5", "sha1WithRSAEncryption"}, {"1.2.840.113549.1.1.11", "sha256WithRSAEncryption"},
        {"1.2.840.113549.1.1.12", "sha384WithRSAEncryption"}, {"1.2.840.113549.1.1.13", "sha512WithRSAEncryption"},
        {"1.2.840.10040.4.3", "sha1WithDSA"},         {"1.2.156.10197.1.401", "SM3"},
        // SM3 without and with a key, as some producers name the digest of their references.
        {"1.2.156.10197.1.401.1", "SM3"},             {"1.2.156.10197.1.401.2", "SM3"},
    };
    // The OID is trimmed before matching, so surrounding blanks still match an entry. An unknown
    // OID is returned as its trimmed dotted text.
    const QString trimmed = QString::fromStdString(oid).trimmed();
    for (const auto& [dotted, name] : names) {
        if (trimmed == QLatin1String(dotted))
            return name;
    }
    return trimmed.toStdString();
}

}  // namespace ofdAlg
