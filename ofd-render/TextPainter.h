#pragma once

#include "FontCache.h"
#include "RenderContext.h"

#include <QGlyphRun>
#include <QPainter>

#include <vector>

namespace ofdRender {

// Draws one text object. The painter's transform already maps the object's own space
// (millimetres, after its CTM) to the device. Every character is placed at its text
// code's X and Y advanced by DeltaX and DeltaY, or by the font's own advance where the
// lists end; glyph indices of an embedded font are used where the object maps them.
class TextPainter {
public:
    explicit TextPainter(const RenderContext& context) : m_context(context) {}
    bool DrawText(QPainter& painter, const ofdBase::CT_Text& text) const;

    // One glyph to draw: its font, index and pen position in millimetres.
    struct PlacedGlyph {
        const QRawFont* font;
        quint32 index;
        QPointF position;
    };
    // The glyphs of one text code, in the object's space.
    std::vector<PlacedGlyph> Layout(const ofdBase::CT_Text& text, size_t codeIndex,
                                    const FontCache::ResolvedFont& font) const;

private:
    void DrawGlyphs(QPainter& painter, const ofdBase::CT_Text& text, const std::vector<PlacedGlyph>& glyphs) const;
    bool NeedsOutlines(const ofdBase::CT_Text& text, const QRawFont& font) const;

    const RenderContext& m_context;
};

}  // namespace ofdRender
