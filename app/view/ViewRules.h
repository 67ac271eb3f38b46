#pragma once

#include "ST_Box.h"

#include <QPointF>
#include <QVector>

// The arithmetic of the display window, free of widgets: zoom steps, fitting, rotation,
// where pages lie in the scrolled column and which pages the controller keeps around the
// current one. Pages are counted from 1.
namespace ViewRules {

constexpr float kStartRatio = 1.25f;
// Zoom ratios outside these bounds (typed in the zoom box or given by fitting a tiny page)
// are brought to the nearest bound.
constexpr float kMinRatio = 0.25f;
constexpr float kMaxRatio = 4.0f;
float ClampRatio(float ratio);

// The next percentage of the step list 50, 75, 100, 125, 150, 200, 250, 300 above (below)
// `percent`; `percent` itself beyond the last (first) step.
int ZoomInPercent(int percent);
int ZoomOutPercent(int percent);

// The ratio that makes a page of `pageExtent` pixels at `ratio` fill `available` pixels.
float FitRatio(float ratio, int available, int pageExtent);

int RotateClockwise(int angle);
int RotateCounterClockwise(int angle);

// Top of page `page` in a column of page heights separated by `spacing`; page 1 is at 0.
int OffsetOfPage(const QVector<int>& heights, int spacing, int page);
// The page at scroll position `offset`: the first page whose bottom (with its spacing) lies
// below it, the last page beyond the end, 0 for a negative offset or no pages.
int PageAtOffset(const QVector<int>& heights, int spacing, int offset);

// The pages rendered for current page `current`, in order: current, next, previous, the
// one after next; pages outside 1…total are skipped.
QVector<int> PagesToRender(int current, int total);
// Cached pages dropped when the current page becomes `current`: those outside
// current − 2 … current + 2.
QVector<int> PagesToDrop(const QVector<int>& cached, int current);

// The point in page millimetres under `labelPixel` of a page label showing the page box at
// `ratio` and turned clockwise by `angle` degrees.
QPointF PagePointAt(const ofdBase::ST_Box& pageBoxMm, float ratio, int angle, const QPointF& labelPixel);

// Width in pixels of a seal `widthMm` wide on a page shown at `ratio`.
int SealPixelWidth(double widthMm, float ratio);

}  // namespace ViewRules
