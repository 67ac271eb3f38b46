/*
 * Turns an OFD shading into a Paint in the painter's current space. Make rejects non-finite
 * geometry and sends Gouraud kinds to Gouraud; the others get their stops from Stops and go to
 * Radial or Axial, which, unless the shading extends both ways, also set coverage, the region the
 * gradient may paint, and Radial can add an inset brush for part of it. Gouraud fills the
 * triangles from Triangles into an image at device resolution and returns it as an image brush.
 */
#include "ShadingPainter.h"

#include "RadialCoverage.h"

#include <QImage>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace ofdRender {

namespace {

// Gouraud shadings are interpolated into at most this many pixels; a larger area is
// interpolated coarser and smoothed when drawn.
constexpr double kMaxShadingPixels = 4.0e6;
// Gouraud vertices beyond any real shading only come from broken files.
constexpr size_t kMaxVertices = 100000;
// Pixels visited while interpolating one shading, overlapping triangles counted again;
// triangles past it are left out.
constexpr double kMaxShadingWork = 64.0e6;

bool Repeats(const ofdBase::CT_Shading& shading)
{
    return shading.mapType == "Repeat" || shading.mapType == "Reflect";
}

QGradient::Spread SpreadOf(const ofdBase::CT_Shading& shading)
{
    if (shading.mapType == "Repeat")
        return QGradient::RepeatSpread;
    if (shading.mapType == "Reflect")
        return QGradient::ReflectSpread;
    return QGradient::PadSpread;
}

// Extend 1 opens the start side, 2 the end side, 3 both; any other value opens neither.
bool ExtendsBefore(const ofdBase::CT_Shading& shading)
{
    return shading.extend == 1 || shading.extend == 3;
}

bool ExtendsAfter(const ofdBase::CT_Shading& shading)
{
    return shading.extend == 2 || shading.extend == 3;
}

std::array<QPointF, 4> Corners(const QRectF& rect)
{
    return {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()};
}

}  // namespace

Paint ShadingPainter::Make(const QPainter& painter, const ofdBase::CT_Shading& shading, const QRectF& area) const
{
    using Kind = ofdBase::CT_Shading::Kind;
    for (double value : {shading.startX, shading.startY, shading.endX, shading.endY, shading.startRadius,
                         shading.endRadius, shading.mapUnit, shading.angle}) {
        if (!std::isfinite(value))
            return Paint();
    }
    if (shading.kind == Kind::Gouraud || shading.kind == Kind::LaGouraud)
        return Gouraud(painter, shading, area);
    const QGradientStops stops = Stops(shading);
    if (stops.isEmpty())
        return Paint();
    return shading.kind == Kind::Radial ? Radial(shading, stops, area) : Axial(shading, stops, area);
}

// Segments without a position are spread evenly; positions never go back.
QGradientStops ShadingPainter::Stops(const ofdBase::CT_Shading& shading) const
{
    QGradientStops stops;
    const size_t count = shading.segments.size();
    double last = 0;
    for (size_t i = 0; i < count; ++i) {
        const ofdBase::CT_ColorSegment& segment = shading.segments[i];
        const QColor color = m_colors.ToQColor(*segment.color);
        if (!color.isValid())
            continue;
        // Skipped invalid colours still count here, so spacing is over all segments. Example:
        // three segments with positions -1, 0.2, -1 get 0, 0.2 and 1; positions 0.6 then 0.3 give
        // 0.6 twice, since max keeps them from going back.
        const double even = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        last = std::max(last, std::clamp(segment.position >= 0 ? segment.position : even, 0.0, 1.0));
        stops.push_back({last, color});
    }
    return stops;
}

Paint ShadingPainter::Axial(const ofdBase::CT_Shading& shading, const QGradientStops& stops, const QRectF& area) const
{
    const QPointF start(shading.startX, shading.startY);
    const QPointF end(shading.endX, shading.endY);
    const double length = QLineF(start, end).length();
    // Written as a negation so NaN also fails; equal start and end points give an empty paint.
    if (!(length > 0))
        return Paint();
    const QPointF along = (end - start) / length;
    // Example: a Repeat or Reflect axis of 100 with MapUnit 25 lays the stops over the first 25
    // units and repeats or reflects them beyond; a MapUnit of 100 or more leaves a single padded
    // run.
    const bool repeats = Repeats(shading) && shading.mapUnit > 0 && shading.mapUnit < length;
    QLinearGradient gradient(start, repeats ? start + along * shading.mapUnit : end);
    gradient.setStops(stops);
    gradient.setSpread(repeats ? SpreadOf(shading) : QGradient::PadSpread);
    Paint paint{QBrush(gradient), std::nullopt, std::nullopt};
    if (ExtendsBefore(shading) && ExtendsAfter(shading))
        return paint;

    // The band between the lines through start and end across the axis, reaching past
    // the painted area on every open side.
    const QPointF across(-along.y(), along.x());
    double lowAlong = 0, highAlong = length, lowAcross = 0, highAcross = 0;
    for (const QPointF& corner : Corners(area)) {
        const QPointF d = corner - start;
        const double a = QPointF::dotProduct(d, along);
        const double c = QPointF::dotProduct(d, across);
        lowAlong = std::min(lowAlong, a);
        highAlong = std::max(highAlong, a);
        lowAcross = std::min(lowAcross, c);
        highAcross = std::max(highAcross, c);
    }
    // A closed side stops exactly at the line through start or end; an open one runs one unit past
    // the farthest corner of the area, as the across limits do on both sides.
    const double from = ExtendsBefore(shading) ? lowAlong - 1 : 0;
    const double to = ExtendsAfter(shading) ? highAlong + 1 : length;
    const auto at = [&](double a, double c) { return start + along * a + across * c; };
    QPainterPath band;
    band.addPolygon(QPolygonF({at(from, lowAcross - 1), at(to, lowAcross - 1), at(to, highAcross + 1),
                               at(from, highAcross + 1)}));
    paint.coverage = band;
    return paint;
}

Paint ShadingPainter::Radial(const ofdBase::CT_Shading& shading, const QGradientStops& stops, const QRectF& area) const
{
    const QPointF start(shading.startX, shading.startY);
    const QPointF end(shading.endX, shading.endY);
    const double startRadius = std::max(shading.startRadius, 0.0);
    const double endRadius = std::max(shading.endRadius, 0.0);
    // An end radius of zero (negative radii count as zero) gives an empty paint.
    if (!(endRadius > 0))
        return Paint();
    // Repeated shadings lay their colours over MapUnit of the radius, then again.
    const double span = endRadius - startRadius;
    // Example: radii 0 to 40 with MapUnit 10 give part 0.25: the gradient's outer circle has
    // radius 10 and its centre a quarter of the way from start to end.
    const double part = Repeats(shading) && shading.mapUnit > 0 && shading.mapUnit < span ? shading.mapUnit / span : 1.0;
    QRadialGradient gradient(start + (end - start) * part, startRadius + span * part, start, startRadius);
    gradient.setStops(stops);
    gradient.setSpread(part < 1.0 ? SpreadOf(shading) : QGradient::PadSpread);
    QBrush brush(gradient);

    // An eccentric shading has ellipses, their major axis at Angle degrees.
    const double eccentricity = std::clamp(shading.eccentricity, 0.0, 0.999);
    QTransform shape;
    shape.translate(end.x(), end.y());
    shape.rotate(shading.angle);
    shape.scale(1, std::sqrt(1 - eccentricity * eccentricity));
    // Read from the last call back, points are moved so the end centre is the origin, squashed
    // across, turned by Angle and moved back, so the end centre stays in place.
    shape.translate(-end.x(), -end.y());
    brush.setTransform(shape);
    Paint paint{brush, std::nullopt, std::nullopt};
    if (ExtendsBefore(shading) && ExtendsAfter(shading))
        return paint;

    paint.coverage =
        shape.map(RadialCoverage({start, startRadius}, {end, endRadius}, ExtendsBefore(shading), ExtendsAfter(shading),
                                 shape.inverted().mapRect(area)));
    // When the centres part faster than the radii grow, every point inside the end circle
    // also lies on a circle past it, and the gradient takes the last such circle's colour.
    // Stopping at the end, the point takes the nearer of its circles: the last one of the
    // same shading run backwards, from the end circle to the start.
    const double moves = QLineF(start, end).length();
    // Only a shading that stops at the end, does not repeat and whose centres move farther than
    // the radii change needs the inset.
    if (ExtendsAfter(shading) || part < 1.0 || !(moves > std::fabs(span)))
        return paint;
    QRadialGradient backwards(start, startRadius, end, endRadius);
    // Each stop at t goes to 1 − t: stops (0 red, 0.3 blue, 1 green) become (0 green, 0.7 blue, 1
    // red), with t = 0 now at the end circle.
    for (auto stop = stops.crbegin(); stop != stops.crend(); ++stop)
        backwards.setColorAt(1 - stop->first, stop->second);
    QPainterPath endDisc;
    endDisc.addEllipse(end, endRadius, endRadius);
    endDisc = shape.map(endDisc);
    // The inset paints the part of the coverage inside the end disc, with the same ellipse
    // transform; the plain brush keeps the rest.
    paint.inset = Paint::Inset{QBrush(backwards), paint.coverage->intersected(endDisc)};
    paint.inset->brush.setTransform(shape);
    paint.coverage = paint.coverage->subtracted(endDisc);
    return paint;
}

// Gouraud: each vertex with edge flag 0 starts a triangle with the two after it; flag 1
// makes a triangle of the last one's second and third vertices and itself, flag 2 of its
// first and third. LaGouraud: a grid of VerticesPerRow columns, two triangles a cell.
std::vector<ShadingPainter::Triangle> ShadingPainter::Triangles(const ofdBase::CT_Shading& shading) const
{
    std::vector<Vertex> vertices;
    // Vertices past kMaxVertices are dropped; one non-finite coordinate drops every triangle.
    for (size_t i = 0; i < shading.points.size() && i < kMaxVertices; ++i) {
        const ofdBase::CT_ShadingPoint& p = shading.points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return {};
        vertices.push_back({QPointF(p.x, p.y), m_colors.ToQColor(*p.color)});
    }
    std::vector<Triangle> triangles;
    if (shading.kind == ofdBase::CT_Shading::Kind::LaGouraud) {
        // A negative VerticesPerRow counts as zero; fewer than two columns make no cell.
        const size_t columns = static_cast<size_t>(std::max(shading.verticesPerRow, 0));
        if (columns < 2)
            return triangles;
        // Only complete pairs of rows make cells: with 3 columns and 8 vertices only row 0
        // qualifies, giving 2 cells and 4 triangles and leaving the last two vertices unused.
        for (size_t row = 0; (row + 2) * columns <= vertices.size(); ++row) {
            for (size_t column = 0; column + 1 < columns; ++column) {
                const Vertex& a = vertices[row * columns + column];
                const Vertex& b = vertices[row * columns + column + 1];
                const Vertex& c = vertices[(row + 1) * columns + column];
                const Vertex& d = vertices[(row + 1) * columns + column + 1];
                triangles.push_back({a, b, c});
                triangles.push_back({b, d, c});
            }
        }
        return triangles;
    }
    for (size_t i = 0; i < vertices.size();) {
        const int flag = shading.points[i].edgeFlag;
        // A vertex with a nonzero flag but no earlier triangle starts a fresh one as flag 0 would.
        if (flag == 0 || triangles.empty()) {
            if (i + 3 > vertices.size())
                break;
            triangles.push_back({vertices[i], vertices[i + 1], vertices[i + 2]});
            i += 3;
            continue;
        }
        const Triangle last = triangles.back();
        // Example: after triangle (A, B, C), vertex D makes (B, C, D) with flag 1 and (A, C, D)
        // with any other nonzero flag.
        triangles.push_back(flag == 1 ? Triangle{last[1], last[2], vertices[i]} : Triangle{last[0], last[2], vertices[i]});
        ++i;
    }
    return triangles;
}

Paint ShadingPainter::Gouraud(const QPainter& painter, const ofdBase::CT_Shading& shading, const QRectF& area) const
{
    const std::vector<Triangle> triangles = Triangles(shading);
    // The back colour is only used when the shading extends; it fills every image pixel that no
    // triangle covers.
    const QColor back = shading.backColor && shading.extend != 0 ? m_colors.ToQColor(*shading.backColor) : QColor();
    if (triangles.empty() && !back.isValid())
        return Paint();
    const QTransform toDevice = painter.worldTransform();
    const QPaintDevice* device = painter.device();
    // The area in device pixels, cut to the device and to the clip's bounding rectangle, is the
    // only part interpolated.
    QRectF target = toDevice.mapRect(area).intersected(QRectF(0, 0, device->width(), device->height()));
    if (painter.hasClipping())
        target = target.intersected(toDevice.mapRect(painter.clipBoundingRect()));
    target = target.toAlignedRect();
    if (target.isEmpty())
        return Paint();
    // Example: a 4000 × 2000 target is 8e6 pixels, so scale is sqrt(0.5) ≈ 0.707 and the image is
    // 2829 × 1415, about 4e6 pixels; targets within the limit keep scale 1.
    const double scale = std::min(1.0, std::sqrt(kMaxShadingPixels / (target.width() * target.height())));
    QImage image(std::max(1, static_cast<int>(std::ceil(target.width() * scale))),
                 std::max(1, static_cast<int>(std::ceil(target.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    image.fill(back.isValid() ? back : QColor(Qt::transparent));
    // Object space to the pixels of the image.
    const QTransform toImage = toDevice * QTransform::fromTranslate(-target.x(), -target.y()) * QTransform::fromScale(scale, scale);

    double work = 0;
    for (const Triangle& triangle : triangles) {
        const QPointF a = toImage.map(triangle[0].point);
        const QPointF b = toImage.map(triangle[1].point);
        const QPointF c = toImage.map(triangle[2].point);
        const double area2 = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
        if (!(std::fabs(area2) >= 1e-12) || !std::isfinite(area2))
            continue;
        const QRectF bounds = QPolygonF({a, b, c}).boundingRect().intersected(QRectF(image.rect()));
        if (bounds.isEmpty())
            continue;
        const QRect box = bounds.toAlignedRect().intersected(image.rect());
        work += static_cast<double>(box.width()) * box.height();
        // The triangle that crosses the limit and all after it are left out.
        if (work > kMaxShadingWork)
            break;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPointF p(x + 0.5, y + 0.5);
                // Barycentric weights from the pixel centre, divided by the signed area so either
                // winding gives positive weights inside.
                const double wa = ((b.x() - p.x()) * (c.y() - p.y()) - (c.x() - p.x()) * (b.y() - p.y())) / area2;
                const double wb = ((c.x() - p.x()) * (a.y() - p.y()) - (a.x() - p.x()) * (c.y() - p.y())) / area2;
                const double wc = 1 - wa - wb;
                // The small tolerance draws pixels on shared edges; a later triangle overwrites an
                // earlier one where they overlap.
                if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                    continue;
                const auto mix = [&](auto channel) {
                    const double value = wa * channel(triangle[0].color) + wb * channel(triangle[1].color)
                                       + wc * channel(triangle[2].color);
                    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
                };
                const int alpha = mix([](const QColor& k) { return k.alphaF() * 255; });
                line[x] = qPremultiply(qRgba(mix([](const QColor& k) { return k.redF() * 255; }),
                                             mix([](const QColor& k) { return k.greenF() * 255; }),
                                             mix([](const QColor& k) { return k.blueF() * 255; }), alpha));
            }
        }
    }
    QBrush brush(image);
    // The inverse of toImage places image pixels back in the painter's current space, so the brush
    // lines up with what is painted there.
    brush.setTransform(toImage.inverted());
    return Paint{brush, std::nullopt, std::nullopt};
}

}  // namespace ofdRender
