#include "ViewRules.h"

#include "PageGeometry.h"
#include "Units.h"

#include <algorithm>
#include <climits>

namespace ViewRules {

namespace {

// The zoom steps in percent, with sentinels at both ends.
const int kSteps[] = {0, 50, 75, 100, 125, 150, 200, 250, 300, INT_MAX};
constexpr int kStepCount = sizeof kSteps / sizeof kSteps[0];

}  // namespace

float ClampRatio(float ratio) { return std::clamp(ratio, kMinRatio, kMaxRatio); }

int ZoomInPercent(int percent)
{
    for (int i = 0; i + 1 < kStepCount - 1; ++i)
        if (kSteps[i] <= percent && percent < kSteps[i + 1])
            return kSteps[i + 1];
    return percent;
}

int ZoomOutPercent(int percent)
{
    for (int k = 1; k + 1 < kStepCount; ++k)
        if (kSteps[k] < percent && percent <= kSteps[k + 1])
            return kSteps[k];
    return percent;
}

float FitRatio(float ratio, int available, int pageExtent)
{
    if (pageExtent <= 0 || available <= 0)
        return ratio;
    return ClampRatio(ratio * static_cast<float>(available) / static_cast<float>(pageExtent));
}

int RotateClockwise(int angle) { return (angle + 90) % 360; }

int RotateCounterClockwise(int angle) { return angle < 90 ? angle + 270 : angle - 90; }

int OffsetOfPage(const QVector<int>& heights, int spacing, int page)
{
    const int last = std::min(page, static_cast<int>(heights.size()));
    int offset = 0;
    for (int i = 0; i + 1 < last; ++i)
        offset += heights[i] + spacing;
    return offset;
}

int PageAtOffset(const QVector<int>& heights, int spacing, int offset)
{
    if (offset < 0 || heights.isEmpty())
        return 0;
    for (int i = 0; i < heights.size(); ++i) {
        offset -= heights[i] + spacing;
        if (offset < 0)
            return i + 1;
    }
    return heights.size();
}

QVector<int> PagesToRender(int current, int total)
{
    QVector<int> pages;
    for (int page : {current, current + 1, current - 1, current + 2})
        if (page >= 1 && page <= total)
            pages.append(page);
    return pages;
}

QVector<int> PagesToDrop(const QVector<int>& cached, int current)
{
    QVector<int> dropped;
    for (int page : cached)
        if (page < current - 2 || page > current + 2)
            dropped.append(page);
    return dropped;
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
