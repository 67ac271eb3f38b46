#pragma once

#include <string>
#include <vector>

// Builds one JSON text. Strings are UTF-8; bytes that are not valid UTF-8 (file names
// from a hostile package) become U+FFFD so the output always parses.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray(const std::string& key);
    JsonWriter& EndArray();
    JsonWriter& Field(const std::string& key, const std::string& value);
    JsonWriter& Field(const std::string& key, long long value);
    JsonWriter& Field(const std::string& key, bool value);
    JsonWriter& StringItem(const std::string& value);
    // An array item, or a field value, that is already JSON text.
    JsonWriter& Raw(const std::string& json);
    JsonWriter& RawField(const std::string& key, const std::string& json);
    const std::string& Text() const { return m_text; }

    static std::string Quote(const std::string& text);
    // "YYYY-MM-DDThh:mm:ssZ" of seconds since the epoch, quoted; null for 0 (no time).
    static std::string UtcTime(long long seconds);
    // A number as JSON writes it; null for infinities and NaN, which JSON cannot hold.
    static std::string Number(double value);

private:
    void Separate();
    void Key(const std::string& key);

    std::string m_text;
    std::vector<bool> m_hasItems;
};
