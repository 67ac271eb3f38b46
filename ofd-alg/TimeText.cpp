#include "TimeText.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>

namespace ofdAlg {

namespace {

// Longer than any time a producer writes. The regular expressions below recurse once per
// character they repeat, so a hostile text of many thousand digits or blanks would overflow
// the stack before it failed to match.
constexpr size_t kMaxTimeText = 64;

struct TimePatterns {
    // Year, month, day, hour, minute and optional second; a fraction; a zone.
    const std::regex compact{R"(^\s*(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})?)"
                             R"((?:[.,]\d+)?\s*(Z|[+-]\d{2}:?\d{2})?\s*$)"};
    // Seconds since the epoch, as one producer writes its time: always UTC.
    const std::regex unixTime{R"(^\s*(\d{9,11})\s*$)"};
    const std::regex separated{R"(^\s*(\d{4})[-./](\d{1,2})[-./](\d{1,2})[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)"
                               R"((?:[.,]\d+)?\s*(Z|[+-]\d{2}:?\d{2})?\s*$)"};
};

// Built when a time is first read: compiling them takes as long as loading the program's
// libraries, which every start of the tool would otherwise pay.
const TimePatterns& Patterns()
{
    static const TimePatterns patterns;
    return patterns;
}

int Number(const std::ssub_match& match)
{
    return match.matched ? std::stoi(match.str()) : 0;
}

// Seconds east of UTC of "+0800", "-05:30".
long long ZoneOffset(const std::string& zone)
{
    const int sign = zone[0] == '-' ? -1 : 1;
    const std::string digits = zone.size() == 6 ? zone.substr(1, 2) + zone.substr(4, 2) : zone.substr(1);
    return sign * (std::stoll(digits.substr(0, 2)) * 3600 + std::stoll(digits.substr(2, 2)) * 60);
}

}  // namespace

std::optional<long long> ParseTimeText(const std::string& text, bool zoneLessIsUtc)
{
    if (text.size() > kMaxTimeText)
        return std::nullopt;
    const TimePatterns& patterns = Patterns();
    std::smatch match;
    if (std::regex_match(text, match, patterns.unixTime))
        return std::stoll(match[1].str());
    if (!std::regex_match(text, match, patterns.compact) && !std::regex_match(text, match, patterns.separated))
        return std::nullopt;
    std::tm fields{};
    fields.tm_year = Number(match[1]) - 1900;
    fields.tm_mon = Number(match[2]) - 1;
    fields.tm_mday = Number(match[3]);
    fields.tm_hour = Number(match[4]);
    fields.tm_min = Number(match[5]);
    fields.tm_sec = Number(match[6]);
    if (fields.tm_mon < 0 || fields.tm_mon > 11 || fields.tm_mday < 1 || fields.tm_mday > 31 || fields.tm_hour > 23
        || fields.tm_min > 59 || fields.tm_sec > 60)
        return std::nullopt;
    const std::string zone = match[7].str();
    if (zone.empty() && !zoneLessIsUtc) {
        fields.tm_isdst = -1;
        const std::time_t local = std::mktime(&fields);
        return local == static_cast<std::time_t>(-1) ? std::nullopt : std::optional<long long>(local);
    }
    const long long utc = static_cast<long long>(timegm(&fields));
    return zone.empty() || zone == "Z" ? utc : utc - ZoneOffset(zone);
}

std::string TimeText(long long seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    const long offset = local.tm_gmtoff;
    if (offset == 0)
        return std::string(text) + " (UTC)";
    const long minutes = std::labs(offset) / 60;
    char zone[32];
    std::snprintf(zone, sizeof zone, " (UTC%c%02d:%02d)", offset < 0 ? '-' : '+', static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
    return text + std::string(zone);
}

}  // namespace ofdAlg
