/*
 * Turns a tiling pattern into a brush. Make checks the pattern's sizes and the nesting limits,
 * finds how pattern space maps to the painter and the device, and sizes a tile to the device
 * resolution. Tile draws the cells into that tile, and the brush transform maps tile pixels back
 * to pattern units and then into the painter's space. Cells are drawn by PageDrawer one pattern
 * level deeper, which bounds nested patterns.
 */
#include "PatternPainter.h"

#include "Ctm.h"
#include "PageDrawer.h"

#include <algorithm>
#include <cmath>

namespace ofdRender {

namespace {

// Sides of a tile in pixels; a finer pattern is drawn coarser and smoothed.
constexpr double kMaxTileSide = 2048;
// Cells that overlap one tile, each way, beyond its own.
constexpr double kMaxOverlap = 4;
// A pattern's cell may itself paint with a pattern, whose cell may not: each level
// multiplies the work of the one above.
constexpr int kMaxPatternNesting = 2;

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
    // A step of zero or less puts cells edge to edge, one cell size apart.
    return step > 0 ? step : size;
}

}  // namespace

Paint PatternPainter::Make(const QPainter& painter, const ofdBase::CT_Pattern& pattern, const DrawScope& scope) const
{
    const auto usable = [](double length) { return length > 0 && std::isfinite(length); };
    if (!pattern.cell || !usable(pattern.width) || !usable(pattern.height) || !usable(Step(pattern.xStep, pattern.width))
        || !usable(Step(pattern.yStep, pattern.height)) || scope.depth >= kMaxNesting || scope.patterns >= kMaxPatternNesting)
        return Paint();
    const QSizeF period(Step(pattern.xStep, pattern.width) * (MirrorsColumns(pattern) ? 2 : 1),
                        Step(pattern.yStep, pattern.height) * (MirrorsRows(pattern) ? 2 : 1));
    // Pattern space to the painter's current space, through the page when it says so.
    QTransform toCurrent = CtmOf(pattern.ctm);
    if (pattern.relativeTo == "Page") {
        bool invertible = false;
        // Page to device, then device back to the painter's current space, gives page to current.
        const QTransform pageToCurrent = scope.page * painter.worldTransform().inverted(&invertible);
        if (!invertible)
            return Paint();
        toCurrent *= pageToCurrent;
    }
    const QTransform toDevice = toCurrent * painter.worldTransform();
    // Pixels per pattern unit, averaged over both axes: a CTM scaling by 2 under a device scale of
    // 10 gives 20.
    const double resolution = std::sqrt(std::fabs(toDevice.determinant()));
    if (!(resolution > 0) || !std::isfinite(resolution))
        return Paint();
    const auto side = [&](double length) {
        // Each side is at least one pixel and at most kMaxTileSide; a 5-unit period at resolution
        // 20 gives 100 pixels.
        return static_cast<int>(std::clamp(std::ceil(length * resolution), 1.0, kMaxTileSide));
    };
    const QSize pixels(side(period.width()), side(period.height()));
    QBrush brush(Tile(pattern, period, pixels, scope));
    // Tile pixels go back to period units first, so the tile repeats once per period: 100 pixels
    // over 5 units scale by 0.05.
    brush.setTransform(QTransform::fromScale(period.width() / pixels.width(), period.height() / pixels.height())
                       * toCurrent);
    return Paint{brush, std::nullopt, std::nullopt};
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
    const int firstX = -static_cast<int>(std::clamp(std::ceil(pattern.width / xStep) - 1, 0.0, kMaxOverlap));
    const int firstY = -static_cast<int>(std::clamp(std::ceil(pattern.height / yStep) - 1, 0.0, kMaxOverlap));
    const PageDrawer drawer(m_context);
    // Cell contents nest one level deeper in both counters, and the tile painter's scaling serves
    // as their page transform.
    const DrawScope cellScope{scope.depth + 1, scope.patterns + 1, std::string(), painter.worldTransform()};
    for (int j = firstY; j < cellsY; ++j) {
        for (int i = firstX; i < cellsX; ++i) {
            painter.save();
            painter.translate(i * xStep, j * yStep);
            // (i % 2 + 2) % 2 keeps the parity right for negative i, where i % 2 is -1; a mirrored
            // cell moves one width over before flipping, so it stays in its own box.
            if (MirrorsColumns(pattern) && (i % 2 + 2) % 2 == 1) {
                painter.translate(pattern.width, 0);
                painter.scale(-1, 1);
            }
            if (MirrorsRows(pattern) && (j % 2 + 2) % 2 == 1) {
                painter.translate(0, pattern.height);
                painter.scale(1, -1);
            }
            // Each cell is clipped to its own width and height, so content outside its box never
            // reaches the tile.
            painter.setClipRect(QRectF(0, 0, pattern.width, pattern.height), Qt::IntersectClip);
            drawer.DrawUnits(painter, pattern.cell->GetvecGraphicUnit(), cellScope);
            painter.restore();
        }
    }
    return tile;
}

}  // namespace ofdRender
