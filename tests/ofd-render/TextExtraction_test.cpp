/*
 * Checks that OFDRender::ExtractText turns text objects into lines in reading order, each with a
 * direction angle and per-character boxes, and that TextSearch finds queries in such text. Each
 * extraction case writes a one-page package through PackageBuilder into a scratch folder, then
 * opens it, extracts page 0 and closes it, so cases share nothing but the folder. The search test
 * builds a PageText by hand to pin down how gaps, written spaces, line breaks and letter case are
 * matched. The corpus test is skipped when no corpus is present; otherwise every character written
 * in a page's TextCode elements must turn up in the extracted text.
 */
#include "OFDRender.h"
#include "PackageBuilder.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "TextSearch.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using ofdTest::DocumentXml;
using ofdTest::OfdXml;
using ofdTest::PackageBuilder;

namespace {

// Starts with a space so it can follow an element name directly, as in "<ofd:Page" + kNs + ">".
const std::string kNs = R"( xmlns:ofd="http://www.ofdspec.org/2016")";

// Wraps text codes in a TextObject covering the whole 200 × 200 page with font 3; `attributes` is
// spliced in raw, so callers pass whole attribute text such as a CTM or Fill.
std::string Text(const std::string& attributes, const std::string& codes, const std::string& size = "5")
{
    return R"(<ofd:TextObject ID="1" Boundary="0 0 200 200" Font="3" Size=")" + size + "\" " + attributes + ">" + codes
         + "</ofd:TextObject>";
}

// One TextCode at object-relative X and Y; `deltas` is raw attribute text such as DeltaX="10", and
// with the default the element carries neither DeltaX nor DeltaY.
std::string Code(const std::string& x, const std::string& y, const std::string& text, const std::string& deltas = "")
{
    return "<ofd:TextCode X=\"" + x + "\" Y=\"" + y + "\" " + deltas + ">" + text + "</ofd:TextCode>";
}

// Flattens blocks, then the lines within each block, in the order extraction returned them, so an
// expected vector states the order across blocks as well: the two-column case expects both left
// lines before either right line.
std::vector<std::string> Lines(const ofdRender::PageText& text)
{
    std::vector<std::string> lines;
    for (const ofdRender::TextBlock& block : text.blocks)
        for (const ofdRender::TextLine& line : block.lines)
            lines.push_back(line.Text().toStdString());
    return lines;
}

class TextExtractionTest : public ::testing::Test {
protected:
    // The text of a 200 × 200 mm page holding `objects`, its font 3 an installed sans font.
    ofdRender::PageText Extract(const std::string& objects)
    {
        PackageBuilder package;
        package.Add("OFD.xml", OfdXml())
            .Add("Doc_0/Document.xml", DocumentXml(1, "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"))
            .Add("Doc_0/PublicRes.xml",
                 "<ofd:Res" + kNs + R"(><ofd:Fonts><ofd:Font ID="3" FontName="Arial"/></ofd:Fonts></ofd:Res>)")
            .Add("Doc_0/Pages/Page_0/Content.xml",
                 "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 200 200</ofd:PhysicalBox></ofd:Area>"
                     "<ofd:Content><ofd:Layer ID=\"2\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>");
        // A fresh name per call (doc1.ofd, doc2.ofd, …) keeps one case's package from being
        // confused with the previous one in the same folder.
        const std::string file = scratch.Path() + "/doc" + std::to_string(++documents) + ".ofd";
        // EXPECT rather than ASSERT because gtest's fatal assertions return from the enclosing
        // function, which compiles only in a void function; a failed write or open is recorded and
        // extraction still runs.
        EXPECT_TRUE(package.WriteZip(file));
        ofdRender::OFDRender render;
        render.SetTempFloder(scratch.Path());
        EXPECT_EQ(0, render.OpenFile(file));
        ofdRender::PageText text = render.ExtractText(0);
        render.CloseFile();
        render.Dispose();
        return text;
    }

    ofdZlib::TempFolder scratch;
    // Counts the packages this fixture instance has written; each TEST_F gets a new fixture, so
    // the numbering restarts per test.
    int documents = 0;
};

TEST_F(TextExtractionTest, LinesComeInReadingOrder)
{
    using Expected = std::vector<std::string>;
    // Each case lists the expected lines in reading order and the angle of the first line: 0 for
    // text running left to right, 90 for text running down the page.
    const struct {
        const char* name;
        std::string objects;
        Expected lines;
        double angle;
    } cases[] = {
        {"lines written bottom first are read top first",
         Text("", Code("10", "40", "second line") + Code("10", "20", "first line")), Expected{"first line", "second line"}, 0},
        {"words placed apart read with a space",
         Text("", Code("10", "20", "Hello") + Code("26", "20", "world")), Expected{"Hello world"}, 0},
        {"letters spread evenly by g read as one word",
         Text("", Code("10", "20", "SPREAD", R"(DeltaX="g 5 8")")), Expected{"SPREAD"}, 0},
        {"DeltaY alone runs down the page",
         Text("", Code("100", "20", "竖排文字", R"(DeltaY="g 3 6")")), Expected{"竖排文字"}, 90},
        {"vertical columns are read right to left",
         Text("", Code("100", "20", "右列", R"(DeltaY="6")") + Code("90", "20", "左列", R"(DeltaY="6")")),
         Expected{"右列", "左列"}, 90},
        {"a quarter-turned object reads along its turn",
         Text(R"(CTM="0 1 -1 0 50 20")", Code("0", "0", "Turned")), Expected{"Turned"}, 90},
        {"one character per code, stacked, is one line running down",
         Text("", Code("20", "20", "购") + Code("20", "26", "买") + Code("20", "32", "方")), Expected{"购买方"}, 90},
        {"text neither filled nor stroked is still read",
         Text(R"(Fill="false")", Code("10", "20", "hidden")), Expected{"hidden"}, 0},
        {"control characters are not read",
         Text("", Code("10", "20", "a&#9;b")), Expected{"ab"}, 0},
        {"two columns: the left one first",
         Text("", Code("10", "20", "left one") + Code("120", "20", "right one") + Code("10", "28", "left two")
                      + Code("120", "28", "right two")),
         Expected{"left one", "left two", "right one", "right two"}, 0},
    };
    // Worked case: the quarter-turn CTM 0 1 -1 0 50 20 maps an object point (x, y) to (50 − y, 20
    // + x), so advancing along x runs down the page from (50, 20), hence 90. DeltaX "g 5 8"
    // repeats a step of 8 five times, one step per gap between the six letters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ofdRender::PageText text = Extract(c.objects);
        EXPECT_EQ(c.lines, Lines(text));
        if (!text.blocks.empty()) {
            // Only the first line of the first block has its angle checked, and it is compared
            // exactly; the guard skips the check when nothing was extracted, a case the line
            // comparison above already reports.
            EXPECT_DOUBLE_EQ(c.angle, text.blocks.front().lines.front().angle);
        }
    }
}

TEST_F(TextExtractionTest, CharacterBoxesLieWhereTheGlyphsAreDrawn)
{
    // Unlike Text(), this boundary is not at the page origin, so the character boxes show whether
    // the boundary's offset is applied to the codes.
    const ofdRender::PageText text = Extract(R"(<ofd:TextObject ID="1" Boundary="30 40 100 100" Font="3" Size="6">)"
                                             + Code("10", "20", "AB", R"(DeltaX="10")") + "</ofd:TextObject>");
    // ASSERT stops the test here, before blocks[0] and chars[1] are indexed on a short result.
    ASSERT_EQ(1u, text.blocks.size());
    const std::vector<ofdRender::TextChar>& chars = text.blocks[0].lines[0].chars;
    ASSERT_EQ(2u, chars.size());
    // The boundary moves the object's space to (30, 40); the baseline lies at y = 60.
    EXPECT_NEAR(40, chars[0].box.left(), 0.01);
    EXPECT_NEAR(50, chars[1].box.left(), 0.01);
    // With Size 6, a top more than 3 above the baseline and a bottom less than 3 below it mean the
    // box spans the glyph around the baseline, not a cell wholly above or below it.
    EXPECT_LT(chars[0].box.top(), 60 - 3);
    EXPECT_GT(chars[0].box.bottom(), 60);
    EXPECT_LT(chars[0].box.bottom(), 60 + 3);
}

TEST(TextSearchTest, FindsWhatAReaderExpects)
{
    ofdRender::PageText page;
    // Builds one line whose characters sit side by side in unit boxes at x = 0, 1, 2, … and the
    // given y; the flag marks a character read from a gap rather than one written in the document.
    const auto line = [](const std::vector<std::pair<QString, bool>>& chars, double y) {
        ofdRender::TextLine l;
        double x = 0;
        for (const auto& [text, gap] : chars)
            l.chars.push_back(ofdRender::TextChar{text, QRectF(x++, y, 1, 1), gap});
        return l;
    };
    ofdRender::TextBlock block;
    // Line one reads 金, a gap read as a space, 额, 合; line two reads 计, a full-width capital Ｈ, i,
    // a written space and y.
    block.lines.push_back(line({{"金", false}, {" ", true}, {"额", false}, {"合", false}}, 0));
    block.lines.push_back(line({{"计", false}, {"Ｈ", false}, {"i", false}, {" ", false}, {"y", false}}, 2));
    page.blocks.push_back(block);
    const struct {
        const char* query;
        bool matchCase;
        size_t matches;
        size_t boxes;
    } cases[] = {
        {"金额", false, 1, 1},      // a gap read as a space is passed over
        {"合计", false, 1, 2},      // across a line break
        {"hi", false, 1, 1},        // full-width and capital letters fold
        {"hi", true, 0, 0},
        {"Hi y", true, 1, 1},
        {"hiy", false, 0, 0},       // a space written in the document is not passed over
        {"额 合", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The 4 is the page index stamped on each match. "合计" spans two lines and yields two
        // boxes; "Hi y" is matched with case kept yet still finds the full-width Ｈ, so width folds
        // even when case does not.
        const std::vector<ofdRender::TextMatch> found = ofdRender::TextSearch(c.query, c.matchCase).FindIn(page, 4);
        ASSERT_EQ(c.matches, found.size());
        if (!found.empty()) {
            EXPECT_EQ(4, found[0].page);
            EXPECT_EQ(c.boxes, found[0].boxes.size());
        }
    }
}

// The characters of every text code a corpus page holds are in the page's text.
TEST(TextExtractionCorpusTest, PagesHoldTheirWrittenText)
{
    // An empty list means no corpus was found, and the test skips rather than passing on nothing.
    const auto files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    // Captures the character data of TextCode elements with or without a namespace prefix; [^<]*
    // stops at the first tag, so a code holding nested markup is not matched.
    const QRegularExpression code(R"(<(?:\w+:)?TextCode[^>]*>([^<]*)</(?:\w+:)?TextCode>)");
    int written = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ofdZlib::TempFolder scratch;
        ofdRender::OFDRender render;
        render.SetTempFloder(scratch.Path());
        ASSERT_EQ(0, render.OpenFile(file));
        QString extracted;
        for (int page = 0; page < render.GetPageCount(); ++page)
            extracted += render.ExtractText(page).Text();
        // A multiset of extracted characters: each written character below uses up one, so a
        // character written three times must be extracted at least three times.
        std::map<uint, int> available;
        for (uint c : extracted.toUcs4())
            ++available[c];
        QDirIterator pages(QString::fromStdString(render.GetOFDReader()->GetFilePath()), {"Content.xml"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (pages.hasNext()) {
            const QString path = pages.next();
            // Only Content.xml files under a Pages folder, matched case-insensitively, count as
            // page contents.
            if (!path.contains("/Pages/", Qt::CaseInsensitive))
                continue;
            auto matches = code.globalMatch(QString::fromStdString(ofdTest::ReadText(path.toStdString())));
            while (matches.hasNext()) {
                QString text = matches.next().captured(1);
                // &amp; is replaced last so that "&amp;lt;" becomes the literal text "&lt;" rather
                // than "<".
                text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
                for (uint c : text.toUcs4()) {
                    // Whitespace and control characters are not required back; controls are
                    // dropped by extraction, as the control-character case checks.
                    if (QChar::isSpace(c) || c < 0x20)
                        continue;
                    ++written;
                    // A character never extracted reads 0 from the map, so the comparison fails;
                    // the count then goes negative, and every later copy of that character fails
                    // too.
                    EXPECT_GT(available[c]--, 0) << "missing " << QString::fromUcs4(&c, 1).toStdString();
                }
            }
        }
        render.CloseFile();
        render.Dispose();
    }
    // Summed over all files, this guards against a corpus whose pages matched no TextCode at all,
    // which would otherwise pass with nothing checked.
    EXPECT_GT(written, 1000);
}

}  // namespace
