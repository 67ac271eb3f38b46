/*
 * Implements ST_Pos: it parses "x y" millimetre text, converts each coordinate to pixels at the
 * current zoom, and writes them back as text.
 */
#include "ST_Pos.h"

#include "STBase.h"

#include <vector>

namespace ofdBase {

ST_Pos::ST_Pos(const std::string& text)
{
    std::string trimmed = text;
    STBase::Trim(trimmed);
    std::vector<std::string> items;
    STBase::Split(trimmed, " ", items);
    // Empty items from doubled spaces count, so "1  2" has three items and leaves the point at (0,
    // 0).
    if (items.size() != 2)
        return;
    STBase::Trim(items[0]);
    STBase::Trim(items[1]);
    m_x = STBase::ParseDouble(items[0]);
    m_y = STBase::ParseDouble(items[1]);
}

ST_Pos ST_Pos::GetInstance(const std::string& text)
{
    return ST_Pos(text);
}

ST_Pos ST_Pos::GetInstance(double x, double y)
{
    return ST_Pos(x, y);
}

double ST_Pos::GetX() const
{
    return STBase::ConvertToPix(static_cast<float>(m_x));
}

double ST_Pos::GetY() const
{
    return STBase::ConvertToPix(static_cast<float>(m_y));
}

std::string ST_Pos::ToString() const
{
    // Fmt writes six significant digits, so ToString can lose precision.
    return STBase::Fmt(m_x) + " " + STBase::Fmt(m_y);
}

}  // namespace ofdBase
