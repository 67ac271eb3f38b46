/*
 * Checks how a seal spanning several pages is cut into strips, one per page. Each strip has a
 * boundary box set against the chosen edge and a clip that picks that page's share of the seal,
 * and the shares meet without gap. It also checks how a single seal is pushed inside a page, how
 * page lists and edge names are parsed, and how many pages an edge allows.
 */
#include "StampLayout.h"

#include <gtest/gtest.h>

using ofdBase::ST_Box;
using ofdSession::RidingEdge;

namespace {

const ST_Box kA4(0, 0, 210, 297);

std::vector<ofdSession::RidingPage> ThreePages(const ST_Box& third = kA4)
{
    // Page indices 0, 1 and 4 are not consecutive, so a strip's pageIndex must come from the input
    // and not from its position.
    return {{0, kA4}, {1, kA4}, {4, third}};
}

}  // namespace

TEST(StampLayoutTest, StripsOfASealAcrossPagesMeetAtTheEdges)
{
    struct Case {
        RidingEdge edge;
        double position;
        // Page 1's boundary and clip, then the visible part of each page's strip.
        const char* firstBoundary;
        const char* firstClip;
        const char* visible[3];
    };
    // A 42 mm seal over three pages gives 14 mm strips, so page 1's boundary starts at 210 − 14 =
    // 196 on the right edge and at 297 − 14 = 283 on the bottom. At position 280 the seal would
    // reach 322, past 297, so it starts at 297 − 42 = 255.
    const Case cases[] = {
        {RidingEdge::Right, 100, "196 100 42 42", "0 0 14 42", {"196 100 14 42", "196 100 14 42", "196 100 14 42"}},
        {RidingEdge::Left, 100, "0 100 42 42", "0 0 14 42", {"0 100 14 42", "0 100 14 42", "0 100 14 42"}},
        {RidingEdge::Bottom, 30, "30 283 42 42", "0 0 42 14", {"30 283 42 14", "30 283 42 14", "30 283 42 14"}},
        // A seal that would leave the page along the edge is moved inside it.
        {RidingEdge::Right, 280, "196 255 42 42", "0 0 14 42", {"196 255 14 42", "196 255 14 42", "196 255 14 42"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstBoundary);
        const auto strips = ofdSession::RidingSealStrips(ThreePages(), c.edge, 42, 42, c.position);
        ASSERT_EQ(3u, strips.size());
        EXPECT_EQ(c.firstBoundary, strips[0].boundaryMm.ToString());
        EXPECT_EQ(c.firstClip, strips[0].clipMm.ToString());
        EXPECT_EQ(4, strips[2].pageIndex);
        for (size_t k = 0; k < strips.size(); ++k) {
            ofdBase::StampAnnot annot;
            // Passes the strip through a stamp annotation to get the part actually shown, which
            // must land on the same spot of every page.
            annot.Init("1", "1", strips[k].boundaryMm.ToString().c_str(), strips[k].clipMm.ToString().c_str());
            EXPECT_EQ(c.visible[k], annot.VisibleBox().ToString()) << "page " << k;
            // Strip k of the seal: the clips follow one another without gap or overlap.
            const ST_Box& clip = strips[k].clipMm;
            // Clips advance by one strip along the split axis, which is x for the left and right
            // edges and y for the bottom; for k = 2 the clip starts at 28.
            EXPECT_DOUBLE_EQ(14.0 * static_cast<double>(k), c.edge == RidingEdge::Bottom ? clip.GetRawLY() : clip.GetRawLX());
        }
    }
}

TEST(StampLayoutTest, StripsFollowEachPagesOwnEdgeAndTheSmallestPage)
{
    const ST_Box small(0, 0, 148, 210);
    // The seal is placed at 210 − 45 = 165 on every page, fitting the smallest one. The A5 page's
    // boundary is 148 − 3 × 10 = 118, so its 10 mm strip, clipped from 20, ends at 118 + 20 + 10 =
    // 148.
    const auto strips = ofdSession::RidingSealStrips(ThreePages(small), RidingEdge::Right, 30, 45, 200);
    ASSERT_EQ(3u, strips.size());
    EXPECT_EQ("200 165 30 45", strips[0].boundaryMm.ToString());
    EXPECT_EQ("118 165 30 45", strips[2].boundaryMm.ToString()) << "the third page is A5; the seal stays on it";
    EXPECT_TRUE(ofdSession::RidingSealStrips({{0, kA4}}, RidingEdge::Right, 30, 30, 0).empty());
    // The result is the seal's size along the split axis: width 40 for the right edge and height
    // 20 for the bottom.
    EXPECT_EQ(40, ofdSession::MaxRidingPages(RidingEdge::Right, 40, 20));
    EXPECT_EQ(20, ofdSession::MaxRidingPages(RidingEdge::Bottom, 40, 20));
}

TEST(StampLayoutTest, SealsAreMovedInsideThePage)
{
    // The point is the seal's centre: 30 − 20 = 10 and 40 − 20 = 20. At (5, 295), x goes to 0 and
    // y to 297 − 40 = 257.
    EXPECT_EQ("10 20 40 40", ofdSession::SealBoxAt(kA4, 30, 40, 40, 40).ToString());
    EXPECT_EQ("0 257 40 40", ofdSession::SealBoxAt(kA4, 5, 295, 40, 40).ToString());
    EXPECT_EQ("170 0 40 40", ofdSession::SealBoxAt(kA4, 300, -10, 40, 40).ToString());
    // A seal wider than the page keeps its width and starts at the page's left edge.
    EXPECT_EQ("0 0 300 40", ofdSession::SealBoxAt(kA4, 100, 0, 300, 40).ToString()) << "wider than the page";
    // The second box is the page, so its origin (15, 25) is the lowest place the seal may start.
    EXPECT_EQ("15 25 40 40", ofdSession::MoveInsidePage(ST_Box(0, 0, 40, 40), ST_Box(15, 25, 100, 100)).ToString());
}

TEST(StampLayoutTest, PageListsAndEdges)
{
    // Page numbers are one-based and bounded by the count given. A range past that count, a
    // reversed range, empty input or non-numeric input yields no list.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), ofdSession::ParsePageList("1-3,5", 5));
    EXPECT_FALSE(ofdSession::ParsePageList("1-6", 5));
    EXPECT_FALSE(ofdSession::ParsePageList("3-1", 5));
    EXPECT_FALSE(ofdSession::ParsePageList("", 5));
    EXPECT_FALSE(ofdSession::ParsePageList("a", 5));
    EXPECT_EQ(RidingEdge::Bottom, ofdSession::ParseRidingEdge("bottom"));
    EXPECT_FALSE(ofdSession::ParseRidingEdge("top"));
}
