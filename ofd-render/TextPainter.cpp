#include "TextPainter.h"

#include "TextCollector.h"
#include "Units.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ofdRender {

namespace {

// Slant of a synthesised italic.
constexpr double kItalicShear = -0.2;
// Glyphs larger than this on the device, several times the side of the largest page
// the renderer allocates, are not drawn: nothing of them could be seen.
constexpr double kMaxGlyphPixels = 1 << 16;

double DeviceScale(const QPainter& painter)
{
    const QTransform t = painter.worldTransform();
    return std::sqrt(std::fabs(t.m11() * t.m22() - t.m12() * t.m21()));
}

bool Narrowed(const std::vector<PlacedGlyph>& glyphs)
{
    return std::any_of(glyphs.begin(), glyphs.end(), [](const PlacedGlyph& g) { return g.fit != 1.0; });
}

bool IsPdf(const QPainter& painter)
{
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
}

}  // namespace

bool TextPainter::DrawText(QPainter& painter, const ofdBase::CT_Text& text, const DrawStyle& style,
                           const DrawScope& scope) const
{
    if (!(text.GetSize() > 0))
        return false;
    // Text that is neither filled nor stroked (the text over a scanned picture) only matters
    // where it is read: to a text collector or into a PDF.
    const bool visible = text.GetFill() || text.GetStroke();
    if (!visible && !m_context.text && !IsPdf(painter))
        return true;
    const FontCache::ResolvedFont& font =
        m_context.fonts.Get(m_context.reader, text.GetFont().ToString(), text.GetWeight(), text.GetItalic());
    if (!font.raw.isValid())
        return false;
    std::vector<std::vector<LaidOutCharacter>> codes;
    for (size_t k = 0; k < text.getTextCodes().size(); ++k)
        codes.push_back(LayOutTextCode(text, k, font, m_context.fonts));
    // Text that is neither filled nor stroked is still there to be read.
    if (m_context.text) {
        m_context.text->Add(text, codes, font.raw, painter.worldTransform());
        return true;
    }
    bool outlined = false;
    if (visible) {
        QRectF area;
        std::vector<std::vector<PlacedGlyph>> glyphs;
        for (const std::vector<LaidOutCharacter>& code : codes) {
            std::vector<PlacedGlyph>& placed = glyphs.emplace_back();
            for (const LaidOutCharacter& character : code) {
                placed.insert(placed.end(), character.glyphs.begin(), character.glyphs.end());
                area |= QRectF(character.origin, QSizeF(0, 0))
                            .adjusted(-2 * text.GetSize(), -2 * text.GetSize(), 2 * text.GetSize(), 2 * text.GetSize());
            }
        }
        // Text is filled in black and stroked in black unless its colours say otherwise.
        const Paints paints{
            text.GetFill() ? m_paints.Make(painter, style.fillColor ? &*style.fillColor : nullptr, area, scope, Qt::black)
                           : Paint(),
            text.GetStroke()
                ? m_paints.Make(painter, style.strokeColor ? &*style.strokeColor : nullptr, area, scope, Qt::black)
                : Paint(),
            style.lineWidth > 0 ? style.lineWidth : ofdBase::kDefaultLineWidthMm};
        outlined = NeedsOutlines(text, font.raw, paints);
        for (const std::vector<PlacedGlyph>& placed : glyphs) {
            outlined = outlined || Narrowed(placed);
            DrawGlyphs(painter, text, placed, paints);
        }
    }
    if (IsPdf(painter))
        DrawSearchableText(painter, text, codes, visible && !outlined ? &font : nullptr);
    return true;
}

// A PDF keeps glyphs of installed fonts as text; glyphs drawn as outlines, glyphs of fonts
// embedded in the document (which the PDF writer can only draw as outlines) and text that
// is not drawn at all are written once more as invisible text in an installed font, so
// that the PDF can be searched and copied. `asText` is the font of glyphs that were drawn
// as glyph runs; null when none were, and every character is written.
void TextPainter::DrawSearchableText(QPainter& painter, const ofdBase::CT_Text& text,
                                     const std::vector<std::vector<LaidOutCharacter>>& codes,
                                     const FontCache::ResolvedFont* asText) const
{
    const double scale = DeviceScale(painter);
    if (!(scale > 0) || !(text.GetSize() * scale <= kMaxGlyphPixels))
        return;
    // Each glyph is stretched to the advance of the character it stands for, so readers of
    // the PDF see the gaps between words where the document has them.
    const double unit = text.GetSize() / FontCache::kReferenceSize;
    painter.save();
    painter.setOpacity(0);
    painter.setPen(Qt::black);
    const QTransform objectSpace = painter.worldTransform();
    for (const std::vector<LaidOutCharacter>& code : codes) {
        for (const LaidOutCharacter& character : code) {
            const bool fromEmbedded = std::any_of(character.glyphs.begin(), character.glyphs.end(), [&](const PlacedGlyph& g) {
                return asText && asText->embedded && g.font == &asText->raw;
            });
            if (character.glyphs.empty() || (asText && !fromEmbedded))
                continue;
            const QRawFont& fallback = m_context.fonts.Fallback(character.character);
            const quint32 index = fallback.glyphIndexesForString(QString::fromUcs4(&character.character, 1)).value(0);
            const double advance = fallback.advancesForGlyphIndexes(QVector<quint32>{index}).value(0).x() * unit;
            if (index == 0 || !(advance > 0))
                continue;
            QGlyphRun run;
            run.setRawFont(m_context.fonts.Sized(fallback, text.GetSize() * scale));
            run.setGlyphIndexes({index});
            run.setPositions({QPointF(0, 0)});
            painter.setWorldTransform(objectSpace);
            painter.translate(character.origin);
            painter.scale(std::clamp(character.width / advance, 0.05, 4.0) / scale, 1 / scale);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    painter.restore();
}

bool TextPainter::NeedsOutlines(const ofdBase::CT_Text& text, const QRawFont& font, const Paints& paints) const
{
    const bool syntheticItalic = text.GetItalic() && font.style() == QFont::StyleNormal;
    const bool syntheticBold = text.GetWeight() >= 600 && font.weight() < QFont::DemiBold;
    return !paints.stroke.IsNone() || !paints.fill.IsSolid() || text.GetHScale() != 1.0 || text.GetCharDirection() != 0
        || syntheticItalic || syntheticBold;
}

// Glyphs are drawn at the device's size (the painter scaled back by it), so they are
// shaped for the pixels they land on rather than scaled from millimetre-sized outlines.
void TextPainter::DrawGlyphs(QPainter& painter, const ofdBase::CT_Text& text, const std::vector<PlacedGlyph>& glyphs,
                             const Paints& paints) const
{
    if (glyphs.empty())
        return;
    const double scale = DeviceScale(painter);
    if (!(scale > 0) || !(text.GetSize() * scale <= kMaxGlyphPixels))
        return;
    const auto sizedFont = [&](const QRawFont* raw) -> const QRawFont& {
        return m_context.fonts.Sized(*raw, text.GetSize() * scale);
    };

    painter.save();
    const QTransform objectSpace = painter.worldTransform();
    painter.scale(1 / scale, 1 / scale);
    const Paint fill = paints.fill.Rebased(objectSpace, painter.worldTransform());
    const Paint stroke = paints.stroke.Rebased(objectSpace, painter.worldTransform());
    if (!NeedsOutlines(text, *glyphs.front().font, paints) && !Narrowed(glyphs)) {
        for (size_t begin = 0; begin < glyphs.size();) {
            size_t end = begin;
            QVector<quint32> indexes;
            QVector<QPointF> positions;
            for (; end < glyphs.size() && glyphs[end].font == glyphs[begin].font; ++end) {
                indexes.push_back(glyphs[end].index);
                positions.push_back(glyphs[end].position * scale);
            }
            QGlyphRun run;
            run.setRawFont(sizedFont(glyphs[begin].font));
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            painter.setPen(fill.brush.color());
            painter.drawGlyphRun(QPointF(0, 0), run);
            begin = end;
        }
    } else {
        const bool syntheticItalic = text.GetItalic() && glyphs.front().font->style() == QFont::StyleNormal;
        const bool syntheticBold = text.GetWeight() >= 600 && glyphs.front().font->weight() < QFont::DemiBold;
        QPainterPath outlines;
        for (const PlacedGlyph& glyph : glyphs) {
            QTransform place;
            place.translate(glyph.position.x() * scale, glyph.position.y() * scale);
            place.rotate(text.GetCharDirection());
            place.scale(text.GetHScale() * glyph.fit, 1);
            if (syntheticItalic)
                place.shear(kItalicShear, 0);
            outlines.addPath(place.map(sizedFont(glyph.font).pathForGlyph(glyph.index)));
        }
        outlines.setFillRule(Qt::WindingFill);
        fill.Fill(painter, outlines);
        if (syntheticBold)
            fill.Stroke(painter, outlines, QPen(Qt::black, text.GetSize() * scale * 0.03));
        stroke.Stroke(painter, outlines, QPen(Qt::black, paints.lineWidth * scale));
    }
    painter.restore();
}

}  // namespace ofdRender
