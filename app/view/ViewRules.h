#pragma once

#include "ST_Box.h"

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVector>

// The arithmetic of the display window, free of widgets: zoom steps, fitting, rotation and
// the tiles of large pages.
namespace ViewRules {

constexpr float kStartRatio = 1.25f;
// Zoom ratios outside these bounds (typed in the zoom box or given by fitting a tiny page)
// are brought to the nearest bound.
constexpr float kMinRatio = 0.10f;
constexpr float kMaxRatio = 16.0f;
float ClampRatio(float ratio);

// The next percentage of the step list 10, 25, 50, 75, 100, 125, 150, 200, 250, 300, 400,
// 800, 1600 above (below) `percent`; `percent` itself beyond the last (first) step.
int ZoomInPercent(int percent);
int ZoomOutPercent(int percent);

// The ratio that makes a page of `pageExtent` pixels at `ratio` fill `available` pixels.
float FitRatio(float ratio, int available, int pageExtent);

int RotateClockwise(int angle);
int RotateCounterClockwise(int angle);

// Page images larger than this many device pixels are drawn in tiles of kTileSize square.
constexpr qint64 kTileThresholdPixels = 4096LL * 4096;
constexpr int kTileSize = 1024;
bool NeedsTiles(const QSize& deviceSize);
// The tiles of a page image of `deviceSize` that cross `visible` (device pixels of the image).
QVector<QRect> TilesIn(const QSize& deviceSize, const QRect& visible);

// The point in page millimetres under `labelPixel` of a page label showing the page box at
// `ratio` and turned clockwise by `angle` degrees.
QPointF PagePointAt(const ofdBase::ST_Box& pageBoxMm, float ratio, int angle, const QPointF& labelPixel);

// Width in pixels of a seal `widthMm` wide on a page shown at `ratio`.
int SealPixelWidth(double widthMm, float ratio);

}  // namespace ViewRules
