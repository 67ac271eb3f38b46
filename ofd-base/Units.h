#pragma once

namespace ofdBase {

// The viewer draws a page at its zoom ratio times this factor, so that 100 % shows a page at
// 96.48 pixels per inch (about 3.798 pixels per millimetre), close to its printed size on a
// common screen.
constexpr float kViewerZoomFactor = 1.34f;

// Line width in millimetres of a path or an outlined text that gives none (0.353 mm is one
// typographic point).
constexpr double kDefaultLineWidthMm = 0.353;

// Device pixels per millimetre at a zoom level (72 pixels per inch at zoom 1).
constexpr double PixelsPerMm(double zoom)
{
    return zoom * 72.0 / 25.4;
}

}  // namespace ofdBase
