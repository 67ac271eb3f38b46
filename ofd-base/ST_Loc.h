#pragma once

#include <string>

namespace ofdBase {

// A path inside the package as written in the XML: absolute when it starts with "/",
// otherwise relative to a base the reader of the path chooses.
class ST_Loc {
public:
    ST_Loc() = default;
    explicit ST_Loc(const std::string& text) : m_loc(text) {}
    static ST_Loc GetInstance(const std::string& text) { return ST_Loc(text); }

    std::string GetLoc() const { return m_loc; }
    std::string ToString() const { return m_loc; }
    void SetLoc(const std::string& text) { m_loc = text; }

    std::string GetFileName() const;
    std::string Parent() const;
    bool EndWith(const std::string& suffix) const;
    // Appends a path part with exactly one "/" between; an empty path stays empty.
    void Cat(const std::string& part);
    void Cat(const ST_Loc& other) { Cat(other.m_loc); }

private:
    std::string m_loc;
};

}  // namespace ofdBase
