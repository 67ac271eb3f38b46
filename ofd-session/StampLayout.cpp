/*
 * Seal geometry and page-list parsing, with no document access. Boxes are shifted to lie inside a
 * page, a centred seal box is built, a riding seal is cut into one strip per page along a chosen
 * edge, and text such as "1-3,5" becomes page numbers. All sizes are millimetres in ST_Box's raw
 * coordinates.
 */
#include "StampLayout.h"

#include "STBase.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ofdSession {

namespace {

// The start of an extent of `size` moved into [low, low + room]; `low` when it does not fit.
double MoveInto(double start, double size, double low, double room)
{
    // For example, start 190, size 30, low 0, room 210 gives min(190, 180) = 180. With size 250
    // the minimum is -40 and the max lifts it to 0, which is low.
    return std::max(low, std::min(start, low + room - size));
}

bool ParsePage(const std::string& text, int pageCount, int& page)
{
    try {
        // Any std::exception from ParseInt counts as malformed; a parsed number outside
        // 1..pageCount is rejected too.
        page = ofdBase::STBase::ParseInt(text);
    } catch (const std::exception&) {
        return false;
    }
    return page >= 1 && page <= pageCount;
}

}  // namespace

std::optional<RidingEdge> ParseRidingEdge(const std::string& text)
{
    // Exact, case-sensitive matches, so "Right" yields nothing.
    if (text == "right")
        return RidingEdge::Right;
    if (text == "left")
        return RidingEdge::Left;
    if (text == "bottom")
        return RidingEdge::Bottom;
    return std::nullopt;
}

ofdBase::ST_Box MoveInsidePage(const ofdBase::ST_Box& box, const ofdBase::ST_Box& page)
{
    // Each axis is moved on its own, and width and height are kept.
    return ofdBase::ST_Box(MoveInto(box.GetRawLX(), box.GetRawWidth(), page.GetRawLX(), page.GetRawWidth()),
                           MoveInto(box.GetRawLY(), box.GetRawHeight(), page.GetRawLY(), page.GetRawHeight()),
                           box.GetRawWidth(), box.GetRawHeight());
}

ofdBase::ST_Box SealBoxAt(const ofdBase::ST_Box& pageBox, double centreX, double centreY, double width, double height)
{
    // For example, a 40×40 seal centred at (10, 10) on page (0, 0, 210, 297) starts at (-10, -10)
    // and is moved to (0, 0).
    return MoveInsidePage(ofdBase::ST_Box(centreX - width / 2, centreY - height / 2, width, height), pageBox);
}

int MaxRidingPages(RidingEdge edge, double widthMm, double heightMm)
{
    // Right and left edges split the seal's width, the bottom edge its height. The 1e-9 keeps a
    // quotient that floating point leaves just under a whole number from losing a page.
    const double split = edge == RidingEdge::Bottom ? heightMm : widthMm;
    return static_cast<int>(std::floor(split / kMinStripMm + 1e-9));
}

std::vector<ofdBase::StampPlacement> RidingSealStrips(const std::vector<RidingPage>& pages, RidingEdge edge,
                                                      double width, double height, double position)
{
    std::vector<ofdBase::StampPlacement> strips;
    const int count = static_cast<int>(pages.size());
    // Fewer than two pages, or a non-positive size, gives no strips.
    if (count < 2 || width <= 0 || height <= 0)
        return strips;
    const bool across = edge != RidingEdge::Bottom;  // strips side by side, split along the width
    // Along the edge the seal lies at the same place on every page, within the smallest one.
    double room = across ? pages.front().pageBoxMm.GetRawHeight() : pages.front().pageBoxMm.GetRawWidth();
    for (const RidingPage& page : pages)
        room = std::min<double>(room, across ? page.pageBoxMm.GetRawHeight() : page.pageBoxMm.GetRawWidth());
    const double along = MoveInto(position, across ? height : width, 0, room);
    // For example, a seal 42 wide over 3 pages gives strips of 14.
    const double strip = (across ? width : height) / count;
    for (int k = 0; k < count; ++k) {
        const ofdBase::ST_Box& page = pages[static_cast<size_t>(k)].pageBoxMm;
        ofdBase::StampPlacement placement;
        placement.pageIndex = pages[static_cast<size_t>(k)].pageIndex;
        switch (edge) {
        case RidingEdge::Right:
            // With strip 14, page 0's boundary starts 14 short of the page's right side and its
            // clip keeps seal x 0..14. Page 1 starts 28 short with clip 14..28. Each page's last
            // 14 mm thus show its strip, and the rest of the seal lies beyond the page.
            placement.boundaryMm = ofdBase::ST_Box(page.GetRawLX() + page.GetRawWidth() - (k + 1) * strip,
                                                   page.GetRawLY() + along, width, height);
            placement.clipMm = ofdBase::ST_Box(k * strip, 0, strip, height);
            break;
        case RidingEdge::Left:
            // Mirrors the right edge: the seal starts k·strip left of the page, so clip
            // k·strip..(k+1)·strip falls on the page's first strip-width.
            placement.boundaryMm = ofdBase::ST_Box(page.GetRawLX() - k * strip, page.GetRawLY() + along, width, height);
            placement.clipMm = ofdBase::ST_Box(k * strip, 0, strip, height);
            break;
        case RidingEdge::Bottom:
            placement.boundaryMm = ofdBase::ST_Box(page.GetRawLX() + along,
                                                   page.GetRawLY() + page.GetRawHeight() - (k + 1) * strip, width, height);
            placement.clipMm = ofdBase::ST_Box(0, k * strip, width, strip);
            break;
        }
        strips.push_back(placement);
    }
    return strips;
}

std::optional<std::vector<int>> ParsePageList(const std::string& text, int pageCount)
{
    std::vector<int> pages;
    std::istringstream in(text);
    // Items are separated by commas, each a page or "first-last". With pageCount 5, "1-3,5" gives
    // 1,2,3,5, while "3-1" or "6" gives nothing. Repeats are kept: "2,1-2" gives 2,1,2.
    for (std::string item; std::getline(in, item, ',');) {
        const size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        if (!ParsePage(item.substr(0, dash), pageCount, first))
            return std::nullopt;
        if (dash == std::string::npos)
            last = first;
        else if (!ParsePage(item.substr(dash + 1), pageCount, last) || last < first)
            return std::nullopt;
        for (int page = first; page <= last; ++page)
            pages.push_back(page);
    }
    // Empty text gives no items, and so nothing.
    if (pages.empty())
        return std::nullopt;
    return pages;
}

}  // namespace ofdSession
