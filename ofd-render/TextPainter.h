#pragma once

#include "DrawScope.h"
#include "DrawStyle.h"
#include "FontCache.h"
#include "PaintMaker.h"
#include "RenderContext.h"
#include "TextLayout.h"

#include <QGlyphRun>
#include <QPainter>

#include <vector>

namespace ofdRender {

// Draws one text object. The painter's transform already maps the object's own space
// (millimetres, after its CTM) to the device. Every character is placed at its text
// code's X and Y advanced by DeltaX and DeltaY, or by the font's own advance where the
// lists end; glyph indices of an embedded font are used where the object maps them.
// Control characters (a line break, a tab) take their place but draw nothing. When the
// context collects text, the characters are handed to it instead of being drawn.
class TextPainter {
public:
    explicit TextPainter(const RenderContext& context) : m_context(context), m_paints(context) {}
    bool DrawText(QPainter& painter, const ofdBase::CT_Text& text, const DrawStyle& style, const DrawScope& scope) const;

private:
    // Fill and stroke in the painter's space when the glyphs are laid out.
    struct Paints {
        Paint fill;
        Paint stroke;
        double lineWidth;
    };
    void DrawGlyphs(QPainter& painter, const ofdBase::CT_Text& text, const std::vector<PlacedGlyph>& glyphs,
                    const Paints& paints) const;
    void DrawSearchableText(QPainter& painter, const ofdBase::CT_Text& text,
                            const std::vector<std::vector<LaidOutCharacter>>& codes,
                            const FontCache::ResolvedFont* asText) const;
    bool NeedsOutlines(const ofdBase::CT_Text& text, const QRawFont& font, const Paints& paints) const;

    const RenderContext& m_context;
    PaintMaker m_paints;
};

}  // namespace ofdRender
