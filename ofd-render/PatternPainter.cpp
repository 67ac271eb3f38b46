#include "PatternPainter.h"

#include "Ctm.h"
#include "PageDrawer.h"

#include <algorithm>
#include <cmath>

namespace ofdRender {

namespace {

// Patterns inside pattern cells stop here; deeper nesting only comes from broken files.
constexpr int kMaxDepth = 8;
// Sides of a tile in pixels; a finer pattern is drawn coarser and smoothed.
constexpr int kMaxTileSide = 2048;
// Cells that overlap one tile, each way.
constexpr int kMaxOverlap = 32;

bool MirrorsColumns(const ofdBase::CT_Pattern& pattern)
{
    return pattern.reflectMethod == "Row" || pattern.reflectMethod == "RowAndColumn";
}

bool MirrorsRows(const ofdBase::CT_Pattern& pattern)
{
    return pattern.reflectMethod == "Column" || pattern.reflectMethod == "RowAndColumn";
}

double Step(double step, double size)
{
    return step > 0 ? step : size;
}

}  // namespace

Paint PatternPainter::Make(const QPainter& painter, const ofdBase::CT_Pattern& pattern, const DrawScope& scope) const
{
    if (!pattern.cell || !(pattern.width > 0) || !(pattern.height > 0) || scope.depth >= kMaxDepth)
        return Paint();
    const QSizeF period(Step(pattern.xStep, pattern.width) * (MirrorsColumns(pattern) ? 2 : 1),
                        Step(pattern.yStep, pattern.height) * (MirrorsRows(pattern) ? 2 : 1));
    // Pattern space to the painter's current space, through the page when it says so.
    QTransform toCurrent = CtmOf(pattern.ctm);
    if (pattern.relativeTo == "Page") {
        bool invertible = false;
        const QTransform pageToCurrent = scope.page * painter.worldTransform().inverted(&invertible);
        if (!invertible)
            return Paint();
        toCurrent *= pageToCurrent;
    }
    const QTransform toDevice = toCurrent * painter.worldTransform();
    const double resolution = std::sqrt(std::fabs(toDevice.determinant()));
    if (!(resolution > 0) || !std::isfinite(resolution))
        return Paint();
    const QSize pixels(std::clamp(static_cast<int>(std::ceil(period.width() * resolution)), 1, kMaxTileSide),
                       std::clamp(static_cast<int>(std::ceil(period.height() * resolution)), 1, kMaxTileSide));
    QBrush brush(Tile(pattern, period, pixels, scope));
    brush.setTransform(QTransform::fromScale(period.width() / pixels.width(), period.height() / pixels.height())
                       * toCurrent);
    return Paint{brush, std::nullopt};
}

QImage PatternPainter::Tile(const ofdBase::CT_Pattern& pattern, const QSizeF& period, const QSize& pixels,
                            const DrawScope& scope) const
{
    QImage tile(pixels, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(pixels.width() / period.width(), pixels.height() / period.height());
    const double xStep = Step(pattern.xStep, pattern.width);
    const double yStep = Step(pattern.yStep, pattern.height);
    const int cellsX = MirrorsColumns(pattern) ? 2 : 1;
    const int cellsY = MirrorsRows(pattern) ? 2 : 1;
    // Cells starting before the tile reach into it when a cell is wider than its step.
    const int firstX = 1 - std::min(static_cast<int>(std::ceil(pattern.width / xStep)), kMaxOverlap);
    const int firstY = 1 - std::min(static_cast<int>(std::ceil(pattern.height / yStep)), kMaxOverlap);
    const PageDrawer drawer(m_context);
    DrawScope cellScope{scope.depth + 1, std::string(), painter.worldTransform()};
    for (int j = firstY; j < cellsY; ++j) {
        for (int i = firstX; i < cellsX; ++i) {
            painter.save();
            painter.translate(i * xStep, j * yStep);
            if (MirrorsColumns(pattern) && (i % 2 + 2) % 2 == 1) {
                painter.translate(pattern.width, 0);
                painter.scale(-1, 1);
            }
            if (MirrorsRows(pattern) && (j % 2 + 2) % 2 == 1) {
                painter.translate(0, pattern.height);
                painter.scale(1, -1);
            }
            painter.setClipRect(QRectF(0, 0, pattern.width, pattern.height), Qt::IntersectClip);
            drawer.DrawUnits(painter, pattern.cell->GetvecGraphicUnit(), cellScope);
            painter.restore();
        }
    }
    return tile;
}

}  // namespace ofdRender
