#pragma once

#include "ColorConverter.h"
#include "Paint.h"

#include <QGradient>

#include <array>
#include <vector>

namespace ofdRender {

// Paints with a shading. Axial and radial shadings become gradients, limited to the
// span between their start and end where they do not extend; Gouraud shadings are
// interpolated across their triangles at the device's resolution.
class ShadingPainter {
public:
    explicit ShadingPainter(const ColorConverter& colors) : m_colors(colors) {}
    // The paint in the painter's current space; `area` bounds what will be painted there.
    Paint Make(const QPainter& painter, const ofdBase::CT_Shading& shading, const QRectF& area) const;

private:
    struct Vertex {
        QPointF point;
        QColor color;
    };
    using Triangle = std::array<Vertex, 3>;

    QGradientStops Stops(const ofdBase::CT_Shading& shading) const;
    Paint Axial(const ofdBase::CT_Shading& shading, const QGradientStops& stops, const QRectF& area) const;
    Paint Radial(const ofdBase::CT_Shading& shading, const QGradientStops& stops, const QRectF& area) const;
    std::vector<Triangle> Triangles(const ofdBase::CT_Shading& shading) const;
    Paint Gouraud(const QPainter& painter, const ofdBase::CT_Shading& shading, const QRectF& area) const;

    const ColorConverter& m_colors;
};

}  // namespace ofdRender
