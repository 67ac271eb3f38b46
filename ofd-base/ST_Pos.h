#pragma once

#include <string>

namespace ofdBase {

// A point in millimetres; GetX and GetY answer pixels at the current zoom.
class ST_Pos {
public:
    ST_Pos() = default;
    ST_Pos(double x, double y) : m_x(x), m_y(y) {}
    // "x y"; any other item count leaves (0, 0); a non-number item throws std::invalid_argument.
    explicit ST_Pos(const std::string& text);
    static ST_Pos GetInstance(const std::string& text);
    static ST_Pos GetInstance(double x, double y);

    double GetX() const;
    double GetY() const;
    void SetX(double mm) { m_x = mm; }
    void SetY(double mm) { m_y = mm; }
    std::string ToString() const;

private:
    double m_x = 0;
    double m_y = 0;
};

}  // namespace ofdBase
