#pragma once

#include <string>
#include <vector>

// Copies of the content of decoded strings: OCTET STRING, BIT STRING, IA5String,
// UTF8String, UTCTime, ANY and OBJECT IDENTIFIER all keep it as buf and size.
namespace ofdSign {

template <typename Value>
std::string TextOf(const Value& value)
{
    return value.buf == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value.buf), value.size);
}

template <typename Value>
std::vector<unsigned char> BytesOf(const Value& value)
{
    return value.buf == nullptr ? std::vector<unsigned char>()
                                : std::vector<unsigned char>(value.buf, value.buf + value.size);
}

}  // namespace ofdSign
