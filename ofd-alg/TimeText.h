#pragma once

#include <optional>
#include <string>

namespace ofdAlg {

// Seconds since the epoch of a time as signature files and signed values write it:
// "20201004072855.302Z", "20200125153156", "2020-01-25T07:31:56.377Z", "2020-04-22 16:22:44",
// "2024.01.02 03:04:05.678", with or without a fraction and a zone ("Z", "+0800", "+08:00"),
// or seconds since the epoch ("1540970511", always UTC).
// A time without a zone is UTC when `zoneLessIsUtc`, else local time. Nothing when the text
// is none of these.
std::optional<long long> ParseTimeText(const std::string& text, bool zoneLessIsUtc);

// "YYYY-MM-DD hh:mm:ss (UTC+08:00)" in local time, its zone named: the times a file writes
// are in zones of their own, and a reader compares them with this one.
std::string TimeText(long long seconds);

}  // namespace ofdAlg
