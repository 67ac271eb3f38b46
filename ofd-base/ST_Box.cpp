/*
 * Implements ST_Box: it parses "x y w h" millimetre text, converts each value to pixels at the
 * current zoom, and writes the four values back as text.
 */
#include "ST_Box.h"

#include "STBase.h"

#include <vector>

namespace ofdBase {

ST_Box::ST_Box(double x, double y, double width, double height)
    : m_x(x), m_y(y), m_width(width), m_height(height)
{
}

ST_Box::ST_Box(const std::string& text)
{
    std::string trimmed = text;
    STBase::Trim(trimmed);
    std::vector<std::string> items;
    // Only outer spaces are trimmed, and Split keeps empty items. So "1  2 3 4" has five items and
    // leaves the box all zeros.
    STBase::Split(trimmed, " ", items);
    if (items.size() != 4)
        return;
    m_x = STBase::ParseDouble(items[0]);
    m_y = STBase::ParseDouble(items[1]);
    m_width = STBase::ParseDouble(items[2]);
    m_height = STBase::ParseDouble(items[3]);
}

ST_Box ST_Box::GetInstance(const std::string& text)
{
    return ST_Box(text);
}

double ST_Box::GetTopLeftX() const
{
    return STBase::ConvertToPix(static_cast<float>(m_x));
}

double ST_Box::GetTopLeftY() const
{
    return STBase::ConvertToPix(static_cast<float>(m_y));
}

double ST_Box::GetWidth() const
{
    return STBase::ConvertToPix(static_cast<float>(m_width));
}

double ST_Box::GetHeight() const
{
    return STBase::ConvertToPix(static_cast<float>(m_height));
}

std::string ST_Box::ToString() const
{
    // Fmt writes six significant digits, so values with more digits do not survive a round trip.
    return STBase::Fmt(m_x) + " " + STBase::Fmt(m_y) + " " + STBase::Fmt(m_width) + " " + STBase::Fmt(m_height);
}

}  // namespace ofdBase
