#include "Paint.h"

namespace ofdRender {

Paint Paint::Rebased(const QTransform& from, const QTransform& to) const
{
    bool invertible = false;
    const QTransform change = from * to.inverted(&invertible);
    if (!invertible)
        return Paint();
    Paint rebased = *this;
    rebased.brush.setTransform(brush.transform() * change);
    if (coverage)
        rebased.coverage = change.map(*coverage);
    return rebased;
}

void Paint::Fill(QPainter& painter, const QPainterPath& path) const
{
    if (IsNone())
        return;
    painter.save();
    if (coverage)
        painter.setClipPath(*coverage, Qt::IntersectClip);
    painter.fillPath(path, brush);
    painter.restore();
}

void Paint::Stroke(QPainter& painter, const QPainterPath& path, QPen pen) const
{
    if (IsNone())
        return;
    pen.setBrush(brush);
    painter.save();
    if (coverage)
        painter.setClipPath(*coverage, Qt::IntersectClip);
    painter.strokePath(path, pen);
    painter.restore();
}

}  // namespace ofdRender
