#pragma once

#include "FontCache.h"
#include "GraphicUnits.h"

#include <QPointF>
#include <QRawFont>
#include <QRectF>

#include <vector>

namespace ofdRender {

// One glyph to draw: its font, index and pen position in the object's space (millimetres),
// and the horizontal scale that fits it into its place.
struct PlacedGlyph {
    const QRawFont* font;
    quint32 index;
    QPointF position;
    double fit = 1.0;
};

// One character of a text code where the text painter puts it. Its glyphs are the
// character's own or those the object's glyph mappings give it; control characters and
// characters a mapping leaves without glyphs have none.
struct LaidOutCharacter {
    uint character = 0;  // UCS-4
    QPointF origin;      // pen position on the baseline, object space
    double width = 0;    // advance of its glyphs, millimetres
    std::vector<PlacedGlyph> glyphs;
};

// Places the characters of one text code: each at the code's X and Y advanced by DeltaX
// and DeltaY, or by the font's own advance along the reading direction where the lists
// end. `fonts` gives the fallback for characters `font` lacks. A substituted font's glyph
// wider than the room its character has (to the next character, or to the Boundary's
// edge for the last) is narrowed to fit, as the named font's glyph would have.
std::vector<LaidOutCharacter> LayOutTextCode(const ofdBase::CT_Text& text, size_t codeIndex,
                                             const FontCache::ResolvedFont& font, FontCache& fonts);

// The cell a laid-out character covers in the object's space: its advance wide, from the
// font's ascent above the baseline to its descent below, turned with the character direction.
QPolygonF CharacterCell(const ofdBase::CT_Text& text, const LaidOutCharacter& character, const QRawFont& font);

// A control character (a line break, a tab): it takes its place in the text but is no glyph.
bool IsControl(uint character);

}  // namespace ofdRender
