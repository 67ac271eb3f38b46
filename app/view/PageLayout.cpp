/*
 * Setters only store their input and mark the layout dirty. The first query after a change
 * recomputes sizes, tops and width once, so a run of setPageBox calls costs one pass. Queries do
 * not check their index.
 */
#include "PageLayout.h"

#include "PageGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

bool SameBox(const ofdBase::ST_Box& a, const ofdBase::ST_Box& b)
{
    // Compares exact raw values, so only a real difference counts as a change.
    return a.GetRawLX() == b.GetRawLX() && a.GetRawLY() == b.GetRawLY() && a.GetRawWidth() == b.GetRawWidth()
        && a.GetRawHeight() == b.GetRawHeight();
}

}  // namespace

void PageLayout::setPageBoxes(std::vector<ofdBase::ST_Box> boxesMm)
{
    m_boxes = std::move(boxesMm);
    m_dirty = true;
}

bool PageLayout::setPageBox(int index, const ofdBase::ST_Box& boxMm)
{
    if (index < 0 || index >= count() || SameBox(m_boxes[index], boxMm))
        return false;
    m_boxes[index] = boxMm;
    m_dirty = true;
    return true;
}

void PageLayout::setView(float zoom, int rotation, double spacing)
{
    m_zoom = zoom;
    m_rotation = rotation;
    m_spacing = spacing;
    m_dirty = true;
}

void PageLayout::update() const
{
    if (!m_dirty)
        return;
    m_dirty = false;
    m_sizes.resize(m_boxes.size());
    m_tops.resize(m_boxes.size() + 1);
    m_width = 0;
    double top = 0;
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const QSize size = ofdRender::PageGeometry::ImageSizeOf(m_boxes[i], m_zoom, m_rotation);
        m_sizes[i] = size.isValid() ? size : QSize(0, 0);
        m_tops[i] = top;
        // Heights 800 and 600 with spacing 6 give tops 0 and 806. An invalid size counts as 0x0
        // and takes only the spacing.
        top += m_sizes[i].height() + m_spacing;
        m_width = std::max(m_width, static_cast<double>(m_sizes[i].width()));
    }
    // The end has no spacing after the last page: 1412 here.
    m_tops.back() = m_boxes.empty() ? 0 : top - m_spacing;
}

QSize PageLayout::pageSize(int index) const
{
    update();
    return m_sizes[index];
}

QRectF PageLayout::pageRect(int index) const
{
    update();
    const QSize size = m_sizes[index];
    return QRectF((m_width - size.width()) / 2, m_tops[index], size.width(), size.height());
}

double PageLayout::width() const
{
    update();
    return m_width;
}

double PageLayout::height() const
{
    update();
    return m_tops.back();
}

int PageLayout::pageAt(double y) const
{
    update();
    if (m_boxes.empty())
        return 0;
    // The last top at or above y.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::max(0, static_cast<int>(after - m_tops.begin()) - 1);
}

std::pair<int, int> PageLayout::pagesIn(double top, double bottom) const
{
    update();
    if (m_boxes.empty() || bottom <= top || bottom <= 0 || top >= height())
        return {0, -1};
    int first = pageAt(top);
    // A band that starts in the spacing under a page begins with the next one.
    if (pageRect(first).bottom() <= top && first + 1 < count())
        ++first;
    // nextafter makes the bottom exclusive, so a band ending exactly at a page's top leaves that
    // page out.
    const int last = pageAt(std::nextafter(bottom, top));
    return {first, std::max(first, last)};
}
