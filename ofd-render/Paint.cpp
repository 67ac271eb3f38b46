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
    if (inset) {
        rebased.inset->brush.setTransform(inset->brush.transform() * change);
        rebased.inset->region = change.map(inset->region);
    }
    return rebased;
}

void Paint::Fill(QPainter& painter, const QPainterPath& path) const
{
    Apply(painter, [&](const QBrush& with) { FillPath(painter, path, with); });
}

void Paint::Stroke(QPainter& painter, const QPainterPath& path, QPen pen) const
{
    Apply(painter, [&](const QBrush& with) {
        if (with.style() == Qt::TexturePattern && !pen.isCosmetic()) {
            FillPath(painter, QPainterPathStroker(pen).createStroke(path), with);
        } else {
            pen.setBrush(with);
            painter.strokePath(path, pen);
        }
    });
}

void Paint::Apply(QPainter& painter, const std::function<void(const QBrush&)>& draw) const
{
    if (IsNone())
        return;
    painter.save();
    if (coverage)
        painter.setClipPath(*coverage, Qt::IntersectClip);
    draw(brush);
    painter.restore();
    if (!inset)
        return;
    painter.save();
    painter.setClipPath(inset->region, Qt::IntersectClip);
    draw(inset->brush);
    painter.restore();
}

}  // namespace ofdRender
