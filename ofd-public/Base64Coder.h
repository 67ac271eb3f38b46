#pragma once

#include <array>
#include <ostream>
#include <string>

namespace ofdPublic {

// Standard Base64 without line breaks. Decoding skips every character that is neither
// in the alphabet nor "=", and drops a final group of fewer than four kept characters.
// Buffers returned by Encode and Decode belong to the caller (delete[]).
class Base64Coder {
public:
    static constexpr char S_BASE64CHAR[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static constexpr char S_BASE64PAD = '=';
    // 6-bit value of each alphabet character by ASCII code, 127 for every other code.
    static const std::array<unsigned char, 128> S_DECODETABLE;

    // `out` must hold length / 4 * 3 + 4 bytes, all of which are zeroed first.
    // Returns the number of bytes decoded.
    static int Decode(const char* text, int length, unsigned char* out);
    // A new zero-filled buffer of count / 4 * 3 + 4 bytes.
    static unsigned char* Decode(const char* text, int start, int count);
    static void Decode(const char* text, int start, int count, std::ostream& out);
    // The decoded bytes up to the first zero byte.
    static std::string Decode(const std::string& text);

    // A new zero-terminated text of count / 3 * 4 + 5 bytes; null when count is 0.
    static char* Encode(const unsigned char* data, int start, int count);
    static void Encode(const unsigned char* data, int start, int count, std::ostream& out);

    // Decodes the four characters of `group` into out[position...]; returns 1, 2 or 3.
    static int Decode0(const char* group, unsigned char* out, int position);
};

}  // namespace ofdPublic
