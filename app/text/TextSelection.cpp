#include "TextSelection.h"

#include <QStringList>

namespace {

template <typename Chosen>
TextSelection Select(const ofdRender::PageText& page, Chosen chosen)
{
    TextSelection selection;
    QStringList lines;
    for (const ofdRender::TextBlock& block : page.blocks) {
        for (const ofdRender::TextLine& line : block.lines) {
            QString text;
            QString pendingGaps;
            QRectF box;
            for (const ofdRender::TextChar& c : line.chars) {
                if (!chosen(c))
                    continue;
                if (c.gap) {
                    if (!text.isEmpty())
                        pendingGaps += c.text;
                    continue;
                }
                text += pendingGaps + c.text;
                pendingGaps.clear();
                box = box.isNull() ? c.box : box.united(c.box);
            }
            if (text.isEmpty())
                continue;
            lines.append(text);
            selection.boxes.push_back(box);
        }
    }
    selection.text = lines.join('\n');
    return selection;
}

}  // namespace

// A drag along a line is an area of no height: edges count as inside.
TextSelection TextSelection::InArea(const ofdRender::PageText& page, const QRectF& areaMm)
{
    const QRectF area = areaMm.normalized();
    if (area.isNull())
        return TextSelection();
    return Select(page, [&area](const ofdRender::TextChar& c) {
        return c.box.left() <= area.right() && c.box.right() >= area.left() && c.box.top() <= area.bottom() &&
               c.box.bottom() >= area.top();
    });
}

TextSelection TextSelection::WholePage(const ofdRender::PageText& page)
{
    return Select(page, [](const ofdRender::TextChar&) { return true; });
}
