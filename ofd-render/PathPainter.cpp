#include "PathPainter.h"

#include "PathData.h"
#include "Units.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ofdRender {

namespace {

constexpr double kDefaultMiterLimit = 4.234;

Qt::PenJoinStyle JoinOf(int join)
{
    switch (join) {
    case 1: return Qt::RoundJoin;
    case 2: return Qt::BevelJoin;
    default: return Qt::MiterJoin;
    }
}

Qt::PenCapStyle CapOf(int cap)
{
    switch (cap) {
    case 1: return Qt::RoundCap;
    case 2: return Qt::SquareCap;
    default: return Qt::FlatCap;
    }
}

double DeviceScale(const QPainter& painter)
{
    const QTransform t = painter.worldTransform();
    return std::sqrt(std::fabs(t.m11() * t.m22() - t.m12() * t.m21()));
}

}  // namespace

bool PathPainter::DrawPath(QPainter& painter, const ofdBase::CT_Path& path, const DrawStyle& style,
                           const DrawScope& scope) const
{
    const QPainterPath shape = ParseAbbreviatedData(path.GetAbbreviatedData());
    const double reach = std::max(style.lineWidth, ofdBase::kDefaultLineWidthMm);
    const QRectF area = shape.boundingRect().adjusted(-reach, -reach, reach, reach);
    // A path fills only in a colour it is given, and strokes in black unless given one.
    if (path.GetFill() && style.fillColor) {
        QPainterPath filled = shape;
        filled.setFillRule(path.GetRule() == "Even-Odd" ? Qt::OddEvenFill : Qt::WindingFill);
        m_paints.Make(painter, &*style.fillColor, area, scope, QColor()).Fill(painter, filled);
    }
    if (path.GetStroke()) {
        const ofdBase::CT_Color* color = style.strokeColor ? &*style.strokeColor : nullptr;
        m_paints.Make(painter, color, area, scope, Qt::black).Stroke(painter, shape, StrokePen(painter, style));
    }
    return true;
}

QPen PathPainter::StrokePen(const QPainter& painter, const DrawStyle& style)
{
    const double width = style.lineWidth > 0 ? style.lineWidth : ofdBase::kDefaultLineWidthMm;
    QPen pen(Qt::black, width);
    pen.setJoinStyle(JoinOf(style.join));
    pen.setCapStyle(CapOf(style.cap));
    pen.setMiterLimit((style.miterLimit > 0 ? style.miterLimit : kDefaultMiterLimit) / width);

    // Dash lengths are in millimetres; the pen counts them in line widths.
    QVector<qreal> dashes;
    try {
        for (double length : style.dashPattern.ToDouble())
            dashes.push_back(std::max(length, 0.0) / width);
    } catch (const std::exception&) {
        dashes.clear();
    }
    // A pattern whose dashes are far below a device pixel (or all zero) would only cost
    // time; such a line is drawn solid.
    const double shortest = dashes.isEmpty() ? 0 : *std::min_element(dashes.begin(), dashes.end());
    const double total = std::accumulate(dashes.begin(), dashes.end(), 0.0);
    if (dashes.size() >= 2 && total * width * DeviceScale(painter) >= 1.0 && shortest >= 0) {
        if (dashes.size() % 2)
            dashes += dashes;
        pen.setDashPattern(dashes);
        pen.setDashOffset(style.dashOffset / width);
    }
    // A line thinner than a device pixel is still shown, one pixel wide.
    if (width * DeviceScale(painter) < 1.0) {
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
    }
    return pen;
}

}  // namespace ofdRender
