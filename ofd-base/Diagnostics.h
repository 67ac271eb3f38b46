#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace ofdBase {

// Something in a document that could not be read or drawn as written.
struct Warning {
    enum class Kind {
        ObjectDropped,     // an object lacked a required value
        PageUnreadable,    // a page's content could not be read; it shows blank
        ResourceMissing,   // a picture, template or other resource file is missing
        FontMissing,       // an embedded font file is missing or unreadable
        FontSubstituted,   // a font was drawn with an installed family instead
        FeatureNotDrawn,   // something the renderer does not draw
        EntryRepeated,     // the package holds several entries of one name; the last is read
    };
    Kind kind;
    int page = 0;  // counted from 1; 0 when not tied to a page
    std::string message;

    bool operator==(const Warning& other) const
    {
        return kind == other.kind && page == other.page && message == other.message;
    }
};

// The name of a kind as the tool prints it ("objectDropped", ...).
const char* WarningKindName(Warning::Kind kind);

// Warnings of one document, collected while it loads and renders from any thread. Repeats
// are kept once and the list stops growing at kMaxWarnings.
class Diagnostics {
public:
    static constexpr size_t kMaxWarnings = 200;

    void Add(Warning::Kind kind, int page, const std::string& message);
    std::vector<Warning> List() const;
    // Warnings left out once the list was full.
    size_t Overflow() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Warning> m_warnings;
    size_t m_overflow = 0;
};

}  // namespace ofdBase
