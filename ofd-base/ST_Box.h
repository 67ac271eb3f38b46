#pragma once

#include "ST_Pos.h"

#include <string>

namespace ofdBase {

// A rectangle in millimetres: top-left corner, width and height. Getters without
// "Raw" answer pixels at the current zoom.
class ST_Box {
public:
    ST_Box() = default;
    ST_Box(double x, double y, double width, double height);
    // "x y w h"; any other item count gives all zeros; a non-number item throws std::invalid_argument.
    explicit ST_Box(const std::string& text);
    static ST_Box GetInstance(const std::string& text);

    float GetRawLX() const { return static_cast<float>(m_x); }
    float GetRawLY() const { return static_cast<float>(m_y); }
    float GetRawWidth() const { return static_cast<float>(m_width); }
    float GetRawHeight() const { return static_cast<float>(m_height); }

    double GetTopLeftX() const;
    double GetTopLeftY() const;
    double GetWidth() const;
    double GetHeight() const;

    void SetTopLeftX(double mm) { m_x = mm; }
    void SetTopLeftY(double mm) { m_y = mm; }
    void SetWidth(double mm) { m_width = mm; }
    void SetHeight(double mm) { m_height = mm; }

    ST_Pos GetTopLeftPos() const { return ST_Pos(m_x, m_y); }
    std::string ToString() const;

private:
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
};

}  // namespace ofdBase
