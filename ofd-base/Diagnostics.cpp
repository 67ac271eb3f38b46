/*
 * Collects warnings, each with a kind, a page and a message, from any number of threads under one
 * mutex. A warning equal to one already stored is dropped; distinct warnings are kept up to
 * kMaxWarnings, and any beyond that are only counted. List and Overflow read under the same lock,
 * and List returns a copy of the stored warnings.
 */
#include "Diagnostics.h"

#include <algorithm>

namespace ofdBase {

const char* WarningKindName(Warning::Kind kind)
{
    switch (kind) {
    case Warning::Kind::ObjectDropped:
        return "objectDropped";
    case Warning::Kind::PageUnreadable:
        return "pageUnreadable";
    case Warning::Kind::ResourceMissing:
        return "resourceMissing";
    case Warning::Kind::FontMissing:
        return "fontMissing";
    case Warning::Kind::FontSubstituted:
        return "fontSubstituted";
    case Warning::Kind::FeatureNotDrawn:
        return "featureNotDrawn";
    case Warning::Kind::EntryRepeated:
        return "entryRepeated";
    }
    // A value outside the listed kinds falls through to "unknown".
    return "unknown";
}

void Diagnostics::Add(Warning::Kind kind, int page, const std::string& message)
{
    const Warning warning{kind, page, message};
    std::lock_guard<std::mutex> lock(m_mutex);
    // A repeated warning is dropped without counting toward the overflow; the search is linear in
    // the number of stored warnings.
    if (std::find(m_warnings.begin(), m_warnings.end(), warning) != m_warnings.end())
        return;
    // Once the list is full, new distinct warnings only raise the overflow count.
    if (m_warnings.size() < kMaxWarnings)
        m_warnings.push_back(warning);
    else
        ++m_overflow;
}

std::vector<Warning> Diagnostics::List() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so callers can use it after the lock is released.
    return m_warnings;
}

size_t Diagnostics::Overflow() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_overflow;
}

}  // namespace ofdBase
