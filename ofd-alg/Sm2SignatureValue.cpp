/*
 * Reads an SM2 signature value into a 32-octet r and s. It tries a DER SEQUENCE first, then the
 * same SEQUENCE one octet later, then a raw concatenation chosen by length. ReadMagnitude strips
 * leading zero octets and right-aligns each INTEGER in its field. ReadDer demands exactly two
 * INTEGERs followed only by zero padding. ReadSm2SignatureValue resets the result before each
 * attempt, so a failed DER pass leaves nothing behind.
 */
#include "Sm2SignatureValue.h"

#include "Der.h"

#include <algorithm>
#include <cstring>

namespace ofdAlg {

namespace {

constexpr size_t kField = 32;
constexpr size_t kRaw = 2 * kField;
// Upper bound of the raw form; with kRaw at 64, lengths 64 to 79 qualify.
constexpr size_t kLongestRaw = 79;

// An INTEGER's content as a 32-octet unsigned magnitude.
bool ReadMagnitude(const unsigned char* at, size_t available, size_t& used, unsigned char (&field)[kField])
{
    DerElement integer;
    if (!ReadDerElement(at, available, integer) || integer.type != V_ASN1_INTEGER || integer.constructed
        || integer.length == 0)
        return false;
    const unsigned char* content = at + integer.headerLength;
    const unsigned char* end = content + integer.length;
    // Leading zeros are skipped, so a 33-octet 00 80… INTEGER becomes 32 octets and a 31-octet one
    // is padded on the left; an all-zero content leaves length 0 and a zero field.
    content = std::find_if(content, end, [](unsigned char octet) { return octet != 0; });
    const size_t length = static_cast<size_t>(end - content);
    if (length > kField)
        return false;
    std::memset(field, 0, kField);
    std::memcpy(field + kField - length, content, length);
    used = integer.headerLength + integer.length;
    return true;
}

bool ReadDer(const unsigned char* value, size_t length, SM2SignResult& out)
{
    DerElement sequence;
    if (!ReadDerElement(value, length, sequence) || sequence.type != V_ASN1_SEQUENCE || !sequence.constructed)
        return false;
    const unsigned char* at = value + sequence.headerLength;
    const unsigned char* contentEnd = at + sequence.length;
    size_t used = 0;
    if (!ReadMagnitude(at, sequence.length, used, out.r))
        return false;
    at += used;
    // s must end exactly at the SEQUENCE's content end, so a third element or a short s fails the
    // DER form.
    if (!ReadMagnitude(at, static_cast<size_t>(contentEnd - at), used, out.s) || at + used != contentEnd)
        return false;
    // Writers with fixed-size buffers leave zero octets behind the value.
    return std::all_of(contentEnd, value + length, [](unsigned char octet) { return octet == 0; });
}

void ReadRaw(const unsigned char* rs, SM2SignResult& out)
{
    std::memcpy(out.r, rs, kField);
    std::memcpy(out.s, rs + kField, kField);
}

}  // namespace

bool ReadSm2SignatureValue(const unsigned char* value, size_t length, SM2SignResult& out)
{
    out = SM2SignResult();
    bool read = value && (ReadDer(value, length, out) || (length > 1 && ReadDer(value + 1, length - 1, out)));
    if (!read && value && length >= kRaw && length <= kLongestRaw) {
        out = SM2SignResult();
        // Length 66 takes octets 2 to 65, the last 64; length 64 or 72 takes the first 64.
        ReadRaw(length > kRaw && length < 70 ? value + length - kRaw : value, out);
        read = true;
    }
    if (!read) {
        out = SM2SignResult();
        return false;
    }
    // Both lengths are 32 whatever the encoded INTEGER sizes were, since the magnitudes are
    // right-aligned in their fields.
    out.rLength = kField;
    out.sLength = kField;
    return true;
}

}  // namespace ofdAlg
