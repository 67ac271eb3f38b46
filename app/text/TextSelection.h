#pragma once

#include "PageText.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

// What the pointer did to choose text on a page, in page millimetres.
struct TextGesture {
    enum Kind {
        Flow,   // a drag: the characters from the press point to the release point in reading order
        Area,   // a drag with Alt: the characters inside the rectangle the two points span
        Word,   // a double click: the word under the point
        Line,   // a triple click: the line under the point
        Page,   // every line of the page
    };
    Kind kind = Flow;
    QPointF from;
    QPointF to;
};

// Text chosen on one page: what a copy takes, and what is shown marked.
struct TextSelection {
    QString text;              // the lines chosen, "\n" between them
    std::vector<QRectF> boxes;  // page millimetres, one per line chosen
    bool IsEmpty() const { return text.isEmpty(); }

    static TextSelection For(const ofdRender::PageText& page, const TextGesture& gesture);

    // The characters whose cells touch `areaMm` (page millimetres), line by line in reading
    // order; spaces read from gaps count only between characters chosen. A null area (a
    // click) chooses nothing.
    static TextSelection InArea(const ofdRender::PageText& page, const QRectF& areaMm);
    // From the place between characters nearest `from` to the one nearest `to`, in reading
    // order whichever comes first: the rest of the first line, the lines between whole, the
    // start of the last. The nearest place is on the line under the point, else the nearest line.
    static TextSelection Between(const ofdRender::PageText& page, const QPointF& from, const QPointF& to);
    // The run of characters of one kind (ideographs, letters and digits) around the character
    // under the point; a punctuation mark alone; nothing on a space.
    static TextSelection WordAt(const ofdRender::PageText& page, const QPointF& point);
    static TextSelection LineAt(const ofdRender::PageText& page, const QPointF& point);
    // Every line of the page.
    static TextSelection WholePage(const ofdRender::PageText& page);
};
