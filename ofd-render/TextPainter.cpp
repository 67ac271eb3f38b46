#include "TextPainter.h"

#include "Units.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>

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

// Glyph indices that the object's glyph mappings give for each character position of a
// code of `characters` characters. Mappings reaching past the code are cut at its end.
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
        // With as many glyphs as characters each character gets its own; otherwise the
        // first character carries all of them and the others none.
        const bool oneEach = glyphs.size() == static_cast<size_t>(t.GetCodeCount());
        const int count = std::min(t.GetCodeCount(), characters - first);
        for (size_t g = 0; g < glyphs.size() && (!oneEach || g < static_cast<size_t>(count)); ++g) {
            const int position = first + (oneEach ? static_cast<int>(g) : 0);
            mapped[position].push_back(static_cast<quint32>(std::max(glyphs[g], 0)));
        }
        for (int c = 1; !oneEach && c < count; ++c)
            mapped[first + c];
    }
    return mapped;
}

}  // namespace

std::vector<TextPainter::PlacedGlyph> TextPainter::Layout(const ofdBase::CT_Text& text, size_t codeIndex,
                                                           const FontCache::ResolvedFont& font) const
{
    const ofdBase::TextCode& code = text.getTextCodes()[codeIndex];
    const QVector<uint> characters = QString::fromStdString(code.GetContent()).toUcs4();
    const std::vector<double> dx = code.GetDeltaXMm();
    const std::vector<double> dy = code.GetDeltaYMm();
    const std::map<int, std::vector<quint32>> mapped =
        font.embedded ? MappedGlyphs(text, codeIndex, characters.size()) : std::map<int, std::vector<quint32>>();
    const double unit = text.GetSize() / FontCache::kReferenceSize;
    const double readAngle = text.GetReadDirection() * M_PI / 180.0;

    std::vector<PlacedGlyph> glyphs;
    QPointF pen(code.GetRawX(), code.GetRawY());
    for (int i = 0; i < characters.size(); ++i) {
        double advance = 0;
        const auto place = [&](const QRawFont* raw, quint32 index) {
            glyphs.push_back({raw, index, pen + QPointF(advance * std::cos(readAngle), advance * std::sin(readAngle))});
            advance += raw->advancesForGlyphIndexes(QVector<quint32>{index}).value(0).x() * unit * text.GetHScale();
        };
        const auto found = mapped.find(i);
        if (found != mapped.end()) {
            for (quint32 index : found->second)
                place(&font.raw, index);
        } else {
            const QString character = QString::fromUcs4(&characters[i], 1);
            const quint32 index = font.raw.glyphIndexesForString(character).value(0);
            const QRawFont& fallback = m_context.fonts.Fallback();
            place(index || !fallback.isValid() ? &font.raw : &fallback,
                  index ? index : fallback.glyphIndexesForString(character).value(0));
        }
        const size_t at = static_cast<size_t>(i);
        const bool vertical = dx.empty() && !dy.empty();
        const double stepX = at < dx.size() ? dx[at] : (vertical ? 0.0 : advance * std::cos(readAngle));
        const double stepY = at < dy.size() ? dy[at] : (dx.empty() && dy.empty() ? advance * std::sin(readAngle) : 0.0);
        pen += QPointF(stepX, stepY);
    }
    return glyphs;
}

bool TextPainter::DrawText(QPainter& painter, const ofdBase::CT_Text& text) const
{
    if (!(text.GetSize() > 0) || (!text.GetFill() && !text.GetStroke()))
        return false;
    const FontCache::ResolvedFont& font =
        m_context.fonts.Get(m_context.reader, text.GetFont().ToString(), text.GetWeight(), text.GetItalic());
    if (!font.raw.isValid())
        return false;
    for (size_t k = 0; k < text.getTextCodes().size(); ++k)
        DrawGlyphs(painter, text, Layout(text, k, font));
    return true;
}

bool TextPainter::NeedsOutlines(const ofdBase::CT_Text& text, const QRawFont& font) const
{
    const bool syntheticItalic = text.GetItalic() && font.style() == QFont::StyleNormal;
    const bool syntheticBold = text.GetWeight() >= 600 && font.weight() < QFont::DemiBold;
    return text.GetStroke() || text.GetHScale() != 1.0 || text.GetCharDirection() != 0 || syntheticItalic
        || syntheticBold;
}

// Glyphs are drawn at the device's size (the painter scaled back by it), so they are
// shaped for the pixels they land on rather than scaled from millimetre-sized outlines.
void TextPainter::DrawGlyphs(QPainter& painter, const ofdBase::CT_Text& text, const std::vector<PlacedGlyph>& glyphs) const
{
    if (glyphs.empty())
        return;
    const double scale = DeviceScale(painter);
    if (!(scale > 0) || !(text.GetSize() * scale <= kMaxGlyphPixels))
        return;
    const QColor fill = text.GetFillColor() ? m_context.colors.ToQColor(*text.GetFillColor()) : QColor(Qt::black);
    const QColor stroke = text.GetStrokeColor() ? m_context.colors.ToQColor(*text.GetStrokeColor()) : QColor(Qt::black);
    const auto sizedFont = [&](const QRawFont* raw) -> const QRawFont& {
        return m_context.fonts.Sized(*raw, text.GetSize() * scale);
    };

    painter.save();
    painter.scale(1 / scale, 1 / scale);
    if (!NeedsOutlines(text, *glyphs.front().font)) {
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
            painter.setPen(fill.isValid() ? fill : QColor(Qt::black));
            painter.drawGlyphRun(QPointF(0, 0), run);
            begin = end;
        }
    } else {
        const bool syntheticItalic = text.GetItalic() && glyphs.front().font->style() == QFont::StyleNormal;
        const bool syntheticBold = text.GetWeight() >= 600 && glyphs.front().font->weight() < QFont::DemiBold;
        const double lineWidth = (text.GetLineWidth() > 0 ? text.GetLineWidth() : ofdBase::kDefaultLineWidthMm) * scale;
        for (const PlacedGlyph& glyph : glyphs) {
            QTransform place;
            place.translate(glyph.position.x() * scale, glyph.position.y() * scale);
            place.rotate(text.GetCharDirection());
            place.scale(text.GetHScale(), 1);
            if (syntheticItalic)
                place.shear(kItalicShear, 0);
            const QPainterPath outline = place.map(sizedFont(glyph.font).pathForGlyph(glyph.index));
            if (text.GetFill())
                painter.fillPath(outline, fill.isValid() ? fill : QColor(Qt::black));
            if (syntheticBold && text.GetFill())
                painter.strokePath(outline, QPen(fill, text.GetSize() * scale * 0.03));
            if (text.GetStroke())
                painter.strokePath(outline, QPen(stroke.isValid() ? stroke : QColor(Qt::black), lineWidth));
        }
    }
    painter.restore();
}

}  // namespace ofdRender
