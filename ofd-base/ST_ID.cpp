/*
 * Reads a non-negative decimal identifier from the start of a text, stopping at the first
 * non-digit.
 */
#include "ST_ID.h"

#include <cctype>
#include <climits>

namespace ofdBase {

uint64_t ST_ID::GetInstance(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0;
    if (text[i] == '-')
        return 0;
    if (text[i] == '+')
        ++i;
    uint64_t value = 0;
    bool anyDigit = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // This is checked after each digit, so uint64_t never overflows. "2147483648" returns 0.
        if (value > INT_MAX)
            return 0;
        anyDigit = true;
    }
    return anyDigit ? value : 0;
}

}  // namespace ofdBase
