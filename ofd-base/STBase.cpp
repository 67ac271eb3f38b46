/*
 * Implements STBase's text helpers and number parsing: splitting, trimming of spaces, a
 * case-insensitive "true" test, and millimetre-to-pixel conversion through the shared ZoomLevel.
 * Both number readers are built on std::from_chars, so parsing never depends on the process
 * locale. ParseWhole needs the whole text to be a number and throws otherwise. ParseLeading takes
 * whatever number starts the text and falls back to 0.
 */
#include "STBase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace ofdBase {

// Every conversion reads this shared value, so changing it changes all later pixel results at
// once.
float STBase::ZoomLevel = 1.0f;

void STBase::Split(const std::string& text, const std::string& delimiter, std::vector<std::string>& out)
{
    if (text.empty() || delimiter.empty())
        return;
    size_t start = 0;
    // Empty pieces between neighbouring delimiters are kept: "1  2" split on " " gives "1", "" and
    // "2".
    for (size_t at; (at = text.find(delimiter, start)) != std::string::npos; start = at + delimiter.size())
        out.push_back(text.substr(start, at - start));
    // A trailing delimiter adds no empty last piece, so "a b " gives only "a" and "b".
    if (start < text.size())
        out.push_back(text.substr(start));
}

void STBase::TrimLeft(std::string& text)
{
    // Only the space character counts, so tabs stay. For an all-space text find gives npos, and
    // erase then clears to the end.
    text.erase(0, text.find_first_not_of(' '));
}

void STBase::TrimRight(std::string& text)
{
    const size_t last = text.find_last_not_of(' ');
    // When the text is all spaces, last is npos and the whole text is erased.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void STBase::Trim(std::string& text)
{
    TrimRight(text);
    TrimLeft(text);
}

bool STBase::ToBoolen(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true";
}

float STBase::ConvertToPix(float mm)
{
    const float pixelsPerInch = ZoomLevel * 72.0f;
    // At zoom 1, 25.4 mm gives 72 pixels. At zoom 2, 10 mm gives about 56.69 pixels.
    return static_cast<float>(pixelsPerInch * (mm / 25.4));
}

float STBase::COnvertToMM(float pixels)
{
    const float inches = pixels / (ZoomLevel * 72.0f);
    return static_cast<float>(inches * 25.4);
}

namespace {

template <typename T>
T ParseWhole(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // A leading '+' is skipped by hand because from_chars accepts only a '-' sign.
    if (begin != end && *begin == '+')
        ++begin;
    T value{};
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("number out of range: " + text);
    // stop != end rejects trailing text such as "12px". begin == end catches "" and a lone "+".
    if (ec != std::errc() || stop != end || begin == end)
        throw std::invalid_argument("not a number: " + text);
    return value;
}

template <typename T>
T ParseLeading(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Unlike ParseWhole, this skips leading whitespace and ignores trailing text, so " 12px" gives
    // 12.
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    T value{};
    const auto result = std::from_chars(begin, end, value);
    // Out-of-range text and non-numeric text both give 0 here, with no exception.
    return result.ec == std::errc() ? value : T{};
}

}  // namespace

double STBase::LeadingDouble(const std::string& text)
{
    const double value = ParseLeading<double>(text);
    // from_chars can read "inf" and "nan", so any non-finite result is turned into 0.
    return std::isfinite(value) ? value : 0.0;
}

int STBase::LeadingInt(const std::string& text)
{
    return ParseLeading<int>(text);
}

double STBase::ParseDouble(const std::string& text)
{
    const double value = ParseWhole<double>(text);
    // An infinity or NaN text parses without error, so it is rejected here instead.
    if (!std::isfinite(value))
        throw std::invalid_argument("not a finite number: " + text);
    return value;
}

int STBase::ParseInt(const std::string& text)
{
    return ParseWhole<int>(text);
}

}  // namespace ofdBase
