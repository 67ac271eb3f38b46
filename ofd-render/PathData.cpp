/*
 * Parses OFD abbreviated path data into a painter path, token by token. Each whitespace-separated
 * word is either a one-letter command or an operand. Operands gather until the current command's
 * count is reached, and are then applied and cleared, so further operands repeat the command.
 * Elliptical arcs are turned from endpoint form into centre form and added as cubic curves.
 */
#include "PathData.h"

#include "STBase.h"

#include <QTransform>

#include <cmath>
#include <sstream>
#include <vector>

namespace ofdRender {

namespace {

// Far beyond any drawn shape; a path with more operands is not drawn at all.
constexpr size_t kMaxPathOperands = 1000000;

// Zero for 'C' and before any command, so operands in those places are skipped rather than
// collected.
int OperandCount(char command)
{
    switch (command) {
    case 'M': case 'S': case 'L': return 2;
    case 'Q': return 4;
    case 'B': return 6;
    case 'A': return 7;
    default: return 0;
    }
}

bool IsCommand(const std::string& token)
{
    return token.size() == 1 && std::string("MSLQBAC").find(token[0]) != std::string::npos;
}

// Appends an SVG-style elliptical arc from the current point to (x, y).
void ArcTo(QPainterPath& path, double rx, double ry, double rotationDeg, bool largeArc, bool sweep, double x, double y)
{
    const QPointF p0 = path.currentPosition();
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // A zero radius or an arc ending where it starts becomes a straight line, which also keeps the
    // divisions by rx, ry and den below from dividing by zero.
    if (rx == 0 || ry == 0 || (p0.x() == x && p0.y() == y)) {
        path.lineTo(x, y);
        return;
    }
    const double phi = rotationDeg * M_PI / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (p0.x() - x) / 2;
    const double dy = (p0.y() - y) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Radii too small to join the two points are scaled up just enough: with rx = ry = 1 between
    // points 4 apart, x1 = 2 and lambda = 4, so both radii become 2.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Clamped at zero because rounding can leave num slightly negative once the radii have been
    // scaled to fit exactly.
    double coef = std::sqrt(std::max(0.0, num / den));
    if (largeArc == sweep)
        coef = -coef;
    const double cx1 = coef * rx * y1 / ry;
    const double cy1 = -coef * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (p0.x() + x) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (p0.y() + y) / 2;
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // The sweep flag fixes the sign of delta; an angle going the other way round gains or loses a
    // full turn.
    if (!sweep && delta > 0)
        delta -= 2 * M_PI;
    else if (sweep && delta < 0)
        delta += 2 * M_PI;

    // The arc on the unit circle, then scaled, rotated and moved onto the ellipse.
    QPainterPath unit;
    unit.moveTo(std::cos(theta1), std::sin(theta1));
    // Qt's arc angles run the opposite way to atan2 in this y-down space, so both angles are
    // negated.
    unit.arcTo(QRectF(-1, -1, 2, 2), -theta1 * 180.0 / M_PI, -delta * 180.0 / M_PI);
    QTransform toEllipse;
    toEllipse.translate(cx, cy);
    toEllipse.rotate(rotationDeg);
    toEllipse.scale(rx, ry);
    const QPainterPath arc = toEllipse.map(unit);
    // Element 0 is the move onto the arc's start, which is already the current point; curve
    // elements come in triples.
    for (int i = 1; i < arc.elementCount(); ++i) {
        const QPainterPath::Element e = arc.elementAt(i);
        if (e.type == QPainterPath::CurveToElement && i + 2 < arc.elementCount()) {
            path.cubicTo(e, arc.elementAt(i + 1), arc.elementAt(i + 2));
            i += 2;
        } else {
            path.lineTo(e);
        }
    }
    path.lineTo(x, y);
}

void Apply(QPainterPath& path, char command, const std::vector<double>& v)
{
    switch (command) {
    case 'M': case 'S': path.moveTo(v[0], v[1]); break;
    case 'L': path.lineTo(v[0], v[1]); break;
    case 'Q': path.quadTo(v[0], v[1], v[2], v[3]); break;
    case 'B': path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
    case 'A': ArcTo(path, v[0], v[1], v[2], v[3] != 0, v[4] != 0, v[5], v[6]); break;
    default: break;
    }
}

}  // namespace

QPainterPath ParseAbbreviatedData(const std::string& data)
{
    QPainterPath path;
    std::istringstream in(data);
    char command = 0;
    std::vector<double> operands;
    size_t operandsRead = 0;
    for (std::string token; in >> token;) {
        if (IsCommand(token)) {
            command = token[0];
            // A new command drops any operands left over from an unfinished previous one.
            operands.clear();
            if (command == 'C')
                path.closeSubpath();
            continue;
        }
        if (OperandCount(command) == 0)
            continue;
        // Counted over the whole string, so the limit bounds the total work; going past it
        // discards everything built so far.
        if (++operandsRead > kMaxPathOperands)
            return QPainterPath();
        operands.push_back(ofdBase::STBase::LeadingDouble(token));
        if (static_cast<int>(operands.size()) == OperandCount(command)) {
            Apply(path, command, operands);
            operands.clear();
        }
    }
    return path;
}

}  // namespace ofdRender
