#include "TextLayout.h"

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace ofdRender {

namespace {

// Glyph indices that the object's glyph mappings give for each character position of a
// code of `characters` characters. Each glyph takes the place of one character of its
// mapping, in order; glyphs beyond the mapping's characters follow its last character,
// and characters beyond its glyphs draw nothing. Mappings reaching past the code are cut
// at its end.
std::map<int, std::vector<quint32>> MappedGlyphs(const ofdBase::CT_Text& text, size_t codeIndex, int characters)
{
    std::map<int, std::vector<quint32>> mapped;
    for (const ofdBase::CT_CGTransfrom& t : text.GetCGTransforms()) {
        const int first = t.GetCodePosition();
        if (t.GetTextCodeIndex() != codeIndex || t.GetCodeCount() <= 0 || first < 0 || first >= characters)
            continue;
        std::vector<int> glyphs;
        try {
            glyphs = t.GetGlyphs().ToInt();
        } catch (const std::exception&) {
            continue;
        }
        const int count = std::min(t.GetCodeCount(), characters - first);
        for (int c = 0; c < count; ++c)
            mapped[first + c];
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const int position = first + std::min(static_cast<int>(std::min<size_t>(g, INT_MAX)), count - 1);
            mapped[position].push_back(static_cast<quint32>(std::max(glyphs[g], 0)));
        }
    }
    return mapped;
}

// Glyphs are narrowed to no less than this share of their width; past it they overflow.
constexpr double kNarrowestFit = 0.5;
// Overflow below this share of a glyph's width is left as the font draws it.
constexpr double kOverflowTolerance = 0.05;

// Narrows a horizontal character's glyphs to `room` millimetres when they overflow it.
void FitToRoom(LaidOutCharacter& character, double room)
{
    if (!(room > 0) || !(character.width > room * (1 + kOverflowTolerance)))
        return;
    const double fit = std::max(room / character.width, kNarrowestFit);
    for (PlacedGlyph& glyph : character.glyphs) {
        glyph.position.setX(character.origin.x() + (glyph.position.x() - character.origin.x()) * fit);
        glyph.fit = fit;
    }
    character.width *= fit;
}

}  // namespace

bool IsControl(uint character)
{
    return character < 0x20 || (character >= 0x7f && character < 0xa0);
}

std::vector<LaidOutCharacter> LayOutTextCode(const ofdBase::CT_Text& text, size_t codeIndex,
                                             const FontCache::ResolvedFont& font, FontCache& fonts)
{
    const ofdBase::TextCode& code = text.getTextCodes()[codeIndex];
    const QVector<uint> characters = QString::fromStdString(code.GetContent()).toUcs4();
    const std::vector<double> dx = code.GetDeltaXMm();
    const std::vector<double> dy = code.GetDeltaYMm();
    const std::map<int, std::vector<quint32>> mapped =
        font.embedded ? MappedGlyphs(text, codeIndex, characters.size()) : std::map<int, std::vector<quint32>>();
    const double unit = text.GetSize() / FontCache::kReferenceSize;
    const double readAngle = text.GetReadDirection() * M_PI / 180.0;
    const bool vertical = dx.empty() && !dy.empty();

    std::vector<LaidOutCharacter> laidOut;
    laidOut.reserve(static_cast<size_t>(characters.size()));
    QPointF pen(code.GetRawX(), code.GetRawY());
    for (int i = 0; i < characters.size(); ++i) {
        LaidOutCharacter& out = laidOut.emplace_back();
        out.character = characters[i];
        out.origin = pen;
        const auto place = [&](const QRawFont* raw, quint32 index) {
            out.glyphs.push_back(
                {raw, index, pen + QPointF(out.width * std::cos(readAngle), out.width * std::sin(readAngle))});
            out.width += raw->advancesForGlyphIndexes(QVector<quint32>{index}).value(0).x() * unit * text.GetHScale();
        };
        const auto found = mapped.find(i);
        if (found != mapped.end()) {
            for (quint32 index : found->second)
                place(&font.raw, index);
        } else if (!IsControl(characters[i])) {
            const QString character = QString::fromUcs4(&characters[i], 1);
            const quint32 index = font.raw.glyphIndexesForString(character).value(0);
            const QRawFont& fallback = fonts.Fallback(characters[i]);
            place(index || !fallback.isValid() ? &font.raw : &fallback,
                  index ? index : fallback.glyphIndexesForString(character).value(0));
        }
        const size_t at = static_cast<size_t>(i);
        if (font.substituted && readAngle == 0 && !vertical)
            FitToRoom(out, at < dx.size() ? dx[at] : text.GetBoundary().GetRawWidth() - out.origin.x());
        const double stepX = at < dx.size() ? dx[at] : (vertical ? 0.0 : out.width * std::cos(readAngle));
        const double stepY = at < dy.size() ? dy[at] : (dx.empty() && dy.empty() ? out.width * std::sin(readAngle) : 0.0);
        pen += QPointF(stepX, stepY);
    }
    return laidOut;
}

QPolygonF CharacterCell(const ofdBase::CT_Text& text, const LaidOutCharacter& character, const QRawFont& font)
{
    const double unit = text.GetSize() / FontCache::kReferenceSize;
    const double ascent = font.ascent() * unit;
    const double descent = font.descent() * unit;
    QTransform place = QTransform::fromTranslate(character.origin.x(), character.origin.y());
    place.rotate(text.GetCharDirection());
    return place.map(QPolygonF(QRectF(0, -ascent, character.width, ascent + descent)));
}

}  // namespace ofdRender
