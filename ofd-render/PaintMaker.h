#pragma once

#include "DrawScope.h"
#include "Paint.h"
#include "RenderContext.h"

namespace ofdRender {

// Turns an OFD colour into a paint: its value, or the pattern or shading it holds.
class PaintMaker {
public:
    explicit PaintMaker(const RenderContext& context) : m_context(context) {}
    // The paint in the painter's current space (the painted object's). `area` bounds what
    // will be painted there. Without a colour, or with a value that is no colour, the
    // paint is `fallback` (no paint when that is invalid).
    Paint Make(const QPainter& painter, const ofdBase::CT_Color* color, const QRectF& area, const DrawScope& scope,
               const QColor& fallback) const;

private:
    const RenderContext& m_context;
};

}  // namespace ofdRender
