#include "DerShape.h"

#include <limits>

namespace ofdSign {

namespace {

const int kMaxDepth = 64;
const unsigned char kBitString = 0x03;
const unsigned char kConstructed = 0x20;
const unsigned char kHighTagNumber = 0x1F;

}  // namespace

bool DerShape::IsWellFormed(const unsigned char* bytes, std::size_t length)
{
    return bytes != nullptr && SkipElement(bytes, bytes + length, 0) != nullptr;
}

const unsigned char* DerShape::SkipElement(const unsigned char* at, const unsigned char* end, int depth)
{
    if (depth > kMaxDepth || at == end)
        return nullptr;
    const unsigned char identifier = *at;
    std::size_t length = 0;
    const unsigned char* content = ReadLength(SkipTag(at, end), end, length);
    if (content == nullptr)
        return nullptr;
    const unsigned char* contentEnd = content + length;
    if (identifier & kConstructed) {
        for (const unsigned char* child = content; child != contentEnd;) {
            child = SkipElement(child, contentEnd, depth + 1);
            if (child == nullptr)
                return nullptr;
        }
    } else if (identifier == kBitString && length > 0 && *content > 7) {
        return nullptr;
    }
    return contentEnd;
}

const unsigned char* DerShape::SkipTag(const unsigned char* at, const unsigned char* end)
{
    if ((*at++ & kHighTagNumber) != kHighTagNumber)
        return at;
    while (at != end && (*at & 0x80))
        ++at;
    return at == end ? nullptr : at + 1;
}

const unsigned char* DerShape::ReadLength(const unsigned char* at, const unsigned char* end, std::size_t& length)
{
    if (at == nullptr || at == end)
        return nullptr;
    const unsigned char first = *at++;
    if (first < 0x80) {
        length = first;
    } else {
        // 0x80 (indefinite length) reads as zero length octets and is refused.
        std::size_t octets = first & 0x7F;
        if (octets == 0)
            return nullptr;
        length = 0;
        for (; octets > 0; --octets) {
            if (at == end || length > (std::numeric_limits<std::size_t>::max() >> 8))
                return nullptr;
            length = (length << 8) | *at++;
        }
    }
    return length <= static_cast<std::size_t>(end - at) ? at : nullptr;
}

}  // namespace ofdSign
