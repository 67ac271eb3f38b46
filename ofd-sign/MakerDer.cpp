/*
 * Builds DER encodings as byte strings. Header asks OpenSSL for the size of a tag and length and
 * writes them, and each builder puts that header in front of content the caller has already
 * encoded. Nested values are therefore built from the inside out, by passing encoded children to
 * Seq, Set or Context. Integers and OIDs go through OpenSSL's own DER encoders instead.
 */
#include "MakerDer.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>

#include <ctime>
#include <stdexcept>

namespace ofdSign::makerDer {

namespace {

// Only the header bytes are returned. ASN1_object_size gives header plus content, so subtracting
// `length` leaves the header size. For example, a 200-byte SEQUENCE body gives an object size of
// 203, and a 3-byte header: the tag, then the long-form length 0x81 0xC8, since 200 exceeds 127.
std::string Header(int tag, size_t length, bool constructed, int tagClass)
{
    const int size = ASN1_object_size(constructed ? 1 : 0, static_cast<int>(length), tag);
    std::string out(static_cast<size_t>(size) - length, '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data());
    ASN1_put_object(&p, constructed ? 1 : 0, static_cast<int>(length), tag, tagClass);
    return out;
}

// An empty list gives empty content, so Seq({}) is just the two-byte header of a zero-length
// SEQUENCE.
std::string Joined(const std::vector<std::string>& elements)
{
    std::string content;
    for (const std::string& e : elements)
        content += e;
    return content;
}

}  // namespace

std::string Primitive(int tag, const std::string& content)
{
    return Header(tag, content.size(), false, V_ASN1_UNIVERSAL) + content;
}

std::string Seq(const std::vector<std::string>& elements)
{
    const std::string content = Joined(elements);
    return Header(V_ASN1_SEQUENCE, content.size(), true, V_ASN1_UNIVERSAL) + content;
}

std::string Set(const std::vector<std::string>& elements)
{
    const std::string content = Joined(elements);
    return Header(V_ASN1_SET, content.size(), true, V_ASN1_UNIVERSAL) + content;
}

// Because `number` is written as a context-class tag, Context(0, x) starts with 0xA0 when
// constructed and 0x80 when primitive.
std::string Context(int number, const std::string& content, bool constructed)
{
    return Header(number, content.size(), constructed, V_ASN1_CONTEXT_SPECIFIC) + content;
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

// Passing 1 as OBJ_txt2obj's second argument accepts only the numeric dotted form; a short or long
// name such as "sha256" is rejected and throws.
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
// The leading zero byte is the BIT STRING's count of unused bits in its last byte.
std::string Bits(const std::string& bytes) { return Primitive(V_ASN1_BIT_STRING, std::string(1, '\0') + bytes); }
std::string UtcTime(const std::string& text) { return Primitive(V_ASN1_UTCTIME, text); }
std::string GeneralizedTime(const std::string& text) { return Primitive(V_ASN1_GENERALIZEDTIME, text); }

// gmtime_r gives UTC whatever the local zone is, and a negative offset moves the time back. For
// four-digit years the format yields 15 characters, which fits in `text`.
std::string NowGeneralized(long offsetSeconds)
{
    const std::time_t when = std::time(nullptr) + offsetSeconds;
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &utc);
    return GeneralizedTime(text);
}

}  // namespace ofdSign::makerDer
