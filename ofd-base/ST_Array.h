#pragma once

#include <string>
#include <vector>

namespace ofdBase {

// A space-separated list as OFD writes numbers, matrices and dash patterns.
class ST_Array {
public:
    ST_Array() = default;
    explicit ST_Array(const std::string& text);
    static ST_Array GetInstance(const std::string& text);

    size_t Size() const { return m_items.size(); }
    std::vector<std::string> GetArray() const { return m_items; }
    void SetArray(const std::vector<std::string>& items) { m_items = items; }
    void Add(const std::string& item) { m_items.push_back(item); }

    // Each item must be a whole number text; otherwise std::invalid_argument or std::out_of_range.
    std::vector<double> ToDouble() const;
    std::vector<int> ToInt() const;
    std::vector<float> ToCtm() const;
    std::vector<float> ToPix() const;

    // A 6-item CTM "a b c d e f" as the rows (a, b, 0), (c, d, 0), (e, f, 1); -1 unless 6 items.
    int ToMtx(double m[3][3]) const;
    // This matrix times `other`; empty unless both hold 6 items.
    ST_Array MtxMul(const ST_Array& other) const;
    static ST_Array UnitCIM();

    // Every item followed by one space.
    std::string ToString() const;
    // Diagnostic three-line form; empty unless 6 items.
    std::string MtxToString() const;

private:
    std::vector<std::string> m_items;
};

}  // namespace ofdBase
