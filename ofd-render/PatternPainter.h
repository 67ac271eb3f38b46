#pragma once

#include "DrawScope.h"
#include "Paint.h"
#include "RenderContext.h"

namespace ofdRender {

// Paints with a tiling pattern: the cell's objects are drawn once into a tile at the
// device's resolution (two cells each way where cells are mirrored, neighbours that
// overlap it included) and the tile repeats under the pattern's CTM.
class PatternPainter {
public:
    explicit PatternPainter(const RenderContext& context) : m_context(context) {}
    // The paint in the painter's current space (the painted object's).
    Paint Make(const QPainter& painter, const ofdBase::CT_Pattern& pattern, const DrawScope& scope) const;

private:
    QImage Tile(const ofdBase::CT_Pattern& pattern, const QSizeF& period, const QSize& pixels, const DrawScope& scope) const;

    const RenderContext& m_context;
};

}  // namespace ofdRender
