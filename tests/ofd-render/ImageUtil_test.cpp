/*
 * Tests ImageUtil's JBIG2 recognition and its JbigToPng conversion. Helpers build segments byte by
 * byte: a page-information segment and a hand-coded MMR generic region give an 8 × 4 picture, used
 * bare or wrapped in a file header with an end-of-page segment and a closing segment. The fixture
 * writes the bytes to in.jb2 in a fresh TempFolder and converts to out.png, so each test can check
 * both the picture and what else was left in the folder.
 */
#include "ImageUtil.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "zlibHelper.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

using jbig::ImageUtil;
using ofdTest::Exists;
using ofdTest::ReadText;
using ofdTest::TreeOf;
using ofdTest::WriteText;
using ofdZlib::TempFolder;

namespace {

using Bytes = std::string;

// Four bytes, most significant first.
Bytes U32(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A segment without referred-to segments and with a one-byte page association.
Bytes Segment(uint32_t number, char type, char page, const Bytes& data)
{
    // Four-byte number, type, a zero byte, one page byte, four-byte data length, then the data;
    // with no data a segment is 11 bytes.
    return U32(number) + type + '\0' + page + U32(static_cast<uint32_t>(data.size())) + data;
}

Bytes PageInformation(uint32_t width, uint32_t height)
{
    // Width and height, then two zero words and three zero bytes: 19 bytes of data.
    return Segment(0, 48, 1, U32(width) + U32(height) + U32(0) + U32(0) + Bytes(3, '\0'));
}

// An 8 x 4 immediate lossless generic region, MMR coded by hand:
// white row; horizontal mode with white run 2 and black run 4, then V0; three V0; pass, V0.
Bytes GenericRegion()
{
    const Bytes region = U32(8) + U32(4) + U32(0) + U32(0) + '\0';
    return Segment(1, 38, 1, region + '\x01' + "\x97\x7e\x30");
}

const char* const kExpectedRows[] = {
    "........",
    "..####..",
    "..####..",
    "........",
};

Bytes EmbeddedStream()
{
    return PageInformation(8, 4) + GenericRegion();
}

Bytes EndOfPage()
{
    return Segment(2, 49, 1, "");
}

Bytes JbigFile(const Bytes& segments)
{
    // After the header and U32(1) come the caller's segments, then segment 3 of type 51 with no
    // data, the piece EveryCutBeforeTheEndOfPageFails keeps off its cuts.
    const Bytes header = "\x97JB2\r\n\x1a\n\x01" + U32(1);
    return header + segments + Segment(3, 51, 0, "");
}

// The picture as rows of '#' for black and '.' for white.
std::vector<std::string> Rows(const QImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x)
            row += qGray(image.pixel(x, y)) < 128 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

class ImageUtilTest : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }

    int Convert(const Bytes& content)
    {
        EXPECT_TRUE(WriteText(At("in.jb2"), content));
        // JbigToPng reports success as 1; the tests take anything below 1 as failure.
        return ImageUtil::JbigToPng(At("in.jb2"), At("out.png"));
    }

    // Failure, and nothing written beside the source.
    void ExpectRefused(const Bytes& content)
    {
        // The folder must hold in.jb2 alone: no out.png and no temporary file beside it.
        EXPECT_LT(Convert(content), 1);
        EXPECT_EQ(std::vector<std::string>{"in.jb2"}, TreeOf(scratch.Path()));
    }

    TempFolder scratch;
};

TEST(ImageUtilFormat, RecognisesJbig2ByFormatOrName)
{
    const struct {
        const char* format;
        const char* path;
        bool jbig2;
    } cases[] = {
        {"JBIG2", "image_1.bin", true},
        {"jbig2", "", true},
        {"GBIG2", "image_80", true},
        {"", "/a/Res/image_80.jb2", true},
        {"", "/a/Res/IMAGE.JB2", true},
        {"PNG", "/a/Res/image.JBig2", true},
        {"PNG", "/a/Res/image.png", false},
        {"JBIG", "/a/Res/image.jb2x", false},
        {"JBIG2X", "/a/Res/jb2", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.path);
        // Going by the cases, the format "JBIG2" in any case or "GBIG2", or a path ending in
        // ".jb2" or ".jbig2" in any case, is enough; "JBIG", "JBIG2X", ".jb2x" and a bare "jb2"
        // are not.
        EXPECT_EQ(c.jbig2, ImageUtil::IsJbig2(c.format, c.path));
    }
}

TEST_F(ImageUtilTest, ConvertsAFileWithHeader)
{
    ASSERT_EQ(1, Convert(JbigFile(EmbeddedStream() + EndOfPage())));
    const QImage image(QString::fromStdString(At("out.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(std::vector<std::string>(std::begin(kExpectedRows), std::end(kExpectedRows)), Rows(image));
    EXPECT_EQ((std::vector<std::string>{"in.jb2", "out.png"}), TreeOf(scratch.Path()));
}

TEST_F(ImageUtilTest, ConvertsAnEmbeddedStreamWithoutEndOfPage)
{
    // The bare segment stream, with neither file header nor end-of-page, still converts.
    ASSERT_EQ(1, Convert(EmbeddedStream()));
    const QImage image(QString::fromStdString(At("out.png")));
    EXPECT_EQ(std::vector<std::string>(std::begin(kExpectedRows), std::end(kExpectedRows)), Rows(image));
}

TEST_F(ImageUtilTest, ReplacesAnExistingDestination)
{
    ASSERT_TRUE(WriteText(At("out.png"), "old"));
    ASSERT_EQ(1, Convert(JbigFile(EmbeddedStream() + EndOfPage())));
    // The three-byte old file is replaced by the 8-pixel-wide picture.
    EXPECT_EQ(8, QImage(QString::fromStdString(At("out.png"))).width());
}

TEST_F(ImageUtilTest, FailureLeavesAnExistingDestinationAlone)
{
    ASSERT_TRUE(WriteText(At("out.png"), "old"));
    EXPECT_LT(Convert("not a picture"), 1);
    EXPECT_EQ("old", ReadText(At("out.png")));
}

TEST_F(ImageUtilTest, MissingSourceFails)
{
    EXPECT_LT(ImageUtil::JbigToPng(At("missing.jb2"), At("out.png")), 1);
    // A folder given as the source fails as well, and nothing is written.
    EXPECT_LT(ImageUtil::JbigToPng(scratch.Path(), At("out.png")), 1);
    EXPECT_TRUE(TreeOf(scratch.Path()).empty());
}

TEST_F(ImageUtilTest, EmptyAndForeignDataFail)
{
    ExpectRefused("");
    ExpectRefused("\x89PNG\r\n\x1a\n not really");
    ExpectRefused(Bytes(4096, '\xff'));
}

TEST_F(ImageUtilTest, EveryCutBeforeTheEndOfPageFails)
{
    const Bytes file = JbigFile(EmbeddedStream() + EndOfPage());
    // The closing segment is 11 bytes, so pageEnd is where the end-of-page segment stops; every
    // shorter prefix, from one byte up, must be refused with nothing written.
    const size_t pageEnd = file.size() - Segment(3, 51, 0, "").size();
    for (size_t length = 1; length < pageEnd; ++length) {
        SCOPED_TRACE(length);
        ExpectRefused(file.substr(0, length));
    }
}

TEST_F(ImageUtilTest, AbsurdPageSizesFail)
{
    // 60000 × 60000, 20000 × 20000 (400 million pixels) and sizes near the 32-bit maximum are all
    // refused.
    ExpectRefused(JbigFile(PageInformation(60000, 60000) + EndOfPage()));
    ExpectRefused(JbigFile(PageInformation(20000, 20000) + EndOfPage()));
    ExpectRefused(JbigFile(PageInformation(0xffffffff, 0xfffffffe) + EndOfPage()));
}

TEST_F(ImageUtilTest, ConvertsTheCorpusPicture)
{
    const std::string package = std::string(SOLVANE_CORPUS_DIR) + "/ofd/keyword2.ofd";
    if (!Exists(package))
        GTEST_SKIP() << "corpus absent";
    // ZipExtract returns 0 on success and unpacks the package under pkg in the scratch folder.
    ASSERT_EQ(0, ofdZlib::zlibHelper::ZipExtract(package.c_str(), At("pkg").c_str()));
    ASSERT_EQ(1, ImageUtil::JbigToPng(At("pkg/Doc_0/Res/image_80.jb2"), At("out.png")));
    const QImage image(QString::fromStdString(At("out.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QSize(100, 100), image.size());
    int black = 0;
    for (const std::string& row : Rows(image))
        black += static_cast<int>(std::count(row.begin(), row.end(), '#'));
    EXPECT_GT(black, 0);
    // The corpus picture must be neither blank nor wholly black.
    EXPECT_LT(black, 100 * 100);
}

}  // namespace
