#pragma once

#include <cstddef>

namespace ofdSign {

// Screens bytes before they reach the generated seal decoder, which shifts by the
// unused-bits count of a BIT STRING without bounding it.
class DerShape {
public:
    // True when the bytes start with one element of definite length lying inside them,
    // every constructed element nested in it likewise, and every BIT STRING in it
    // declaring at most 7 unused bits.
    static bool IsWellFormed(const unsigned char* bytes, std::size_t length);

private:
    // The end of the element starting at `at`, or null when it is not well formed.
    static const unsigned char* SkipElement(const unsigned char* at, const unsigned char* end, int depth);
    static const unsigned char* SkipTag(const unsigned char* at, const unsigned char* end);
    static const unsigned char* ReadLength(const unsigned char* at, const unsigned char* end, std::size_t& length);
};

}  // namespace ofdSign
