#include "Paint.h"

namespace ofdRender {

namespace {

// Fills with the brush's texture laid out by its own transform. The PDF writer ignores a
// texture brush's transform (it would lay a tile of 2048 pixels over 2048 millimetres), so
// the painter takes the transform instead and the path is mapped back through it.
void FillPath(QPainter& painter, const QPainterPath& path, const QBrush& brush)
{
    bool invertible = false;
    const QTransform inverse = brush.transform().inverted(&invertible);
    if (brush.style() != Qt::TexturePattern || brush.transform().isIdentity() || !invertible) {
        painter.fillPath(path, brush);
        return;
    }
    QBrush untransformed = brush;
    untransformed.setTransform(QTransform());
    painter.setTransform(brush.transform(), true);
    painter.fillPath(inverse.map(path), untransformed);
}

}  // namespace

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
    FillPath(painter, path, brush);
    painter.restore();
}

void Paint::Stroke(QPainter& painter, const QPainterPath& path, QPen pen) const
{
    if (IsNone())
        return;
    painter.save();
    if (coverage)
        painter.setClipPath(*coverage, Qt::IntersectClip);
    if (brush.style() == Qt::TexturePattern && !pen.isCosmetic()) {
        FillPath(painter, QPainterPathStroker(pen).createStroke(path), brush);
    } else {
        pen.setBrush(brush);
        painter.strokePath(path, pen);
    }
    painter.restore();
}

}  // namespace ofdRender
