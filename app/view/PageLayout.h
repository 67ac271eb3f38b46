#pragma once

#include "ST_Box.h"

#include <QRectF>
#include <QSize>

#include <utility>
#include <vector>

// Where every page of a document lies in the view's column: pages one under another, each
// centred, `spacing` pixels apart, each its page box at the zoom and turned. Coordinates are
// doubles, so no document is too long for them; finding the pages that cross a band of the
// column is a binary search over the pages' tops. Pages are counted from 0.
class PageLayout {
public:
    // Every page's box in millimetres; pages not measured yet may carry an estimate.
    void setPageBoxes(std::vector<ofdBase::ST_Box> boxesMm);
    // One page measured: false when its box did not change.
    bool setPageBox(int index, const ofdBase::ST_Box& boxMm);
    // `zoom` as the renderer takes it (pixels per millimetre = zoom × 72 / 25.4).
    void setView(float zoom, int rotation, double spacing);

    int count() const { return static_cast<int>(m_boxes.size()); }
    const ofdBase::ST_Box& pageBox(int index) const { return m_boxes[index]; }
    float zoom() const { return m_zoom; }
    int rotation() const { return m_rotation; }
    // The page's image size in pixels; (0, 0) for an empty box.
    QSize pageSize(int index) const;
    QRectF pageRect(int index) const;
    double width() const;
    double height() const;
    // The first and last page crossing the band from `top` to `bottom`; {0, −1} for none.
    std::pair<int, int> pagesIn(double top, double bottom) const;
    // The page whose rectangle with the spacing below it holds `y`; the nearest at the ends.
    int pageAt(double y) const;

private:
    void update() const;

    std::vector<ofdBase::ST_Box> m_boxes;
    float m_zoom = 1.0f;
    int m_rotation = 0;
    double m_spacing = 0;
    // Derived from the above when first needed.
    mutable bool m_dirty = true;
    mutable std::vector<QSize> m_sizes;
    mutable std::vector<double> m_tops;  // one more than pages: the last is the column's end
    mutable double m_width = 0;
};
