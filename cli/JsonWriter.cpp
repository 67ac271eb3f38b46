/*
 * Appends JSON text to m_text as calls arrive. m_hasItems is a stack with one flag per open object
 * or array, recording whether it has an item yet; Separate reads it to place commas between
 * siblings. Every Begin call must be matched by its End call in nesting order. Quote checks each
 * UTF-8 sequence and escapes quotes, backslashes and control characters.
 */
#include "JsonWriter.h"

#include "STBase.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Length of the valid UTF-8 sequence starting at text[i], 0 when it is not valid.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    // Overlong forms (code point below the minimum for the length), values above U+10FFFF,
    // surrogates and truncated sequences all give 0. For example, C0 80 decodes to 0, which is
    // below 0x80, so it is rejected.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    unsigned minimum;
    unsigned codepoint;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) { length = 2; minimum = 0x80; codepoint = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; minimum = 0x800; codepoint = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; minimum = 0x10000; codepoint = lead & 0x07; }
    else return 0;
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codepoint = (codepoint << 6) | (byte(i + k) & 0x3F);
    }
    const bool surrogate = codepoint >= 0xD800 && codepoint <= 0xDFFF;
    return codepoint < minimum || codepoint > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string JsonWriter::Number(double value)
{
    return std::isfinite(value) ? ofdBase::STBase::Fmt(value) : "null";
}

std::string JsonWriter::Quote(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            // A bad byte becomes U+FFFD in UTF-8, and only that one byte is skipped, so the next
            // byte is checked on its own.
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out + "\"";
}

void JsonWriter::Separate()
{
    // At the top level, with no open container, no comma is ever written.
    if (m_hasItems.empty())
        return;
    if (m_hasItems.back())
        m_text += ',';
    m_hasItems.back() = true;
}

void JsonWriter::Key(const std::string& key)
{
    // Separate runs before the key, so the comma falls between whole key-value pairs.
    Separate();
    m_text += Quote(key) + ':';
}

JsonWriter& JsonWriter::BeginObject()
{
    Separate();
    m_text += '{';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    // Closes the innermost open container and drops its flag from the stack.
    m_text += '}';
    m_hasItems.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray(const std::string& key)
{
    Key(key);
    m_text += '[';
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    m_text += ']';
    m_hasItems.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Field(const std::string& key, const std::string& value)
{
    Key(key);
    m_text += Quote(value);
    return *this;
}

JsonWriter& JsonWriter::Field(const std::string& key, long long value)
{
    Key(key);
    m_text += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Field(const std::string& key, bool value)
{
    Key(key);
    m_text += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::StringItem(const std::string& value)
{
    Separate();
    m_text += Quote(value);
    return *this;
}

JsonWriter& JsonWriter::Raw(const std::string& json)
{
    Separate();
    m_text += json;
    return *this;
}

JsonWriter& JsonWriter::RawField(const std::string& key, const std::string& json)
{
    Key(key);
    m_text += json;
    return *this;
}

std::string JsonWriter::UtcTime(long long seconds)
{
    // gmtime_r converts the seconds to UTC, and the result is formatted as ISO 8601 with a Z
    // suffix.
    if (seconds == 0)
        return "null";
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return Quote(text);
}
