/*
 * Implements ST_Array: the text is split on single spaces into string items, which are turned into
 * numbers only when asked. A 6-item array is treated as a 2D affine matrix for multiplying and
 * printing. Every numeric conversion throws on an item that is not entirely a number.
 */
#include "ST_Array.h"

#include "STBase.h"

namespace ofdBase {

ST_Array::ST_Array(const std::string& text)
{
    STBase::Split(text, " ", m_items);
}

ST_Array ST_Array::GetInstance(const std::string& text)
{
    return ST_Array(text);
}

std::vector<double> ST_Array::ToDouble() const
{
    std::vector<double> values;
    values.reserve(m_items.size());
    for (const std::string& item : m_items)
        values.push_back(STBase::ParseDouble(item));
    return values;
}

std::vector<int> ST_Array::ToInt() const
{
    std::vector<int> values;
    values.reserve(m_items.size());
    for (const std::string& item : m_items)
        values.push_back(STBase::ParseInt(item));
    return values;
}

std::vector<float> ST_Array::ToCtm() const
{
    std::vector<float> values;
    values.reserve(m_items.size());
    for (double v : ToDouble())
        values.push_back(static_cast<float>(v));
    return values;
}

std::vector<float> ST_Array::ToPix() const
{
    std::vector<float> values;
    values.reserve(m_items.size());
    // Each millimetre value goes through ConvertToPix, so the results follow the ZoomLevel at call
    // time.
    for (double v : ToDouble())
        values.push_back(STBase::ConvertToPix(static_cast<float>(v)));
    return values;
}

int ST_Array::ToMtx(double m[3][3]) const
{
    if (m_items.size() != 6)
        return -1;
    const std::vector<double> v = ToDouble();
    const double rows[3][3] = {{v[0], v[1], 0}, {v[2], v[3], 0}, {v[4], v[5], 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = rows[r][c];
    return 0;
}

ST_Array ST_Array::MtxMul(const ST_Array& other) const
{
    double a[3][3];
    double b[3][3];
    if (ToMtx(a) != 0 || other.ToMtx(b) != 0)
        return ST_Array();
    double c[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            c[r][k] = a[r][0] * b[0][k] + a[r][1] * b[1][k] + a[r][2] * b[2][k];
    ST_Array product;
    for (const double v : {c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1]})
        product.Add(STBase::Fmt(v));
    return product;
}

ST_Array ST_Array::UnitCIM()
{
    return ST_Array("1 0 0 1 0 0");
}

std::string ST_Array::ToString() const
{
    std::string text;
    for (const std::string& item : m_items)
        text += item + " ";
    return text;
}

std::string ST_Array::MtxToString() const
{
    double m[3][3];
    if (ToMtx(m) != 0)
        return {};
    std::string text;
    for (const auto& row : m) {
        for (const double v : row)
            text += "\t" + STBase::Fmt(v);
        text += "\n";
    }
    return text;
}

}  // namespace ofdBase
