#pragma once

#include "PageText.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace ofdRender {

// One place a text was found: its page (counted from 0) and a box per line it covers,
// in the page's millimetres (as the characters' boxes).
struct TextMatch {
    int page = -1;
    std::vector<QRectF> boxes;
};

// Finds a text in pages' text the way a reader expects: letter case is ignored unless
// asked for, compatibility forms fold to their plain ones (full-width letters and digits,
// ligatures), whitespace in the query matches any run of whitespace or a line break, and
// where the query has none, line breaks and gaps read as spaces are passed over (a phrase
// wrapped onto the next line, letters spread apart).
class TextSearch {
public:
    explicit TextSearch(const QString& query, bool matchCase = false);
    bool IsEmpty() const { return m_query.empty(); }
    // Matches in reading order, none overlapping.
    std::vector<TextMatch> FindIn(const PageText& text, int page) const;

private:
    QString Fold(const QString& text) const;

    bool m_matchCase;
    std::vector<QString> m_query;  // folded characters; " " for a run of whitespace
};

}  // namespace ofdRender
