/*
 * Picks one paint from an OFD colour in a fixed order: its pattern first, then its shading, then
 * its own value, then `fallback`, and no paint when neither value is a valid colour.
 */
#include "PaintMaker.h"

#include "PatternPainter.h"
#include "ShadingPainter.h"

namespace ofdRender {

Paint PaintMaker::Make(const QPainter& painter, const ofdBase::CT_Color* color, const QRectF& area,
                       const DrawScope& scope, const QColor& fallback) const
{
    if (color && color->GetPattern())
        return PatternPainter(m_context).Make(painter, *color->GetPattern(), scope);
    if (color && color->GetShading())
        return ShadingPainter(m_context.colors).Make(painter, *color->GetShading(), area);
    const QColor solid = color ? m_context.colors.ToQColor(*color) : QColor();
    const QColor chosen = solid.isValid() ? solid : fallback;
    return chosen.isValid() ? Paint{QBrush(chosen), std::nullopt, std::nullopt} : Paint();
}

}  // namespace ofdRender
