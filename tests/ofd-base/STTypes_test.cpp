/*
 * Exercises the STBase text and unit helpers and the simple value types built on them. These
 * include ST_Array number lists and 3×3 matrices, ST_Box, ST_Pos, the ST_ID and ST_RefID
 * identifiers, and ST_Loc paths. Pixel conversion depends on the shared STBase::ZoomLevel, which a
 * guard resets after use.
 */
#include "STBase.h"
#include "ST_Array.h"
#include "ST_Box.h"
#include "ST_ID.h"
#include "ST_Loc.h"
#include "ST_Pos.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ofdBase;

namespace {

// Sets the shared zoom for one scope and restores 1.0 in the destructor (not the earlier value),
// so later tests see the default even when an assertion ends a test early.
class ZoomGuard {
public:
    explicit ZoomGuard(float zoom) { STBase::ZoomLevel = zoom; }
    ~ZoomGuard() { STBase::ZoomLevel = 1.0f; }
};

TEST(STBaseTest, SplitKeepsInnerEmptyItemsOnly)
{
    const struct {
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {"1 2 3", {"1", "2", "3"}},
        {"1  2", {"1", "", "2"}},
        {" 1", {"", "1"}},
        {"1 ", {"1"}},
        {"", {}},
    };
    // Empty items are kept between two separators and at the start, a trailing separator adds
    // none, and empty text gives no items.
    for (const auto& c : cases) {
        std::vector<std::string> out;
        STBase::Split(c.text, " ", out);
        EXPECT_EQ(c.items, out) << "'" << c.text << "'";
    }
}

TEST(STBaseTest, TrimBooleansAndFormatting)
{
    // Only spaces are trimmed, so the inner tab survives; ToBoolen accepts "TRUE" but not "1", and
    // Fmt keeps six significant digits, e.g. 1234567 becomes "1.23457e+06".
    std::string text = "  a b\t ";
    STBase::Trim(text);
    EXPECT_EQ("a b\t", text);
    EXPECT_TRUE(STBase::ToBoolen("TRUE"));
    EXPECT_FALSE(STBase::ToBoolen("1"));
    EXPECT_EQ("0.5", STBase::Fmt(0.5));
    EXPECT_EQ("12.25", STBase::Fmt(12.25));
    EXPECT_EQ("1.23457e+06", STBase::Fmt(1234567.0));
}

TEST(STBaseTest, MillimetresAndPixels)
{
    // 25.4 mm is one inch and maps to 72 pixels at zoom 1, so 210 mm gives about 595.28; zoom 2
    // doubles the result, and COnvertToMM divides it back out.
    EXPECT_FLOAT_EQ(72.0f, STBase::ConvertToPix(25.4f));
    EXPECT_NEAR(595.28, STBase::ConvertToPix(210.0f), 0.01);
    ZoomGuard zoom(2.0f);
    EXPECT_FLOAT_EQ(144.0f, STBase::ConvertToPix(25.4f));
    EXPECT_FLOAT_EQ(25.4f, STBase::COnvertToMM(144.0f));
}

TEST(STArrayTest, MatrixForms)
{
    // Six values a b c d e f fill the rows [a b 0], [c d 0], [e f 1], and ToMtx returns 0 on
    // success.
    const ST_Array ctm("0.5 0 0 0.5 10 20");
    ASSERT_EQ(6u, ctm.Size());
    double m[3][3];
    ASSERT_EQ(0, ctm.ToMtx(m));
    const double expected[3][3] = {{0.5, 0, 0}, {0, 0.5, 0}, {10, 20, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(expected[r][c], m[r][c]);

    // Scaling by 2 with an offset of 10, times a translation by 5, gives the offset 15; ToString
    // leaves a trailing blank, and a five-value operand yields an empty product.
    EXPECT_EQ("2 0 0 2 15 15 ", ST_Array("2 0 0 2 10 10").MtxMul(ST_Array("1 0 0 1 5 5")).ToString());
    EXPECT_EQ(0u, ST_Array("2 0 0 2 10").MtxMul(ST_Array::UnitCIM()).Size());
    EXPECT_EQ("", ST_Array("1 2").MtxToString());
    EXPECT_EQ("\t1\t0\t0\n\t0\t1\t0\n\t0\t0\t1\n", ST_Array::UnitCIM().MtxToString());
}

TEST(STArrayTest, TextAndNumbers)
{
    const ST_Array empty("");
    EXPECT_EQ(0u, empty.Size());
    EXPECT_EQ("", empty.ToString());
    double m[3][3];
    EXPECT_EQ(-1, empty.ToMtx(m));

    ST_Array items;
    items.Add("1");
    items.Add("2");
    EXPECT_EQ("1 2 ", items.ToString());
    EXPECT_EQ((std::vector<int>{1, 2}), items.ToInt());
    EXPECT_EQ((std::vector<double>{1.5, -2e3}), ST_Array("1.5 -2e3").ToDouble());

    // The double blank yields an empty item that fails to parse; ToInt rejects "1.5" and values
    // beyond int, and ToCtm rejects "nan".
    EXPECT_THROW(ST_Array("1  2").ToDouble(), std::invalid_argument);
    EXPECT_THROW(ST_Array("1 x").ToInt(), std::invalid_argument);
    EXPECT_THROW(ST_Array("1.5").ToInt(), std::invalid_argument);
    EXPECT_THROW(ST_Array("99999999999").ToInt(), std::out_of_range);
    EXPECT_THROW(ST_Array("1e999").ToDouble(), std::out_of_range);
    EXPECT_THROW(ST_Array("nan").ToCtm(), std::invalid_argument);
}

TEST(STBoxTest, FromText)
{
    // Outer blanks are ignored; three numbers give an all-zero box, and GetWidth is in pixels (210
    // mm gives about 595.28).
    const ST_Box box(" 0 0 210 297 ");
    EXPECT_FLOAT_EQ(210.0f, box.GetRawWidth());
    EXPECT_FLOAT_EQ(297.0f, box.GetRawHeight());
    EXPECT_EQ("0 0 210 297", box.ToString());
    EXPECT_EQ("0 0 0 0", ST_Box("0 0 210").ToString());
    EXPECT_THROW(ST_Box("0 0 a 1"), std::invalid_argument);
    EXPECT_NEAR(595.28, box.GetWidth(), 0.01);
    EXPECT_EQ("0 0", box.GetTopLeftPos().ToString());
}

TEST(STPosTest, FromText)
{
    EXPECT_EQ("1.5 -2", ST_Pos(" 1.5 -2 ").ToString());
    // Anything but exactly two numbers gives "0 0", and the numeric constructor converts
    // millimetres to pixels, 25.4 to 72.
    EXPECT_EQ("0 0", ST_Pos("1 2 3").ToString());
    EXPECT_DOUBLE_EQ(72.0, ST_Pos(25.4, 0).GetX());
}

TEST(STIDTest, IdentifiersInRangeOnly)
{
    const struct {
        const char* text;
        uint64_t id;
    } cases[] = {
        {"12", 12}, {"", 0}, {"abc", 0}, {"7x", 7}, {"+5", 5}, {"2147483647", 2147483647},
        {"2147483648", 0}, {"-3", 0}, {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, ST_ID(std::string(c.text)).GetID()) << c.text;
        EXPECT_EQ(std::to_string(c.id), ST_RefID::GetInstance(c.text).ToString()) << c.text;
    }
}

TEST(STLocTest, PathParts)
{
    const ST_Loc content("Doc_0/Pages/Page_0/Content.xml");
    // File name is the text after the last "/", empty after a trailing slash; Parent is the text
    // before it, empty when there is no slash.
    EXPECT_EQ("Content.xml", content.GetFileName());
    EXPECT_EQ("Doc_0/Pages/Page_0", content.Parent());
    EXPECT_EQ("", ST_Loc("Res/").GetFileName());
    EXPECT_EQ("", ST_Loc("a").Parent());
    EXPECT_TRUE(content.EndWith(".xml"));
    EXPECT_TRUE(content.EndWith(""));

    const struct {
        const char* base;
        const char* part;
        const char* result;
    } cats[] = {{"Doc_0", "/Res/a.png", "Doc_0/Res/a.png"}, {"Doc_0/", "Res", "Doc_0/Res"}, {"", "Res", ""}};
    for (const auto& c : cats) {
        ST_Loc loc(c.base);
        loc.Cat(ST_Loc(c.part));
        EXPECT_EQ(c.result, loc.GetLoc()) << c.base << " + " << c.part;
    }
}

}  // namespace
