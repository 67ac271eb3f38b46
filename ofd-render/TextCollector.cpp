#include "TextCollector.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ofdRender {

namespace {

// Characters of one line farther apart than this many font sizes belong to different columns.
constexpr double kColumnGap = 3.0;
// Baselines closer than this many font sizes are one baseline.
constexpr double kBaselineTolerance = 0.4;
// Lines of a block lie at most this many font sizes apart.
constexpr double kLineSpacing = 1.8;
// A gap wider than the line's usual one by this many font sizes reads as a space.
constexpr double kWordGap = 0.25;
// Single characters this close (in font sizes) continue each other's line.
constexpr double kNeighbourDistance = 1.3;

double Length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

double Dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

bool IsSpace(uint character)
{
    return QChar::isSpace(character);
}

// The way the characters of code `k` run, in the object's space: from its first to its
// last character, or, for a code of one character, towards a neighbouring code of one
// character right next to it (producers that place every character on its own).
QPointF CodeDirection(const std::vector<std::vector<LaidOutCharacter>>& codes, size_t k, double size,
                      const QPointF& reading)
{
    const std::vector<LaidOutCharacter>& code = codes[k];
    if (code.size() >= 2) {
        const QPointF v = code.back().origin - code.front().origin;
        if (Length(v) > 1e-9)
            return v / Length(v);
    }
    if (code.size() == 1) {
        for (const size_t n : {k + 1, k - 1}) {
            if (n >= codes.size() || codes[n].size() != 1)
                continue;
            const QPointF v = (codes[n].front().origin - code.front().origin) * (n > k ? 1.0 : -1.0);
            if (Length(v) > 1e-9 && Length(v) <= kNeighbourDistance * size)
                return v / Length(v);
        }
    }
    return reading;
}

// A character projected onto its line's frame: `along` the line, `across` it (baseline).
struct Placed {
    const PageCharacter* c;
    double across;
    double start;
    double end;
};

struct Line {
    std::vector<Placed> chars;
    double across = 0;
    double start = 0;
    double end = 0;
    double size = 0;
};

using Block = std::vector<const Line*>;

Placed Project(const PageCharacter& c, const QPointF& along, const QPointF& across)
{
    Placed p{&c, Dot(c.origin, across), Dot(c.origin, along), Dot(c.origin, along)};
    for (const QPointF& corner : c.cell) {
        p.start = std::min(p.start, Dot(corner, along));
        p.end = std::max(p.end, Dot(corner, along));
    }
    return p;
}

// Characters on one baseline, split where a gap separates columns.
std::vector<Line> SplitRow(std::vector<Placed> row)
{
    std::sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.start < b.start; });
    std::vector<Line> lines;
    for (const Placed& p : row) {
        const bool joins = !lines.empty() && p.start - lines.back().end <= kColumnGap * std::max(p.c->size, lines.back().size);
        if (!joins)
            lines.push_back(Line{{}, p.across, p.start, p.end, p.c->size});
        Line& line = lines.back();
        // A character drawn twice over itself (a faked bold) is read once.
        const bool repeated = !line.chars.empty() && line.chars.back().c->character == p.c->character
                           && std::fabs(line.chars.back().start - p.start) < 0.2 * p.c->size;
        if (repeated)
            continue;
        line.chars.push_back(p);
        line.end = std::max(line.end, p.end);
        line.size = std::max(line.size, p.c->size);
    }
    return lines;
}

// Rows of characters sharing a baseline, in the order their baselines come.
std::vector<Line> Lines(const std::vector<const PageCharacter*>& group, const QPointF& along, const QPointF& across)
{
    std::vector<Placed> placed;
    for (const PageCharacter* c : group)
        placed.push_back(Project(*c, along, across));
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.across < b.across; });
    std::vector<Line> lines;
    std::vector<Placed> row;
    double baseline = 0;
    for (const Placed& p : placed) {
        if (!row.empty() && std::fabs(p.across - baseline) > kBaselineTolerance * p.c->size) {
            for (Line& line : SplitRow(std::move(row)))
                lines.push_back(std::move(line));
            row.clear();
        }
        row.push_back(p);
        baseline += (p.across - baseline) / static_cast<double>(row.size());
    }
    if (!row.empty())
        for (Line& line : SplitRow(std::move(row)))
            lines.push_back(std::move(line));
    for (Line& line : lines) {
        double sum = 0;
        for (const Placed& p : line.chars)
            sum += p.across;
        line.across = sum / static_cast<double>(line.chars.size());
    }
    return lines;
}

// Lines that follow each other closely and overlap along the line form blocks.
std::vector<Block> Blocks(const std::vector<Line>& lines)
{
    std::vector<Block> blocks;
    for (const Line& line : lines) {
        Block* into = nullptr;
        for (auto b = blocks.rbegin(); b != blocks.rend() && !into; ++b) {
            const Line& last = *b->back();
            const double step = line.across - last.across;
            const bool similar = line.size <= 1.5 * last.size && last.size <= 1.5 * line.size;
            if (step > 0 && step <= kLineSpacing * std::max(line.size, last.size) && similar && line.start < last.end
                && line.end > last.start)
                into = &*b;
        }
        if (!into)
            into = &blocks.emplace_back();
        into->push_back(&line);
    }
    return blocks;
}

// Reading order of blocks on the page: cut along the gaps between rows of blocks, then
// along the gaps between columns (right to left on a page of vertical text), and read each
// part the same way. Glyph cells of neighbouring rows may overlap a little; the cuts ignore
// the outer sixth of each box's height.
void Order(std::vector<const TextBlock*> blocks, bool rightToLeft, std::vector<const TextBlock*>& out)
{
    if (blocks.size() <= 1) {
        out.insert(out.end(), blocks.begin(), blocks.end());
        return;
    }
    const auto cut = [&](auto low, auto high) {
        std::stable_sort(blocks.begin(), blocks.end(), [&](const TextBlock* a, const TextBlock* b) { return low(a) < low(b); });
        std::vector<std::vector<const TextBlock*>> parts(1);
        double reach = high(blocks.front());
        for (const TextBlock* b : blocks) {
            if (!parts.back().empty() && low(b) >= reach)
                parts.emplace_back();
            parts.back().push_back(b);
            reach = std::max(reach, high(b));
        }
        return parts;
    };
    const double sign = rightToLeft ? -1 : 1;
    std::vector<std::vector<const TextBlock*>> parts =
        cut([](const TextBlock* b) { return b->box.top() + b->box.height() / 6; },
            [](const TextBlock* b) { return b->box.bottom() - b->box.height() / 6; });
    if (parts.size() == 1)
        parts = cut([&](const TextBlock* b) { return sign * (rightToLeft ? b->box.right() : b->box.left()); },
                    [&](const TextBlock* b) { return sign * (rightToLeft ? b->box.left() : b->box.right()); });
    if (parts.size() == 1) {
        std::stable_sort(blocks.begin(), blocks.end(), [&](const TextBlock* a, const TextBlock* b) {
            return a->box.top() != b->box.top() ? a->box.top() < b->box.top() : sign * a->box.left() < sign * b->box.left();
        });
        out.insert(out.end(), blocks.begin(), blocks.end());
        return;
    }
    for (std::vector<const TextBlock*>& part : parts)
        Order(std::move(part), rightToLeft, out);
}

int Degrees(const QPointF& direction)
{
    const double degrees = std::atan2(direction.y(), direction.x()) * 180 / M_PI;
    return static_cast<int>((std::lround(degrees) % 360 + 360) % 360);
}

QPointF Along(int degrees)
{
    return QPointF(std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180));
}

// Lines stack the way a line's glyphs are turned from upright: down the page for text
// running right, leftwards for text running down.
QPointF Across(const QPointF& along)
{
    return QPointF(-along.y(), along.x());
}

// Characters standing alone on their baseline, each right under the one before (labels
// written top to bottom one character at a time), are read as one line running down. The
// first of them may start a line of its own that runs on after a gap ("购 名称：").
void StackLoneCharacters(std::vector<PageCharacter>& characters)
{
    std::vector<const PageCharacter*> across;
    for (const PageCharacter& c : characters)
        if (Degrees(c.direction) == 0)
            across.push_back(&c);
    std::vector<PageCharacter*> lone;
    std::vector<PageCharacter*> heads;
    for (const Line& line : Lines(across, Along(0), Across(Along(0)))) {
        auto* first = const_cast<PageCharacter*>(line.chars.front().c);
        if (IsSpace(first->character))
            continue;
        if (line.chars.size() == 1)
            lone.push_back(first);
        else if (line.chars[1].start - line.chars[0].end > 0.5 * first->size)
            heads.push_back(first);
    }
    const auto below = [](const PageCharacter& upper, const PageCharacter& lower) {
        const QPointF step = lower.origin - upper.origin;
        const double size = std::max(upper.size, lower.size);
        return step.y() > 0.5 * size && step.y() <= kNeighbourDistance * size && std::fabs(step.x()) < 0.3 * size;
    };
    for (PageCharacter* c : lone) {
        for (PageCharacter* other : lone) {
            if (below(*c, *other)) {
                c->direction = QPointF(0, 1);
                other->direction = QPointF(0, 1);
            }
        }
    }
    for (PageCharacter* head : heads) {
        for (PageCharacter* c : lone) {
            if (below(*head, *c)) {
                head->direction = QPointF(0, 1);
                c->direction = QPointF(0, 1);
            }
        }
    }
}

// The cell of a space standing for the gap between two characters of a line.
QRectF GapBox(const QRectF& before, const QRectF& after, const QPointF& along)
{
    if (std::fabs(along.x()) >= std::fabs(along.y()))
        return QRectF(QPointF(along.x() > 0 ? before.right() : after.right(), std::min(before.top(), after.top())),
                      QPointF(along.x() > 0 ? after.left() : before.left(), std::max(before.bottom(), after.bottom())))
            .normalized();
    return QRectF(QPointF(std::min(before.left(), after.left()), along.y() > 0 ? before.bottom() : after.bottom()),
                  QPointF(std::max(before.right(), after.right()), along.y() > 0 ? after.top() : before.top()))
        .normalized();
}

TextLine MakeLine(const Line& line, const QPointF& along, int angle)
{
    std::vector<double> gaps;
    for (size_t i = 1; i < line.chars.size(); ++i)
        gaps.push_back(line.chars[i].start - line.chars[i - 1].end);
    double usual = 0;
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
        usual = std::max(0.0, gaps[gaps.size() / 2]);
    }
    TextLine out;
    out.angle = angle;
    for (size_t i = 0; i < line.chars.size(); ++i) {
        const PageCharacter& c = *line.chars[i].c;
        const QRectF box = c.cell.boundingRect();
        if (i > 0) {
            const PageCharacter& previous = *line.chars[i - 1].c;
            const double gap = line.chars[i].start - line.chars[i - 1].end;
            if (gap > usual + kWordGap * c.size && !IsSpace(c.character) && !IsSpace(previous.character))
                out.chars.push_back(TextChar{" ", GapBox(out.chars.back().box, box, along), true});
        }
        out.chars.push_back(TextChar{QString::fromUcs4(&c.character, 1), box, false});
        out.box |= box;
    }
    return out;
}

}  // namespace

QString TextLine::Text() const
{
    QString text;
    for (const TextChar& c : chars)
        text += c.text;
    return text;
}

QString PageText::Text() const
{
    QStringList lines;
    for (const TextBlock& block : blocks)
        for (const TextLine& line : block.lines)
            lines << line.Text();
    return lines.join('\n');
}

void TextCollector::Add(const ofdBase::CT_Text& text, const std::vector<std::vector<LaidOutCharacter>>& codes,
                        const QRawFont& font, const QTransform& toPage)
{
    const double scale = std::sqrt(std::fabs(toPage.determinant()));
    const double readAngle = text.GetReadDirection() * M_PI / 180.0;
    const QPointF reading(std::cos(readAngle), std::sin(readAngle));
    for (size_t k = 0; k < codes.size(); ++k) {
        const QPointF local = CodeDirection(codes, k, text.GetSize(), reading);
        for (const LaidOutCharacter& laid : codes[k]) {
            if (IsControl(laid.character))
                continue;
            PageCharacter c;
            c.character = laid.character;
            c.cell = toPage.map(CharacterCell(text, laid, font));
            c.origin = toPage.map(laid.origin);
            const QPointF direction = toPage.map(laid.origin + local) - c.origin;
            c.direction = Length(direction) > 0 ? direction / Length(direction) : QPointF(1, 0);
            c.size = text.GetSize() * scale;
            if (std::isfinite(c.size) && c.size > 0 && std::isfinite(c.origin.x()) && std::isfinite(c.origin.y()))
                m_characters.push_back(std::move(c));
        }
    }
}

PageText TextCollector::Take()
{
    PageText text = GroupIntoLines(std::move(m_characters));
    m_characters.clear();
    return text;
}

PageText GroupIntoLines(std::vector<PageCharacter> characters)
{
    StackLoneCharacters(characters);
    // Characters running the same way, to the whole degree, are read together.
    std::map<int, std::vector<const PageCharacter*>> groups;
    for (const PageCharacter& c : characters)
        groups[Degrees(c.direction)].push_back(&c);
    std::vector<TextBlock> blocks;
    size_t downwards = 0;
    for (const auto& [angle, group] : groups) {
        const QPointF along = Along(angle);
        const std::vector<Line> lines = Lines(group, along, Across(along));
        for (const Block& b : Blocks(lines)) {
            TextBlock block;
            for (const Line* line : b) {
                block.lines.push_back(MakeLine(*line, along, angle));
                block.box |= block.lines.back().box;
            }
            blocks.push_back(std::move(block));
        }
        if (angle == 90)
            downwards = group.size();
    }
    std::vector<const TextBlock*> all;
    for (const TextBlock& block : blocks)
        all.push_back(&block);
    std::vector<const TextBlock*> order;
    Order(all, 2 * downwards > characters.size(), order);
    PageText text;
    for (const TextBlock* block : order)
        text.blocks.push_back(*block);
    return text;
}

}  // namespace ofdRender
