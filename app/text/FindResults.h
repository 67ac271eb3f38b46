#pragma once

#include "TextSearch.h"

#include <QRectF>

#include <vector>

// The matches of one search in document order (page by page, in reading order on a page)
// and the one the user is at. Pages arrive in search order, from the page the search began on
// round to the page before it; the first match found becomes the current one, and later
// pages slot in before or after it without moving it.
class FindResults {
public:
    // Forgets every match: a new search, or none.
    void Clear();
    // Adds the matches of one page (counted from 0).
    void AddPage(int page, const std::vector<ofdRender::TextMatch>& matches);

    int Count() const { return static_cast<int>(m_matches.size()); }
    // Position of the current match in document order, −1 when there is none.
    int Current() const { return m_current; }
    // The current match; null when there is none.
    const ofdRender::TextMatch* CurrentMatch() const;
    // The following (preceding) match, round from the last to the first (the first to the
    // last); false when there is none.
    bool Next();
    bool Previous();

    // Boxes of every match on `page` and of the current match when it lies there.
    std::vector<QRectF> BoxesOn(int page) const;
    std::vector<QRectF> CurrentBoxesOn(int page) const;

private:
    std::vector<ofdRender::TextMatch> m_matches;
    int m_current = -1;
};
