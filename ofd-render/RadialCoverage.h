#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace ofdRender {

struct Circle {
    QPointF centre;
    double radius = 0;
};

// Where a radial shading between two circles paints: the circles in between (t from 0 at
// `start` to 1 at `end`, centre and radius interpolated) and, where the shading extends,
// those beyond either end while their radius stays positive. A point lies on one of these
// circles unless it is inside both the first and the last of them, so the region is the
// cone of the two end circles less their common part. An end that extends for ever is
// taken far enough beyond `area` that the difference cannot show inside it.
QPainterPath RadialCoverage(const Circle& start, const Circle& end, bool extendsBefore, bool extendsAfter,
                            const QRectF& area);

}  // namespace ofdRender
