/*
 * Searches one page's extracted text for the query held by TextSearch. The query is folded once,
 * in the constructor, into one string per character, with " " standing for a run of whitespace.
 * FindIn flattens the page's blocks and lines into a single sequence of units, with a break unit
 * between lines. It then tries a match at each non-space unit. Each match becomes one box per line
 * it touches.
 */
#include "TextSearch.h"

#include <QVector>

#include <map>

namespace ofdRender {

namespace {

// One character of a page as the search sees it.
struct Unit {
    QString folded;
    bool space = false;  // whitespace, a gap or a line break
    bool soft = false;   // a gap or a line break: not written in the document
    int line = -1;       // -1 for a line break
    QRectF box;
};

// True only for non-empty text made wholly of whitespace; an empty character is not blank.
bool IsBlank(const QString& text)
{
    return !text.isEmpty() && text.trimmed().isEmpty();
}

}  // namespace

TextSearch::TextSearch(const QString& query, bool matchCase) : m_matchCase(matchCase)
{
    // simplified() trims the query and collapses inner whitespace, so the query never starts or
    // ends with " " and never holds two in a row.
    for (const uint c : query.simplified().toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        m_query.push_back(IsBlank(character) ? QString(" ") : Fold(character));
    }
}

QString TextSearch::Fold(const QString& text) const
{
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    return m_matchCase ? plain : plain.toCaseFolded();
}

std::vector<TextMatch> TextSearch::FindIn(const PageText& text, int page) const
{
    std::vector<TextMatch> matches;
    if (IsEmpty())
        return matches;
    std::vector<Unit> units;
    int lineNumber = 0;
    for (const TextBlock& block : text.blocks) {
        for (const TextLine& line : block.lines) {
            if (!units.empty())
                units.push_back(Unit{" ", true, true, -1, QRectF()});
            for (const TextChar& c : line.chars)
                units.push_back(Unit{IsBlank(c.text) ? QString(" ") : Fold(c.text), IsBlank(c.text), c.gap, lineNumber, c.box});
            ++lineNumber;
        }
    }
    for (size_t start = 0; start < units.size();) {
        if (units[start].space) {
            ++start;
            continue;
        }
        size_t k = start;
        size_t j = 0;
        for (; j < m_query.size(); ++j) {
            // Example: line "ab" followed by line "c". The query "ab c" matches because its " "
            // consumes the break, and "abc" matches too because the break is soft and skipped.
            if (m_query[j] == " ") {
                if (k >= units.size() || !units[k].space)
                    break;
                while (k < units.size() && units[k].space)
                    ++k;
                continue;
            }
            while (k < units.size() && units[k].soft)
                ++k;
            if (k >= units.size() || units[k].folded != m_query[j])
                break;
            ++k;
        }
        // On a mismatch the next try starts one unit later.
        if (j < m_query.size()) {
            ++start;
            continue;
        }
        // One union box per line number, in line order, so a match wrapped over two lines yields
        // two boxes.
        std::map<int, QRectF> lines;
        for (size_t u = start; u < k; ++u)
            if (units[u].line >= 0)
                lines[units[u].line] |= units[u].box;
        TextMatch match;
        match.page = page;
        for (const auto& [number, box] : lines)
            match.boxes.push_back(box);
        matches.push_back(std::move(match));
        // Resuming after the match's last unit keeps matches from overlapping.
        start = k;
    }
    return matches;
}

}  // namespace ofdRender
