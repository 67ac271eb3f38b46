#include "TextSelection.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Where a character stands: its line in reading order over the whole page, and its place in it.
using Place = std::pair<int, int>;

std::vector<const ofdRender::TextLine*> LinesOf(const ofdRender::PageText& page)
{
    std::vector<const ofdRender::TextLine*> lines;
    for (const ofdRender::TextBlock& block : page.blocks)
        for (const ofdRender::TextLine& line : block.lines)
            lines.push_back(&line);
    return lines;
}

template <typename Chosen>
TextSelection Select(const ofdRender::PageText& page, Chosen chosen)
{
    TextSelection selection;
    QStringList lines;
    int lineNumber = 0;
    for (const ofdRender::TextLine* line : LinesOf(page)) {
        QString text;
        QString pendingGaps;
        QRectF box;
        for (int i = 0; i < static_cast<int>(line->chars.size()); ++i) {
            const ofdRender::TextChar& c = line->chars[i];
            if (!chosen(Place(lineNumber, i), c))
                continue;
            if (c.gap) {
                if (!text.isEmpty())
                    pendingGaps += c.text;
                continue;
            }
            text += pendingGaps + c.text;
            pendingGaps.clear();
            box = box.isNull() ? c.box : box.united(c.box);
        }
        ++lineNumber;
        if (text.isEmpty())
            continue;
        lines.append(text);
        selection.boxes.push_back(box);
    }
    selection.text = lines.join('\n');
    return selection;
}

// The line's box, else (for a line made without one) its characters' together.
QRectF BoxOf(const ofdRender::TextLine& line)
{
    if (!line.box.isNull())
        return line.box;
    QRectF box;
    for (const ofdRender::TextChar& c : line.chars)
        box = box.isNull() ? c.box : box.united(c.box);
    return box;
}

// How far `point` lies outside `box` across and along a line: 0 inside.
double Outside(double value, double low, double high)
{
    return value < low ? low - value : value > high ? value - high : 0;
}

// The line under the point, else the nearest across the lines' direction, then along it;
// −1 on a page without text.
int LineNear(const std::vector<const ofdRender::TextLine*>& lines, const QPointF& point)
{
    int best = -1;
    std::pair<double, double> bestDistance(std::numeric_limits<double>::max(), 0);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const QRectF box = BoxOf(*lines[i]);
        const std::pair<double, double> distance(Outside(point.y(), box.top(), box.bottom()),
                                                 Outside(point.x(), box.left(), box.right()));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// A point's position along a line, the way it runs.
double Along(const ofdRender::TextLine& line, const QPointF& point)
{
    const double radians = line.angle * M_PI / 180.0;
    return point.x() * std::cos(radians) + point.y() * std::sin(radians);
}

// The place between characters nearest the point: the number of characters of its line
// that come before it.
Place CaretNear(const std::vector<const ofdRender::TextLine*>& lines, const QPointF& point)
{
    const int lineNumber = LineNear(lines, point);
    if (lineNumber < 0)
        return Place(0, 0);
    const ofdRender::TextLine& line = *lines[lineNumber];
    const double at = Along(line, point);
    int before = 0;
    for (int i = 0; i < static_cast<int>(line.chars.size()); ++i) {
        if (Along(line, line.chars[i].box.center()) < at)
            before = i + 1;
    }
    return Place(lineNumber, before);
}

// Kinds of character a word is made of; 0 for spaces, −1 for marks that stand alone.
int KindOf(const ofdRender::TextChar& c)
{
    if (c.gap || c.text.trimmed().isEmpty())
        return 0;
    const uint code = c.text.toUcs4().value(0);
    if (QChar::script(code) == QChar::Script_Han)
        return 1;
    return QChar::isLetterOrNumber(code) ? 2 : -1;
}

}  // namespace

TextSelection TextSelection::For(const ofdRender::PageText& page, const TextGesture& gesture)
{
    switch (gesture.kind) {
    case TextGesture::Flow:
        return Between(page, gesture.from, gesture.to);
    case TextGesture::Area:
        return InArea(page, QRectF(gesture.from, gesture.to));
    case TextGesture::Word:
        return WordAt(page, gesture.from);
    case TextGesture::Line:
        return LineAt(page, gesture.from);
    case TextGesture::Page:
        return WholePage(page);
    }
    return TextSelection();
}

// A drag along a line is an area of no height: edges count as inside.
TextSelection TextSelection::InArea(const ofdRender::PageText& page, const QRectF& areaMm)
{
    const QRectF area = areaMm.normalized();
    if (area.isNull())
        return TextSelection();
    return Select(page, [&area](Place, const ofdRender::TextChar& c) {
        return c.box.left() <= area.right() && c.box.right() >= area.left() && c.box.top() <= area.bottom() &&
               c.box.bottom() >= area.top();
    });
}

TextSelection TextSelection::Between(const ofdRender::PageText& page, const QPointF& from, const QPointF& to)
{
    const auto lines = LinesOf(page);
    Place first = CaretNear(lines, from);
    Place last = CaretNear(lines, to);
    if (last < first)
        std::swap(first, last);
    return Select(page, [&](Place place, const ofdRender::TextChar&) { return first <= place && place < last; });
}

TextSelection TextSelection::WordAt(const ofdRender::PageText& page, const QPointF& point)
{
    const auto lines = LinesOf(page);
    const int lineNumber = LineNear(lines, point);
    if (lineNumber < 0 || lines[lineNumber]->chars.empty())
        return TextSelection();
    const ofdRender::TextLine& line = *lines[lineNumber];
    const std::vector<ofdRender::TextChar>& chars = line.chars;
    // The character under the point is the one whose middle lies nearest.
    const double at = Along(line, point);
    int under = 0;
    for (int i = 1; i < static_cast<int>(chars.size()); ++i) {
        if (std::abs(Along(line, chars[i].box.center()) - at) < std::abs(Along(line, chars[under].box.center()) - at))
            under = i;
    }
    const int kind = KindOf(chars[under]);
    if (kind == 0)
        return TextSelection();
    int begin = under;
    int end = under + 1;
    while (kind > 0 && begin > 0 && KindOf(chars[begin - 1]) == kind)
        --begin;
    while (kind > 0 && end < static_cast<int>(chars.size()) && KindOf(chars[end]) == kind)
        ++end;
    return Select(page, [&](Place place, const ofdRender::TextChar&) {
        return place.first == lineNumber && place.second >= begin && place.second < end;
    });
}

TextSelection TextSelection::LineAt(const ofdRender::PageText& page, const QPointF& point)
{
    const int lineNumber = LineNear(LinesOf(page), point);
    return Select(page, [lineNumber](Place place, const ofdRender::TextChar&) { return place.first == lineNumber; });
}

TextSelection TextSelection::WholePage(const ofdRender::PageText& page)
{
    return Select(page, [](Place, const ofdRender::TextChar&) { return true; });
}
