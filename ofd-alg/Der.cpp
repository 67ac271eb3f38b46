#include "Der.h"

#include <openssl/objects.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>

namespace ofdAlg {

DerSequence::Items::~Items()
{
    sk_ASN1_TYPE_pop_free(list, ASN1_TYPE_free);
}

std::optional<DerSequence> DerSequence::Parse(const unsigned char* data, size_t length)
{
    if (!data || length == 0 || length > static_cast<size_t>(LONG_MAX))
        return std::nullopt;
    const unsigned char* p = data;
    ASN1_SEQUENCE_ANY* items = d2i_ASN1_SEQUENCE_ANY(nullptr, &p, static_cast<long>(length));
    if (!items)
        return std::nullopt;
    DerSequence sequence;
    sequence.m_items = std::make_shared<Items>(items);
    return sequence;
}

int DerSequence::Count() const
{
    return m_items ? sk_ASN1_TYPE_num(m_items->list) : 0;
}

const ASN1_TYPE* DerSequence::At(int index) const
{
    return index >= 0 && index < Count() ? sk_ASN1_TYPE_value(m_items->list, index) : nullptr;
}

int DerSequence::TypeAt(int index) const
{
    const ASN1_TYPE* item = At(index);
    return item ? item->type : -1;
}

std::optional<DerSequence> DerSequence::SequenceAt(int index) const
{
    const ASN1_TYPE* item = At(index);
    if (!item || item->type != V_ASN1_SEQUENCE || !item->value.sequence)
        return std::nullopt;
    return Parse(item->value.sequence->data, static_cast<size_t>(item->value.sequence->length));
}

bool DerSequence::RawAt(int index, Bytes& out) const
{
    const ASN1_TYPE* item = At(index);
    if (!item || item->type != V_ASN1_SEQUENCE || !item->value.sequence)
        return false;
    const ASN1_STRING* s = item->value.sequence;
    out.assign(s->data, s->data + s->length);
    return true;
}

bool DerSequence::StringAt(int index, Bytes& out, size_t capacity) const
{
    const ASN1_TYPE* item = At(index);
    if (!item)
        return false;
    switch (item->type) {
    case V_ASN1_BIT_STRING:
    case V_ASN1_OCTET_STRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_SEQUENCE:
    case V_ASN1_IA5STRING:
        break;
    default:
        return false;
    }
    const ASN1_STRING* s = item->value.asn1_string;
    if (!s || s->length < 0 || static_cast<size_t>(s->length) > capacity)
        return false;
    out.assign(s->data, s->data + s->length);
    return true;
}

bool DerSequence::TextAt(int index, std::string& out, size_t capacity) const
{
    Bytes bytes;
    if (!StringAt(index, bytes, capacity))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool DerSequence::IntegerAt(int index, int& out) const
{
    const ASN1_TYPE* item = At(index);
    int64_t value = 0;
    if (!item || item->type != V_ASN1_INTEGER || ASN1_INTEGER_get_int64(&value, item->value.integer) != 1)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool DerSequence::AlgorithmAt(int index, std::string& out, size_t capacity) const
{
    const ASN1_TYPE* item = At(index);
    if (item && item->type == V_ASN1_OCTET_STRING)
        return TextAt(index, out, capacity);
    if (!item || item->type != V_ASN1_OBJECT)
        return false;
    char text[256];
    const int length = OBJ_obj2txt(text, sizeof text, item->value.object, 1);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text || static_cast<size_t>(length) > capacity)
        return false;
    out.assign(text, static_cast<size_t>(length));
    return true;
}

bool DerSequence::TimeAt(int index, long long& out) const
{
    const ASN1_TYPE* item = At(index);
    if (!item || (item->type != V_ASN1_UTCTIME && item->type != V_ASN1_GENERALIZEDTIME))
        return false;
    const ASN1_STRING* s = item->value.asn1_string;
    int error = 0;
    out = Asn1TimeToSeconds(item->type, std::string(reinterpret_cast<const char*>(s->data), static_cast<size_t>(s->length)),
                            &error);
    return error == 0;
}

namespace {

// Reads `count` decimal digits at `pos`; -1 when they are not digits.
int Digits(const std::string& text, size_t& pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i, ++pos) {
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
            return -1;
        value = value * 10 + (text[pos] - '0');
    }
    return value;
}

bool IsLeap(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

long long DaysSinceEpoch(int year, int month, int day)
{
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    long long days = 0;
    for (int y = 1970; y < year; ++y)
        days += IsLeap(y) ? 366 : 365;
    for (int y = year; y < 1970; ++y)
        days -= IsLeap(y) ? 366 : 365;
    return days + before[month - 1] + (month > 2 && IsLeap(year) ? 1 : 0) + day - 1;
}

}  // namespace

long long Asn1TimeToSeconds(int type, const std::string& text, int* error)
{
    int dummy = 0;
    int& err = error ? *error : dummy;
    err = 1;
    if (type != V_ASN1_UTCTIME && type != V_ASN1_GENERALIZEDTIME)
        return 0;
    size_t pos = 0;
    int year = type == V_ASN1_GENERALIZEDTIME ? Digits(text, pos, 4) : Digits(text, pos, 2);
    if (year < 0)
        return 0;
    if (type == V_ASN1_UTCTIME)
        year += year < 50 ? 2000 : 1900;
    const int month = Digits(text, pos, 2);
    const int day = Digits(text, pos, 2);
    const int hour = Digits(text, pos, 2);
    const int minute = Digits(text, pos, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return 0;
    int second = 0;
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        second = Digits(text, pos, 2);
        if (second < 0 || second > 59)
            return 0;
    }
    if (type == V_ASN1_GENERALIZEDTIME) {
        while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.' || text[pos] == ','))
            ++pos;
        if (pos == text.size()) {
            std::tm local{};
            local.tm_year = year - 1900;
            local.tm_mon = month - 1;
            local.tm_mday = day;
            local.tm_hour = hour;
            local.tm_min = minute;
            local.tm_sec = second;
            local.tm_isdst = -1;
            const std::time_t seconds = std::mktime(&local);
            err = seconds == static_cast<std::time_t>(-1) ? 2 : 0;
            return err ? 0 : static_cast<long long>(seconds);
        }
    }
    long long offset = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos++] == '+' ? 1 : -1;
        const int offsetHours = Digits(text, pos, 2);
        const int offsetMinutes = Digits(text, pos, 2);
        if (offsetHours < 0 || offsetHours > 12 || offsetMinutes < 0 || offsetMinutes > 59)
            return 0;
        offset = sign * (offsetHours * 3600LL + offsetMinutes * 60LL);
    } else {
        return 0;
    }
    if (pos != text.size())
        return 0;
    err = 0;
    return DaysSinceEpoch(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second - offset;
}

namespace der {

Bytes Tlv(unsigned char tag, const Bytes& content)
{
    Bytes out{tag};
    const size_t length = content.size();
    if (length < 0x80) {
        out.push_back(static_cast<unsigned char>(length));
    } else {
        Bytes octets;
        for (size_t l = length; l > 0; l >>= 8)
            octets.insert(octets.begin(), static_cast<unsigned char>(l & 0xFF));
        out.push_back(static_cast<unsigned char>(0x80 | octets.size()));
        out.insert(out.end(), octets.begin(), octets.end());
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes Integer(long long value)
{
    Bytes content;
    for (int shift = 56; shift >= 0; shift -= 8)
        content.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
    // Minimal two's complement: drop leading octets that only repeat the sign.
    while (content.size() > 1
           && ((content[0] == 0x00 && !(content[1] & 0x80)) || (content[0] == 0xFF && (content[1] & 0x80))))
        content.erase(content.begin());
    return Tlv(0x02, content);
}

Bytes BitString(const Bytes& content)
{
    Bytes withUnused{0x00};
    withUnused.insert(withUnused.end(), content.begin(), content.end());
    return Tlv(0x03, withUnused);
}

Bytes OctetString(const Bytes& content)
{
    return Tlv(0x04, content);
}

Bytes Ia5String(const std::string& text)
{
    return Tlv(0x16, Bytes(text.begin(), text.end()));
}

Bytes ObjectIdentifier(const std::string& dotted)
{
    ASN1_OBJECT* object = OBJ_txt2obj(dotted.c_str(), 1);
    if (!object)
        return {};
    unsigned char* encoded = nullptr;
    const int length = i2d_ASN1_OBJECT(object, &encoded);
    Bytes out;
    if (length > 0)
        out.assign(encoded, encoded + length);
    OPENSSL_free(encoded);
    ASN1_OBJECT_free(object);
    return out;
}

Bytes Sequence(const std::vector<Bytes>& elements)
{
    Bytes content;
    for (const Bytes& element : elements)
        content.insert(content.end(), element.begin(), element.end());
    return Tlv(0x30, content);
}

}  // namespace der

}  // namespace ofdAlg
