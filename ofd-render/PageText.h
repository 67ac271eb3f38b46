#pragma once

#include <QRectF>
#include <QString>

#include <vector>

namespace ofdRender {

// The text of one page in reading order. Boxes are in page millimetres, in the page box's
// own coordinates (what PageGeometry maps to an image).
struct TextChar {
    QString text;            // one character; a space where a gap separates words
    QRectF box;              // the character's cell
    bool gap = false;        // a space read from the gap between characters, not written
};

struct TextLine {
    std::vector<TextChar> chars;
    QRectF box;
    double angle = 0;        // the way the line runs: degrees clockwise from the page's x axis
    QString Text() const;
};

struct TextBlock {
    std::vector<TextLine> lines;
    QRectF box;
};

struct PageText {
    std::vector<TextBlock> blocks;
    // Every line, one per text line ("\n" between them).
    QString Text() const;
    bool IsEmpty() const { return blocks.empty(); }
};

}  // namespace ofdRender
