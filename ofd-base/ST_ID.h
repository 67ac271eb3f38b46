#pragma once

#include <cstdint>
#include <string>

namespace ofdBase {

// An object identifier. From text, identifiers 0 to 2147483647 are read; text that does
// not start with a number, a negative number and anything larger give 0.
class ST_ID {
public:
    ST_ID() = default;
    explicit ST_ID(uint64_t id) : m_id(id) {}
    explicit ST_ID(const std::string& text) : m_id(GetInstance(text)) {}
    static uint64_t GetInstance(const std::string& text);

    uint64_t GetID() const { return m_id; }
    void SetID(uint64_t id) { m_id = id; }
    std::string ToString() const { return std::to_string(m_id); }

private:
    uint64_t m_id = 0;
};

// A reference to an object by its identifier.
class ST_RefID {
public:
    ST_RefID() = default;
    explicit ST_RefID(const ST_ID& id) : m_ref(id) {}
    explicit ST_RefID(uint64_t id) : m_ref(id) {}
    static ST_RefID GetInstance(const std::string& text) { return ST_RefID(ST_ID::GetInstance(text)); }
    static ST_RefID GetInstance(uint64_t id) { return ST_RefID(id); }

    ST_ID GetRefID() const { return m_ref; }
    void SetRefID(const ST_ID& id) { m_ref = id; }
    std::string ToString() const { return m_ref.ToString(); }

private:
    ST_ID m_ref;
};

}  // namespace ofdBase
