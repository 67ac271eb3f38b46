/*
 * The zoom, fit, rotation and tiling arithmetic for the display window, kept apart from any
 * widget. Zoom works in whole percents over one fixed step table. Fitting and clamping work on
 * float ratios. Tiling splits a large page image on a fixed square grid. PagePointAt and
 * SealPixelWidth scale the ratio by ofdBase::kViewerZoomFactor, the same product the window gives
 * its scroll area, so their results match what is on screen.
 */
#include "ViewRules.h"

#include "PageGeometry.h"
#include "Units.h"

#include <algorithm>
#include <climits>

namespace ViewRules {

namespace {

// The zoom steps in percent, with sentinels at both ends.
const int kSteps[] = {0, 10, 25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 800, 1600, INT_MAX};
// Fifteen entries, the two sentinels included; both loops below stop by this count.
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

}  // namespace

float ClampRatio(float ratio) { return std::clamp(ratio, kMinRatio, kMaxRatio); }

// The loop stops at i = 12, so the highest result is 1600. For example, 125 matches 125 <= 125 <
// 150 and gives 150, and 0 to 9 give 10. Percents of 1600 and above, and negative ones, come back
// unchanged.
int ZoomInPercent(int percent)
{
    for (int i = 0; i + 1 < kStepCount - 1; ++i)
        if (kSteps[i] <= percent && percent < kSteps[i + 1])
            return kSteps[i + 1];
    return percent;
}

// The loop runs k = 1..13, so 10 is the lowest result and the INT_MAX sentinel catches everything
// above 1600. For example, 125 matches 100 < 125 <= 125 and gives 100, and 5000 gives 1600.
// Percents of 10 or less come back unchanged.
int ZoomOutPercent(int percent)
{
    for (int k = 1; k + 1 < kStepCount; ++k)
        if (kSteps[k] < percent && percent <= kSteps[k + 1])
            return kSteps[k];
    return percent;
}

float FitRatio(float ratio, int available, int pageExtent)
{
    // A page or view with no extent would divide by zero, so the ratio is kept as it is.
    if (pageExtent <= 0 || available <= 0)
        return ratio;
    // For example, ratio 1.25 with a page 1125 pixels tall in 900 available pixels gives 1.25 *
    // 900 / 1125 = 1.0.
    return ClampRatio(ratio * static_cast<float>(available) / static_cast<float>(pageExtent));
}

int RotateClockwise(int angle) { return (angle + 90) % 360; }

// Expects an angle in 0..359; 0 gives 270 and 90 gives 0.
int RotateCounterClockwise(int angle) { return angle < 90 ? angle + 270 : angle - 90; }

bool NeedsTiles(const QSize& deviceSize)
{
    // The product is taken in 64 bits because width times height of a large image can exceed int.
    return static_cast<qint64>(deviceSize.width()) * deviceSize.height() > kTileThresholdPixels;
}

QVector<QRect> TilesIn(const QSize& deviceSize, const QRect& visible)
{
    QVector<QRect> tiles;
    // Clipping to the image first also makes left and top non-negative, so the integer division
    // below rounds down onto the grid.
    const QRect part = visible.intersected(QRect(QPoint(0, 0), deviceSize));
    if (part.isEmpty())
        return tiles;
    // Starts on the tile grid line at or before the visible edge. For example, visible x
    // 1500..2600 gives tiles at x 1024 and 2048.
    for (int y = part.top() / kTileSize * kTileSize; y <= part.bottom(); y += kTileSize)
        for (int x = part.left() / kTileSize * kTileSize; x <= part.right(); x += kTileSize)
            tiles.append(QRect(x, y, kTileSize, kTileSize).intersected(QRect(QPoint(0, 0), deviceSize)));
    return tiles;
}

QPointF PagePointAt(const ofdBase::ST_Box& pageBoxMm, float ratio, int angle, const QPointF& labelPixel)
{
    return ofdRender::PageGeometry(pageBoxMm, ratio * ofdBase::kViewerZoomFactor, angle).ToPage(labelPixel);
}

int SealPixelWidth(double widthMm, float ratio)
{
    return static_cast<int>(widthMm * ofdRender::PageGeometry::PixelsPerMm(ratio * ofdBase::kViewerZoomFactor));
}

}  // namespace ViewRules
