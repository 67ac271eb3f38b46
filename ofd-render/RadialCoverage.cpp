#include "RadialCoverage.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ofdRender {

namespace {

// Points on each circle's outline when the cone is traced; the ends of the cone lie on them.
constexpr int kOutlinePoints = 256;

Circle At(const Circle& start, const Circle& end, double t)
{
    return {start.centre + (end.centre - start.centre) * t, start.radius + (end.radius - start.radius) * t};
}

// The parameter of the last circle past `from` (t = 0 or 1) going in `direction` (±1): where
// the radius shrinks to nothing, else where the circles lie wholly beyond `reach` millimetres
// or cover all of it.
double OpenEnd(const Circle& start, const Circle& end, double from, double direction, double reach)
{
    const Circle base = At(start, end, from);
    const double grows = (end.radius - start.radius) * direction;
    const double moves = QLineF(start.centre, end.centre).length();
    if (grows < 0)
        return from + direction * base.radius / -grows;
    const double outpace = grows > moves ? grows - moves : std::max(moves, grows);
    const double steps = std::min(2 * (reach + base.radius) / std::max(outpace, 1e-9), 1e4);
    return from + direction * steps;
}

QPainterPath Disc(const Circle& circle)
{
    QPainterPath disc;
    disc.addEllipse(circle.centre, circle.radius, circle.radius);
    return disc;
}

double Cross(const QPointF& o, const QPointF& a, const QPointF& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The convex hull of two discs, as a polygon through points of their outlines.
QPainterPath Hull(const Circle& a, const Circle& b)
{
    std::vector<QPointF> points;
    for (const Circle& circle : {a, b}) {
        for (int i = 0; i < kOutlinePoints; ++i) {
            const double angle = 2 * M_PI * i / kOutlinePoints;
            points.push_back(circle.centre + QPointF(std::cos(angle), std::sin(angle)) * circle.radius);
        }
    }
    std::sort(points.begin(), points.end(),
              [](const QPointF& p, const QPointF& q) { return p.x() < q.x() || (p.x() == q.x() && p.y() < q.y()); });
    std::vector<QPointF> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k);
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(hull.begin(), hull.end())));
    path.closeSubpath();
    return path;
}

}  // namespace

QPainterPath RadialCoverage(const Circle& start, const Circle& end, bool extendsBefore, bool extendsAfter,
                            const QRectF& area)
{
    QRectF bounds = area;
    for (const Circle& c : {start, end})
        bounds |= QRectF(c.centre.x() - c.radius, c.centre.y() - c.radius, 2 * c.radius, 2 * c.radius);
    const double reach = std::hypot(bounds.width(), bounds.height()) + 1;
    const Circle first = extendsBefore ? At(start, end, OpenEnd(start, end, 0, -1, reach)) : start;
    const Circle last = extendsAfter ? At(start, end, OpenEnd(start, end, 1, 1, reach)) : end;
    return Hull(first, last).subtracted(Disc(first).intersected(Disc(last)));
}

}  // namespace ofdRender
