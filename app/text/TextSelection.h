#pragma once

#include "PageText.h"

#include <QRectF>
#include <QString>

#include <vector>

// Text chosen on one page: what a copy takes, and what is shown marked.
struct TextSelection {
    QString text;              // the lines chosen, "\n" between them
    std::vector<QRectF> boxes;  // page millimetres, one per line chosen
    bool IsEmpty() const { return text.isEmpty(); }

    // The characters whose cells touch `areaMm` (page millimetres), line by line in reading
    // order; spaces read from gaps count only between characters chosen. A null area (a
    // click) chooses nothing.
    static TextSelection InArea(const ofdRender::PageText& page, const QRectF& areaMm);
    // Every line of the page.
    static TextSelection WholePage(const ofdRender::PageText& page);
};
