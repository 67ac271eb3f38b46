/*
 * Holds one vector of matches sorted by page and an index to the current match. AddPage splices
 * each page's matches into page order. It shifts the index when they land before it, so the
 * current match stays the same match. Next and Previous wrap around the ends, and the box queries
 * scan the vector for drawing.
 */
#include "FindResults.h"

#include <algorithm>

void FindResults::Clear()
{
    m_matches.clear();
    m_current = -1;
}

void FindResults::AddPage(int page, const std::vector<ofdRender::TextMatch>& matches)
{
    if (matches.empty())
        return;
    // upper_bound finds the first match on a later page. With pages 4, 4, 7 stored and the current
    // match at 0, adding two matches of page 1 inserts at 0. The current index then moves to 2,
    // which is still page 4's first match.
    const auto at = std::upper_bound(m_matches.begin(), m_matches.end(), page,
                                     [](int p, const ofdRender::TextMatch& match) { return p < match.page; });
    const int position = static_cast<int>(at - m_matches.begin());
    m_matches.insert(at, matches.begin(), matches.end());
    // The first page that has matches makes its first match the current one.
    if (m_current < 0)
        m_current = position;
    else if (position <= m_current)
        m_current += static_cast<int>(matches.size());
}

const ofdRender::TextMatch* FindResults::CurrentMatch() const
{
    return m_current < 0 ? nullptr : &m_matches[static_cast<size_t>(m_current)];
}

bool FindResults::Next()
{
    if (m_matches.empty())
        return false;
    // Non-empty results always have a current match, because AddPage sets one. With 3 matches, 2
    // wraps to 0.
    m_current = (m_current + 1) % Count();
    return true;
}

bool FindResults::Previous()
{
    if (m_matches.empty())
        return false;
    // Adding Count keeps the operand non-negative: 0 of 3 goes back to 2.
    m_current = (m_current - 1 + Count()) % Count();
    return true;
}

std::vector<QRectF> FindResults::BoxesOn(int page) const
{
    std::vector<QRectF> boxes;
    for (const ofdRender::TextMatch& match : m_matches)
        if (match.page == page)
            boxes.insert(boxes.end(), match.boxes.begin(), match.boxes.end());
    return boxes;
}

std::vector<QRectF> FindResults::CurrentBoxesOn(int page) const
{
    const ofdRender::TextMatch* current = CurrentMatch();
    return current && current->page == page ? current->boxes : std::vector<QRectF>();
}
