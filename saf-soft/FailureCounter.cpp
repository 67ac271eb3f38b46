/*
 * Keeps the wrong-PIN count as one decimal line. Read treats a missing file as 0, and rejects
 * unreadable files or text that is not strictly digits followed by a newline.
 */
#include "FailureCounter.h"

#include <string>

namespace softkey {

namespace {

// Counts never grow past the few tries allowed; more digits than this mean a damaged file.
constexpr size_t kMaxDigits = 9;

bool ParseCount(const std::string& text, uint32_t& count)
{
    const size_t digits = text.find('\n');
    // Accepts 1 to 9 digits and one final newline: "3\n" gives 3, while "", "\n", "12" and "3\n\n"
    // fail. Nine digits stay below 10^9, so the count cannot overflow.
    if (digits == 0 || digits > kMaxDigits || digits + 1 != text.size())
        return false;
    count = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        count = count * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    return true;
}

}  // namespace

bool FailureCounter::Read(uint32_t& failures) const
{
    std::string text;
    // Failed ends in false, so an unreadable file is never taken as zero.
    switch (m_folder.Read(kFailuresFile, text)) {
    case ReadResult::Missing:
        failures = 0;
        return true;
    case ReadResult::Read:
        return ParseCount(text, failures);
    case ReadResult::Failed:
        break;
    }
    return false;
}

bool FailureCounter::Write(uint32_t failures) const
{
    // Writes 2 as "2\n", the only form ParseCount reads back.
    return m_folder.Replace(kFailuresFile, std::to_string(failures) + "\n");
}

}  // namespace softkey
