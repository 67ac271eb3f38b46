/*
 * Draws a path object. Its abbreviated data is parsed once and filled, when asked, with the path's
 * fill colour or else its draw parameter's. It is then stroked with a pen built from the path's
 * own attributes, each falling back to the draw parameter and then to defaults. Only the fill copy
 * carries the fill rule.
 */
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

// The square root of the world transform's area scale, that is, device pixels per unit along a
// side; a uniform scale of 10 gives 10.
double DeviceScale(const QPainter& painter)
{
    const QTransform t = painter.worldTransform();
    return std::sqrt(std::fabs(t.m11() * t.m22() - t.m12() * t.m21()));
}

}  // namespace

bool PathPainter::DrawPath(QPainter& painter, const ofdBase::CT_Path& path) const
{
    const QPainterPath shape = ParseAbbreviatedData(path.GetAbbreviatedData());
    const ofdBase::CT_DrawParam* param =
        m_context.reader.GetResourceLocator().GetDrawParam(path.GetDrawParam().ToString());
    if (path.GetFill()) {
        const QColor fill = FillColor(path, param);
        if (fill.isValid()) {
            QPainterPath filled = shape;
            // Any rule other than exactly "Even-Odd" fills by winding.
            filled.setFillRule(path.GetRule() == "Even-Odd" ? Qt::OddEvenFill : Qt::WindingFill);
            painter.fillPath(filled, fill);
        }
    }
    if (path.GetStroke())
        painter.strokePath(shape, StrokePen(painter, path, param));
    return true;
}

QColor PathPainter::FillColor(const ofdBase::CT_Path& path, const ofdBase::CT_DrawParam* param) const
{
    const QColor own = m_context.colors.ToQColor(path.GetFillColor());
    if (own.isValid() || !param || !param->fillColor)
        return own;
    return m_context.colors.ToQColor(*param->fillColor);
}

QPen PathPainter::StrokePen(const QPainter& painter, const ofdBase::CT_Path& path,
                            const ofdBase::CT_DrawParam* param) const
{
    QColor color = m_context.colors.ToQColor(path.GetStrokeColor());
    if (!color.isValid() && param && param->strokeColor)
        color = m_context.colors.ToQColor(*param->strokeColor);
    if (!color.isValid())
        color = Qt::black;

    double width = path.GetLineWidth() > 0 ? path.GetLineWidth() : (param ? param->lineWidth : ofdBase::kDefaultLineWidthMm);
    if (!(width > 0))
        width = ofdBase::kDefaultLineWidthMm;
    QPen pen(color, width);
    // A negative value means the path sets no join, so the draw parameter's join is taken; without
    // a parameter the negative value reaches JoinOf and becomes a miter.
    const int join = path.GetJoin().GetValue() >= 0 || !param ? path.GetJoin().GetValue()
                                                               : ofdBase::LineJoinType::GetInstance(param->join).GetValue();
    const int cap = path.GetCap().GetValue() >= 0 || !param ? path.GetCap().GetValue()
                                                             : ofdBase::LineCapType::GetInstance(param->cap).GetValue();
    pen.setJoinStyle(JoinOf(join));
    pen.setCapStyle(CapOf(cap));
    // Qt counts the miter limit in pen widths, so the path's limit is divided by the width: 4.234
    // at a 0.5 width gives about 8.47.
    pen.setMiterLimit((path.GetMiterLimit() > 0 ? path.GetMiterLimit() : kDefaultMiterLimit) / width);

    // Dash lengths are in millimetres; the pen counts them in line widths.
    QVector<qreal> dashes;
    // Any exception while reading the pattern leaves no dashes, and the line is drawn solid.
    try {
        for (double length : path.GetDashPattern().ToDouble())
            dashes.push_back(std::max(length, 0.0) / width);
    } catch (const std::exception&) {
        dashes.clear();
    }
    // A pattern whose dashes are far below a device pixel (or all zero) would only cost
    // time; such a line is drawn solid.
    const double shortest = dashes.isEmpty() ? 0 : *std::min_element(dashes.begin(), dashes.end());
    const double total = std::accumulate(dashes.begin(), dashes.end(), 0.0);
    if (dashes.size() >= 2 && total * width * DeviceScale(painter) >= 1.0 && shortest >= 0) {
        // Qt needs dash and gap pairs, so an odd count is repeated once: 3, 1, 2 becomes 3, 1, 2,
        // 3, 1, 2.
        if (dashes.size() % 2)
            dashes += dashes;
        pen.setDashPattern(dashes);
        pen.setDashOffset(path.GetDashOffset() / width);
    }
    // A line thinner than a device pixel is still shown, one pixel wide.
    if (width * DeviceScale(painter) < 1.0) {
        // A cosmetic pen ignores the transform, so a width of 1.0 is one device pixel.
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
    }
    return pen;
}

}  // namespace ofdRender
