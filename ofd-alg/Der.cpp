/*
 * Reads and writes DER. ReadDerElement decodes only an identifier and a definite length, and
 * checks that the content fits. DerSequence::Parse copies the input into a shared buffer, and
 * ParseAt splits one constructed element into items, each holding its offset and header. Nested
 * sequences are parsed from the item's own range over the same buffer, so they stay valid after
 * the parent is gone. Accessors take items by index and return false, -1 or nullopt when out of
 * range or on the wrong type. Time texts become seconds since the epoch, and the der namespace
 * encodes definite-length TLVs.
 */
#include "Der.h"

#include <openssl/objects.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace ofdAlg {

namespace {

// Identifier bit set for constructed encodings.
constexpr unsigned char kConstructed = 0x20;
// The two class bits; zero means the universal class.
constexpr unsigned char kClassMask = 0xC0;
// Tag number 31 in the low five bits announces high-tag-number octets that follow.
constexpr unsigned char kHighTagNumber = 0x1F;
// Universal tag number of SEQUENCE, whose identifier with the constructed bit is 0x30.
constexpr int kSequence = 16;

}  // namespace

// Fills out from the header only: length is the content length, and headerLength counts the
// identifier and length octets. It needs at least two bytes and a definite length whose content
// fits in available; for 30 82 01 00 it gives headerLength 4 and length 256.
bool ReadDerElement(const unsigned char* at, size_t available, DerElement& out)
{
    if (!at || available < 2)
        return false;
    size_t pos = 1;
    unsigned number = at[0] & kHighTagNumber;
    if (number == kHighTagNumber) {
        // High tag numbers only occur outside the universal class; their value is not needed.
        while (pos < available && (at[pos] & 0x80))
            ++pos;
        // After the loop pos sits on the last tag octet; stepping past it must still leave a
        // length octet.
        if (++pos >= available)
            return false;
    }
    const unsigned char first = at[pos++];
    size_t length = first;
    if (first & 0x80) {
        size_t octets = first & 0x7F;
        // 0x80 (indefinite) has no length octets and is refused.
        if (octets == 0 || octets > available - pos)
            return false;
        length = 0;
        for (; octets > 0; --octets) {
            // Refuses a length that would overflow size_t on the next shift.
            if (length > (SIZE_MAX >> 8))
                return false;
            length = length << 8 | at[pos++];
        }
    }
    // The content must lie within the bytes given, so callers can index it without further checks.
    if (length > available - pos)
        return false;
    // Every non-universal tag reports V_ASN1_OTHER; IdentifierAt keeps them apart.
    out.type = (at[0] & kClassMask) == 0 ? static_cast<int>(number) : V_ASN1_OTHER;
    out.constructed = (at[0] & kConstructed) != 0;
    out.identifier = at[0];
    out.headerLength = pos;
    out.length = length;
    return true;
}

// Copies the bytes, so the caller's buffer may go away afterwards; only the first element is read,
// and any bytes after it are ignored.
std::optional<DerSequence> DerSequence::Parse(const unsigned char* data, size_t length)
{
    if (!data || length == 0)
        return std::nullopt;
    return ParseAt(std::make_shared<const Bytes>(data, data + length), 0, length);
}

std::optional<DerSequence> DerSequence::ParseAt(std::shared_ptr<const Bytes> bytes, size_t begin, size_t available,
                                                bool anyTag)
{
    DerElement outer;
    const unsigned char* at = bytes->data() + begin;
    // anyTag lets a constructed element of another tag, such as a SET or a context tag, be opened;
    // a primitive element is refused either way.
    if (!ReadDerElement(at, available, outer) || (!anyTag && outer.type != kSequence) || !outer.constructed)
        return std::nullopt;
    DerSequence sequence;
    size_t pos = begin + outer.headerLength;
    const size_t end = pos + outer.length;
    // Each child is read within the parent's remaining content, so the items tile the content
    // exactly and one malformed child fails the whole parse.
    while (pos < end) {
        Item item;
        item.begin = pos;
        if (!ReadDerElement(bytes->data() + pos, end - pos, item.element))
            return std::nullopt;
        pos += item.element.headerLength + item.element.length;
        sequence.m_items.push_back(item);
    }
    sequence.m_bytes = std::move(bytes);
    return sequence;
}

const DerSequence::Item* DerSequence::At(int index) const
{
    // An index that is negative or too large gives null, which every accessor turns into its
    // failure value.
    return index >= 0 && index < Count() ? &m_items[static_cast<size_t>(index)] : nullptr;
}

int DerSequence::TypeAt(int index) const
{
    const Item* item = At(index);
    return item ? item->element.type : -1;
}

std::optional<DerSequence> DerSequence::SequenceAt(int index) const
{
    const Item* item = At(index);
    if (!item || item->element.type != kSequence)
        return std::nullopt;
    // Re-parses from the item's own offset and full length over the shared buffer; no bytes are
    // copied.
    return ParseAt(m_bytes, item->begin, item->element.headerLength + item->element.length);
}

bool DerSequence::RawAt(int index, Bytes& out) const
{
    const Item* item = At(index);
    // Gives the full encoding of a constructed SEQUENCE item, identifier and length octets
    // included.
    if (!item || item->element.type != kSequence || !item->element.constructed)
        return false;
    out.assign(Whole(*item), Content(*item) + item->element.length);
    return true;
}

int DerSequence::IdentifierAt(int index) const
{
    const Item* item = At(index);
    // The raw identifier octet, such as 0xA0 for context tag [0], which TypeAt reports only as
    // V_ASN1_OTHER.
    return item ? item->element.identifier : -1;
}

bool DerSequence::ElementAt(int index, Bytes& out) const
{
    const Item* item = At(index);
    if (!item)
        return false;
    // Identifier, length and content, whatever the type.
    out.assign(Whole(*item), Content(*item) + item->element.length);
    return true;
}

bool DerSequence::ContentAt(int index, Bytes& out) const
{
    const Item* item = At(index);
    if (!item)
        return false;
    // Content octets only, without the header.
    out.assign(Content(*item), Content(*item) + item->element.length);
    return true;
}

std::optional<DerSequence> DerSequence::ChildrenAt(int index) const
{
    const Item* item = At(index);
    if (!item || !item->element.constructed)
        return std::nullopt;
    return ParseAt(m_bytes, item->begin, item->element.headerLength + item->element.length, true);
}

// capacity bounds the size of the returned bytes, and a longer value fails instead of being cut.
// Only the types named in the switch are accepted.
bool DerSequence::StringAt(int index, Bytes& out, size_t capacity) const
{
    const Item* item = At(index);
    if (!item)
        return false;
    const unsigned char* begin = Content(*item);
    const unsigned char* end = begin + item->element.length;
    switch (item->element.type) {
    case V_ASN1_BIT_STRING:
        // The first octet counts the unused bits; some producers write something else
        // there. Either way the bits proper are the octets after it.
        begin = begin == end ? end : begin + 1;
        break;
    case V_ASN1_SEQUENCE:
        // A SEQUENCE is returned with its header, as a complete encoding.
        begin = Whole(*item);
        break;
    case V_ASN1_OCTET_STRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_IA5STRING:
        break;
    default:
        return false;
    }
    if (static_cast<size_t>(end - begin) > capacity)
        return false;
    out.assign(begin, end);
    return true;
}

bool DerSequence::TextAt(int index, std::string& out, size_t capacity) const
{
    Bytes bytes;
    if (!StringAt(index, bytes, capacity))
        return false;
    // The octets are copied as they are, with no character set conversion.
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool DerSequence::IntegerAt(int index, int& out) const
{
    const Item* item = At(index);
    if (!item || item->element.type != V_ASN1_INTEGER || item->element.constructed || item->element.length == 0)
        return false;
    const unsigned char* content = Content(*item);
    size_t length = item->element.length;
    // For FF FF 80 both leading FF octets are dropped, leaving 80; value starts as all ones, so
    // the result is -128. For 00 FF nothing is dropped, and the value is 255.
    const unsigned char sign = content[0] & 0x80 ? 0xFF : 0x00;
    // Octets that only repeat the sign add nothing to the value.
    while (length > 1 && content[0] == sign && (content[1] & 0x80) == (sign & 0x80)) {
        ++content;
        --length;
    }
    // After the stripping, more than eight octets cannot fit in 64 bits.
    if (length > 8)
        return false;
    uint64_t value = sign ? UINT64_MAX : 0;
    for (size_t i = 0; i < length; ++i)
        value = value << 8 | content[i];
    out = static_cast<int>(static_cast<int64_t>(value));
    return true;
}

bool DerSequence::AlgorithmAt(int index, std::string& out, size_t capacity) const
{
    const Item* item = At(index);
    // An algorithm stored as an OCTET STRING is taken as its text.
    if (item && item->element.type == V_ASN1_OCTET_STRING)
        return TextAt(index, out, capacity);
    if (!item || item->element.type != V_ASN1_OBJECT || item->element.constructed)
        return false;
    const unsigned char* p = Whole(*item);
    const long size = static_cast<long>(item->element.headerLength + item->element.length);
    ASN1_OBJECT* object = d2i_ASN1_OBJECT(nullptr, &p, size);
    if (!object)
        return false;
    char text[256];
    // The final 1 asks for the dotted numeric form, never a short name; a result that fills the
    // buffer counts as truncated and fails.
    const int length = OBJ_obj2txt(text, sizeof text, object, 1);
    ASN1_OBJECT_free(object);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text || static_cast<size_t>(length) > capacity)
        return false;
    out.assign(text, static_cast<size_t>(length));
    return true;
}

bool DerSequence::TimeAt(int index, long long& out) const
{
    const Item* item = At(index);
    if (!item || (item->element.type != V_ASN1_UTCTIME && item->element.type != V_ASN1_GENERALIZEDTIME))
        return false;
    int error = 0;
    // The content is handed over as text; an error of 0 means the time parsed.
    out = Asn1TimeToSeconds(item->element.type,
                            std::string(reinterpret_cast<const char*>(Content(*item)), item->element.length), &error);
    return error == 0;
}

namespace {

// Reads `count` decimal digits at `pos`; -1 when they are not digits.
int Digits(const std::string& text, size_t& pos, int count)
{
    // pos advances past each digit read, even when a later one fails.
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

// month must be 1 to 12, which TimeToSeconds checks first. For 2000-03-01: 30 years with 7 leap
// days give 10957 days, plus 59 days before March, 1 for the leap February and 0 for day 1, giving
// 11017.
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

size_t LeadingDigits(const std::string& text)
{
    size_t count = 0;
    while (count < text.size() && std::isdigit(static_cast<unsigned char>(text[count])))
        ++count;
    return count;
}

long long TimeToSeconds(int type, const std::string& text, int& err)
{
    // err stays 1 on every early return, so malformed text reports failure with a result of 0.
    err = 1;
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
    // Seconds are optional; whether the next character is a digit decides.
    if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        second = Digits(text, pos, 2);
        if (second < 0 || second > 59)
            return 0;
    }
    if (type == V_ASN1_GENERALIZEDTIME) {
        // Fraction digits after either decimal mark are skipped and do not change the result.
        while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.' || text[pos] == ','))
            ++pos;
        // A GeneralizedTime with no zone is taken as local time and converted by mktime, with
        // daylight saving left to the library; a failed conversion sets err to 2.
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
        // An offset beyond 12 hours is refused.
        if (offsetHours < 0 || offsetHours > 12 || offsetMinutes < 0 || offsetMinutes > 59)
            return 0;
        offset = sign * (offsetHours * 3600LL + offsetMinutes * 60LL);
    } else {
        return 0;
    }
    if (pos != text.size())
        return 0;
    err = 0;
    // The offset is subtracted, so 12:00 at +0800 becomes 04:00 UTC.
    return DaysSinceEpoch(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second - offset;
}

}  // namespace

long long Asn1TimeToSeconds(int type, const std::string& text, int* error)
{
    int dummy = 0;
    // error may be null; the result is then written to a local.
    int& err = error ? *error : dummy;
    err = 1;
    if (type != V_ASN1_UTCTIME && type != V_ASN1_GENERALIZEDTIME)
        return 0;
    // A GeneralizedTime whose digits stop after 12 is first read with a two-digit year, so
    // 250101120000Z becomes 2025-01-01 12:00 UTC. Only when that fails is it read with a
    // four-digit year.
    if (type == V_ASN1_GENERALIZEDTIME && LeadingDigits(text) == 12) {
        const long long seconds = TimeToSeconds(V_ASN1_UTCTIME, text, err);
        if (err == 0)
            return seconds;
    }
    return TimeToSeconds(type, text, err);
}

namespace der {

// Only single-octet tags are written. Lengths below 0x80 use the short form; others use big-endian
// octets with no leading zero, so 300 content bytes give 82 01 2C.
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

// All eight octets of the value are written, then trimmed to the minimal form: 128 encodes as 02
// 02 00 80 and -1 as 02 01 FF.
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
    // The leading zero says no bits are unused, so the content is whole octets.
    Bytes withUnused(content.size() + 1, 0x00);
    std::copy(content.begin(), content.end(), withUnused.begin() + 1);
    return Tlv(0x03, withUnused);
}

Bytes OctetString(const Bytes& content)
{
    return Tlv(0x04, content);
}

// The text is stored as given; nothing checks that it is ASCII.
Bytes Ia5String(const std::string& text)
{
    return Tlv(0x16, Bytes(text.begin(), text.end()));
}

Bytes GeneralizedTime(const std::string& text)
{
    return Tlv(0x18, Bytes(text.begin(), text.end()));
}

Bytes ObjectIdentifier(const std::string& dotted)
{
    // The final 1 accepts only numeric dotted text, not names. The result is the complete TLV, or
    // empty on failure.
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

// The elements must already be encoded; they are joined in order under tag 0x30.
Bytes Sequence(const std::vector<Bytes>& elements)
{
    Bytes content;
    for (const Bytes& element : elements)
        content.insert(content.end(), element.begin(), element.end());
    return Tlv(0x30, content);
}

}  // namespace der

}  // namespace ofdAlg
