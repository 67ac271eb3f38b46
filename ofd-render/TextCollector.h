#pragma once

#include "GraphicUnits.h"
#include "PageText.h"
#include "TextLayout.h"

#include <QPolygonF>
#include <QTransform>

#include <vector>

namespace ofdRender {

// One character as it lies on the page.
struct PageCharacter {
    uint character = 0;
    QPolygonF cell;        // page millimetres
    QPointF origin;        // pen position on the baseline
    QPointF direction;     // unit vector: the way its line runs on the page
    double size = 0;       // font size on the page, millimetres
};

// Gathers the characters the text painter lays out while a page is walked for its text,
// and groups them into lines and blocks in reading order.
class TextCollector {
public:
    // The laid-out codes of one text object; `toPage` maps its space to page millimetres.
    void Add(const ofdBase::CT_Text& text, const std::vector<std::vector<LaidOutCharacter>>& codes,
             const QRawFont& font, const QTransform& toPage);
    PageText Take();

private:
    std::vector<PageCharacter> m_characters;
};

// Lines and blocks of characters in reading order: characters running the same way along
// one baseline form lines, split where a wide gap separates columns; neighbouring lines
// form blocks; blocks are read by cutting the page along the gaps between them, rows
// first, then columns.
PageText GroupIntoLines(std::vector<PageCharacter> characters);

}  // namespace ofdRender
