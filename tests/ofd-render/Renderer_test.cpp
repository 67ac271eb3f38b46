/*
 * Tests ofdRender's page drawing by building small OFD packages with PackageBuilder, zipping them
 * into a TempFolder, opening them with OFDRender and reading pixel colours at millimetre
 * positions. The fixture's Render runs the whole sequence, SetTempFloder, OpenFile, SetZoomLevel,
 * RenderPage, CloseFile and Dispose, on a 100 × 100 mm page at two pixels per millimetre. Free
 * functions are tested directly: ParseAbbreviatedData, ReadPicture, FontSubstitution and
 * SealPictures. Packages signed with freshly made keys, certificates and seals check that seal
 * pictures land on their page; tests needing an installed font or the corpus skip without it.
 */
#include "OFDRender.h"
#include "SealPictures.h"
#include "PackageBuilder.h"
#include "FontSubstitution.h"
#include "PathData.h"
#include "PictureReader.h"
#include "SealMaker.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRawFont>
#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

using ofdTest::DocumentXml;
using ofdTest::OfdXml;
using ofdTest::PackageBuilder;
using ofdTest::PageContentXml;

namespace {

// At this zoom one millimetre is two pixels, so probes are easy to place.
const float kTwoPixelsPerMm = static_cast<float>(2 * 25.4 / 72);

const std::string kNs = R"( xmlns:ofd="http://www.ofdspec.org/2016")";

// Attributes are pasted in as raw XML; children such as colours and clips come before
// AbbreviatedData, and every object gets ID 1.
std::string Path(const std::string& attributes, const std::string& data, const std::string& children = "")
{
    return "<ofd:PathObject ID=\"1\" " + attributes + ">" + children + "<ofd:AbbreviatedData>" + data
         + "</ofd:AbbreviatedData></ofd:PathObject>";
}

const std::string kRed = R"(<ofd:FillColor Value="255 0 0"/>)";

// PNG bytes built in memory, ready to store as a package entry.
std::string Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class RendererTest : public ::testing::Test {
protected:
    // A 100 × 100 mm page holding `objects`, with extra package entries and CommonData.
    QImage Render(const std::string& pageXml, PackageBuilder package = PackageBuilder(), const std::string& commonData = "",
                  float zoom = kTwoPixelsPerMm)
    {
        package.Add("OFD.xml", OfdXml())
            .Add("Doc_0/Document.xml",
                 DocumentXml(1, "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>" + commonData))
            .Add("Doc_0/Pages/Page_0/Content.xml", pageXml);
        // Each call numbers its own file, so several renders in one test never share one. The
        // package is a copy, so the caller's builder stays as it was and can be passed again;
        // Document.xml always names DocumentRes.xml and PublicRes.xml, whether or not the package
        // holds them, with commonData after them.
        const std::string file = scratch.Path() + "/doc" + std::to_string(++documents) + ".ofd";
        EXPECT_TRUE(package.WriteZip(file));
        ofdRender::OFDRender render;
        render.SetTempFloder(scratch.Path());
        // OpenFile returns 0 on success; the zoom is set after opening and before the page is
        // drawn.
        EXPECT_EQ(0, render.OpenFile(file));
        render.SetZoomLevel(zoom);
        QImage image = render.RenderPage(0);
        // The returned image is used after CloseFile and Dispose.
        render.CloseFile();
        render.Dispose();
        return image;
    }

    static std::string Page(const std::string& objects, const std::string& extra = "")
    {
        // extra goes between Area and Content, where Template elements belong.
        return "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox></ofd:Area>" + extra
             + "<ofd:Content><ofd:Layer ID=\"2\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
    }

    // The colour at a point given in millimetres.
    static QColor At(const QImage& image, double xMm, double yMm)
    {
        // Millimetres times two, truncated: (10.5, 30) reads pixel (21, 60).
        return image.pixelColor(static_cast<int>(xMm * 2), static_cast<int>(yMm * 2));
    }

    ofdZlib::TempFolder scratch;
    int documents = 0;
};

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRedColor(255, 0, 0);

TEST_F(RendererTest, PageSizeFollowsZoom)
{
    // 100 mm at two pixels per millimetre is 200 pixels; twice the zoom gives 400.
    EXPECT_EQ(QSize(200, 200), Render(Page("")).size());
    EXPECT_EQ(QSize(400, 400), Render(Page(""), PackageBuilder(), "", 2 * kTwoPixelsPerMm).size());
}

// A tile is that part of the page image, pixel for pixel, at any turn and device pixel ratio;
// a tile of a page too large to draw whole is drawn, the whole page is refused.
TEST_F(RendererTest, TilesAreThePartsOfThePageImage)
{
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1))
        .Add("Doc_0/Pages/Page_0/Content.xml",
             Page("<ofd:PathObject ID=\"3\" Boundary=\"10 20 60 30\" Fill=\"true\"><ofd:FillColor Value=\"200 0 0\"/>"
                  "<ofd:AbbreviatedData>M 0 0 L 60 0 L 30 30 C</ofd:AbbreviatedData></ofd:PathObject>"));
    const std::string file = scratch.Path() + "/tiles.ofd";
    ASSERT_TRUE(package.WriteZip(file));
    ofdRender::OFDRender render;
    render.SetTempFloder(scratch.Path());
    ASSERT_EQ(0, render.OpenFile(file));
    for (int rotation : {0, 90}) {
        ofdRender::RenderParams params;
        params.zoom = kTwoPixelsPerMm;
        params.rotation = rotation;
        // With a device pixel ratio of 2 the 100 mm page comes out 400 pixels square.
        params.devicePixelRatio = 2;
        const QImage whole = render.RenderPage(0, params);
        ASSERT_EQ(QSize(400, 400), whole.size());
        // Tile coordinates are pixels of the whole image: its pixel (x, y) must match the whole
        // page's (96 + x, 150 + y), and the tile keeps the ratio of 2.
        params.tile = QRect(96, 150, 200, 120);
        const QImage tile = render.RenderPage(0, params);
        ASSERT_EQ(QSize(200, 120), tile.size());
        EXPECT_EQ(2.0, tile.devicePixelRatio());
        int differing = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                differing += tile.pixel(x, y) != whole.pixel(96 + x, 150 + y);
        // Antialiased edges may differ by rounding; the triangle's inside and outside do not.
        EXPECT_LT(differing, 200) << rotation;
    }
    ofdRender::RenderParams huge;
    // 100 mm × 600 pixels per millimetre is 60,000 pixels a side: the whole page comes back null,
    // yet a 1024-pixel tile from its middle is drawn.
    huge.zoom = 300 * kTwoPixelsPerMm;  // 60,000 pixels square
    EXPECT_TRUE(render.RenderPage(0, huge).isNull());
    huge.tile = QRect(30000, 30000, 1024, 1024);
    EXPECT_EQ(QSize(1024, 1024), render.RenderPage(0, huge).size());
    render.CloseFile();
    render.Dispose();
}

TEST_F(RendererTest, StrokeAndFillFollowTheirAttributes)
{
    // With Boundary at (10, 10) this 40 mm square covers 10 to 50 mm on the page.
    const std::string square = "M 0 0 L 40 0 L 40 40 L 0 40 C";
    // Under "fill under a CTM" the square halves to 10 to 30 mm, so the edge probe's pixel row 60
    // falls just below it; in the last case 1e300 and -1e300 clamp to 255 and 0, giving red.
    const struct {
        const char* name;
        std::string attributes;
        std::string children;
        QColor edge;
        QColor inside;
    } cases[] = {
        {"stroked by default, black", R"(Boundary="10 10 40 40" LineWidth="2")", "", kBlack, kWhite},
        {"fill in its own colour", R"(Boundary="10 10 40 40" LineWidth="2" Fill="true")", kRed, kBlack, kRedColor},
        {"fill without colour fills nothing", R"(Boundary="10 10 40 40" Fill="true" Stroke="false")", "", kWhite, kWhite},
        {"stroke off", R"(Boundary="10 10 40 40" Stroke="false" Fill="true")", kRed, kRedColor, kRedColor},
        {"stroke colour", R"(Boundary="10 10 40 40" LineWidth="2")", R"(<ofd:StrokeColor Value="0 0 255"/>)",
         QColor(0, 0, 255), kWhite},
        {"fill under a CTM", R"(Boundary="10 10 40 40" CTM="0.5 0 0 0.5 0 0" Fill="true" Stroke="false")", kRed, kWhite,
         kRedColor},
        {"components beyond their range saturate", R"(Boundary="10 10 40 40" Stroke="false" Fill="true")",
         R"(<ofd:FillColor Value="1e300 -1e300 0"/>)", kRedColor, kRedColor},
    };
    // (10.5, 30) lies inside a 2 mm stroke centred on the left edge at x = 10, (19, 19) well
    // inside the square.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = Render(Page(Path(c.attributes, square, c.children)));
        EXPECT_EQ(c.edge, At(image, 10.5, 30));
        EXPECT_EQ(c.inside, At(image, 19, 19));
    }
}

TEST_F(RendererTest, FillRuleChoosesNonZeroOrEvenOdd)
{
    // Both squares run the same way round, so under non-zero winding the inner one, 20 to 40 mm on
    // the page, is filled; Even-Odd leaves it empty. (30, 30) lies inside it.
    const std::string squares = "M 0 0 L 40 0 L 40 40 L 0 40 C M 10 10 L 30 10 L 30 30 L 10 30 C";
    const std::string attributes = R"(Boundary="10 10 40 40" Fill="true" Stroke="false")";
    EXPECT_EQ(kRedColor, At(Render(Page(Path(attributes, squares, kRed))), 30, 30));
    EXPECT_EQ(kWhite, At(Render(Page(Path(attributes + R"( Rule="Even-Odd")", squares, kRed))), 30, 30));
}

TEST_F(RendererTest, AbbreviatedDataCommands)
{
    const struct {
        const char* data;
        QPointF inside;
        QPointF outside;
    } cases[] = {
        {"M 0 0 L 10 0 L 10 10 C", {5, 5}, {9, 3}},                       // C closes with the diagonal
        {"M 0 0 L 10 0 20 0", {15, 0}, {15, 5}},                          // repeated operands repeat L
        {"S 0 10 Q 10 -10 20 10", {10, 0}, {10, 8}},                      // quadratic through its middle
        {"M 0 10 B 0 0 20 0 20 10", {10, 2.5}, {10, 8}},                  // cubic
        {"M 0 10 A 10 10 0 0 1 20 10", {10, 0}, {10, 8}},                 // half circle over the chord
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // Each path is widened to a 1-wide outline, so the probes test where the line runs, not
        // the area it encloses.
        const QPainterPath path = ofdRender::ParseAbbreviatedData(c.data);
        QPainterPathStroker stroker;
        stroker.setWidth(1);
        const QPainterPath outline = stroker.createStroke(path);
        EXPECT_TRUE(outline.contains(c.inside));
        EXPECT_FALSE(outline.contains(c.outside));
    }
}

TEST_F(RendererTest, PathsWithMoreThanAMillionOperandsAreNotDrawn)
{
    std::string data = "M 0 0 L";
    // "M 0 0" and 499,999 pairs give 2 + 999,998 = 1,000,000 operands and 500,000 elements, one
    // move and 499,999 lines; alternating pairs keeps neighbouring points unequal.
    for (int i = 0; i < 499999; ++i)
        data += i % 2 ? " 1 1" : " 2 2";
    EXPECT_EQ(500000, ofdRender::ParseAbbreviatedData(data).elementCount()) << "a million operands are drawn";
    // One operand more, 1,000,001 in all, and the whole path is dropped.
    EXPECT_TRUE(ofdRender::ParseAbbreviatedData(data + " 1").isEmpty());
}

TEST_F(RendererTest, CtmTranslationIsInMillimetres)
{
    // The line from (0, 0) to (10, 0) moves 20 mm right and 30 mm down, running from 20 to 30 mm
    // at y = 30.
    const QImage image = Render(Page(Path(R"(Boundary="0 0 100 100" LineWidth="2" CTM="1 0 0 1 20 30")", "M 0 0 L 10 0")));
    EXPECT_EQ(kBlack, At(image, 25, 30));
    EXPECT_EQ(kWhite, At(image, 5, 30));
}

TEST_F(RendererTest, DrawParamSuppliesWhatTheObjectLeavesOpen)
{
    PackageBuilder package;
    package.Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"(><ofd:DrawParams><ofd:DrawParam ID="8" LineWidth="3">)"
                                           R"(<ofd:StrokeColor Value="0 128 0"/></ofd:DrawParam></ofd:DrawParams></ofd:Res>)");
    // The object gives neither width nor colour; DrawParam 8 makes it a 3 mm green stroke, so (50,
    // 51) lies in its band from 48.5 to 51.5 mm.
    const QImage image = Render(Page(Path(R"(Boundary="0 0 100 100" DrawParam="8")", "M 10 50 L 90 50")), package);
    EXPECT_EQ(QColor(0, 128, 0), At(image, 50, 51));
}

TEST_F(RendererTest, OpacityVisibilityAndClipping)
{
    const std::string square = "M 0 0 L 40 0 L 40 40 L 0 40 C";
    const std::string fill = R"(Boundary="10 10 40 40" Fill="true" Stroke="false")";
    // Alpha 128 over white keeps red at 255 and brings green and blue to about 255 × (1 − 128/255)
    // = 127.
    const QColor half = At(Render(Page(Path(fill + R"( Alpha="128")", square, kRed))), 30, 30);
    EXPECT_NEAR(127, half.green(), 2);
    EXPECT_EQ(255, half.red());
    EXPECT_EQ(kWhite, At(Render(Page(Path(fill + R"( Visible="false")", square, kRed))), 30, 30));

    // The clip keeps the left 20 mm of the 40 mm square: 10 to 30 mm on the page.
    const std::string clip = R"(<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary="0 0 40 40"><ofd:AbbreviatedData>)"
                             R"(M 0 0 L 20 0 L 20 40 L 0 40 C</ofd:AbbreviatedData></ofd:Path></ofd:Area></ofd:Clip></ofd:Clips>)";
    const QImage clipped = Render(Page(Path(fill, square, kRed + clip)));
    EXPECT_EQ(kRedColor, At(clipped, 20, 30));
    EXPECT_EQ(kWhite, At(clipped, 40, 30));

    // A boundary of 20 mm cuts the 40 mm path to 10 to 30 mm.
    const QImage outside = Render(Page(Path(R"(Boundary="10 10 20 20" Fill="true" Stroke="false")", square, kRed)));
    EXPECT_EQ(kRedColor, At(outside, 20, 20));
    EXPECT_EQ(kWhite, At(outside, 40, 40)) << "cut at the boundary";
}

TEST_F(RendererTest, LayersBlocksAndTemplatesInOrder)
{
    // Each 20 mm square is placed by its boundary; the colours tell which is on top.
    const auto square = [](const char* color, const char* box) {
        return Path(std::string("Boundary=\"") + box + "\" Fill=\"true\" Stroke=\"false\"", "M 0 0 L 20 0 L 20 20 L 0 20 C",
                    std::string("<ofd:FillColor Value=\"") + color + "\"/>");
    };
    const std::string page = "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox></ofd:Area>"
                           "<ofd:Template TemplateID=\"5\"/><ofd:Template TemplateID=\"6\" ZOrder=\"Foreground\"/>"
                           "<ofd:Content><ofd:Layer>" + square("255 0 0", "10 10 20 20") + "</ofd:Layer><ofd:Layer>"
                           "<ofd:PageBlock>" + square("0 0 255", "20 20 20 20") + "</ofd:PageBlock></ofd:Layer></ofd:Content></ofd:Page>";
    PackageBuilder package;
    package.Add("Doc_0/Tpls/Back.xml", PageContentXml(square("0 255 0", "0 0 100 100")))
        .Add("Doc_0/Tpls/Front.xml", PageContentXml(square("255 255 0", "60 60 20 20")));
    // Template 5, green over the whole page, has no ZOrder and is drawn beneath the layers;
    // template 6 is Foreground and lies over them.
    const QImage image = Render(page, package,
                                R"(<ofd:TemplatePage ID="5" BaseLoc="Tpls/Back.xml"/><ofd:TemplatePage ID="6" BaseLoc="Tpls/Front.xml"/>)");
    EXPECT_EQ(QColor(0, 255, 0), At(image, 5, 5)) << "background template";
    EXPECT_EQ(kRedColor, At(image, 15, 15)) << "first layer over the template";
    EXPECT_EQ(QColor(0, 0, 255), At(image, 25, 25)) << "second layer, inside a page block, over the first";
    EXPECT_EQ(QColor(255, 255, 0), At(image, 70, 70)) << "foreground template over the page";
}

TEST_F(RendererTest, ImagesFillTheirUnitSquare)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::blue);
    picture.setPixelColor(0, 1, Qt::blue);
    picture.setPixelColor(1, 1, Qt::red);
    PackageBuilder package;
    package.Add("Doc_0/DocumentRes.xml", "<ofd:Res" + kNs + R"( BaseLoc="Res"><ofd:MultiMedias><ofd:MultiMedia ID="5" Format="PNG">)"
                                             R"(<ofd:MediaFile>p.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>)")
        .Add("Doc_0/Res/p.png", Png(picture));
    // The CTM scales the picture's unit square to 40 mm and moves it 20 mm into the boundary, so
    // it covers 30 to 70 mm: red in its top-left quarter (30 to 50), blue top-right (50 to 70).
    // Resource 99 does not exist and that object draws nothing.
    const QImage withCtm = Render(
        Page(R"(<ofd:ImageObject ID="1" Boundary="10 10 80 80" CTM="40 0 0 40 20 20" ResourceID="5"/>)"
             R"(<ofd:ImageObject ID="2" Boundary="0 0 10 10" ResourceID="99"/>)"),
        package);
    EXPECT_EQ(kWhite, At(withCtm, 25, 25)) << "placed by the CTM inside the boundary";
    EXPECT_EQ(kRedColor.red(), At(withCtm, 35, 35).red());
    EXPECT_EQ(0, At(withCtm, 35, 35).blue());
    EXPECT_EQ(255, At(withCtm, 65, 35).blue());

    // Without a CTM the picture is stretched over the whole 80 × 40 mm boundary, 10 to 90 by 10 to
    // 50 mm.
    const QImage noCtm = Render(Page(R"(<ofd:ImageObject ID="1" Boundary="10 10 80 40" ResourceID="5"/>)"), package);
    EXPECT_EQ(255, At(noCtm, 15, 15).red());
    EXPECT_EQ(255, At(noCtm, 85, 15).blue()) << "stretched to the boundary";
    EXPECT_EQ(kWhite, At(noCtm, 50, 60));
}

void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    // A PNG chunk: big-endian data length, type and data, then zlib's CRC-32 over type and data.
    const auto bigEndian = [&](uLong value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((value >> shift) & 0xff);
    };
    bigEndian(data.size());
    const std::string body = type + data;
    png += body;
    bigEndian(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

// A white picture of one bit per pixel, which stays small however many pixels it has.
std::string MonoPng(quint32 width, quint32 height)
{
    std::string header;
    for (quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((value >> shift) & 0xff);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit grey, no interlacing
    std::string rows;
    for (quint32 y = 0; y < height; ++y)
        rows += '\0' + std::string((width + 7) / 8, '\xff');  // each row: filter type 0, then its bits
    // compressBound gives a size compress cannot exceed; the string is then cut to the length
    // compress reports.
    std::string compressed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf length = static_cast<uLongf>(compressed.size());
    compress(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    compressed.resize(length);
    std::string png = "\x89PNG\r\n\x1a\n";
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", "");
    return png;
}

TEST_F(RendererTest, PicturesBeyondTheirPixelLimitAreNeverDecoded)
{
    const QSize none(0, 0);
    const struct {
        const char* name;
        std::string bytes;
        QSize size;
    } cases[] = {
        {"small", MonoPng(3, 2), QSize(3, 2)},
        {"at the limit", MonoPng(10000, 10000), QSize(10000, 10000)},
        {"beyond", MonoPng(10001, 10000), none},
        {"no picture", "not a picture", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path() + "/picture.png";
        ofdTest::WriteText(path, c.bytes);
        // The byte form and the path form of ReadPicture must agree on every case.
        EXPECT_EQ(c.size, ofdRender::ReadPicture(QByteArray::fromStdString(c.bytes)).size());
        EXPECT_EQ(c.size, ofdRender::ReadPicture(QString::fromStdString(path)).size());
    }
}

TEST_F(RendererTest, CompositeUnitsAreScaledByTheirObjectsCtm)
{
    PackageBuilder package;
    package.Add("Doc_0/DocumentRes.xml",
                "<ofd:Res" + kNs + "><ofd:CompositeGraphicUnits>"
                R"(<ofd:CompositeGraphicUnit ID="7" Width="10" Height="10"><ofd:Content>)"
                + Path(R"(Boundary="0 0 10 10" Fill="true" Stroke="false")", "M 0 0 L 5 0 L 5 5 L 0 5 C", kRed)
                + R"(<ofd:CompositeObject ID="3" Boundary="5 5 5 5" ResourceID="8"/></ofd:Content></ofd:CompositeGraphicUnit>)"
                R"(<ofd:CompositeGraphicUnit ID="8" Width="5" Height="5"><ofd:Content>)"
                + Path(R"(Boundary="0 0 5 5" Fill="true" Stroke="false")", "M 0 0 L 5 0 L 5 5 L 0 5 C",
                       R"(<ofd:FillColor Value="0 0 255"/>)")
                + "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits></ofd:Res>");
    // The outer unit goes into the 40 mm boundary under a CTM of 4, so its 5 mm red square covers
    // 20 to 40 mm and the nested unit, at 5 5 5 5 in its space, 40 to 60 mm.
    const QImage image =
        Render(Page(R"(<ofd:CompositeObject ID="1" Boundary="20 20 40 40" CTM="4 0 0 4 0 0" ResourceID="7"/>)"), package);
    EXPECT_EQ(kRedColor, At(image, 25, 25)) << "the unit's 5 mm square, four times larger";
    EXPECT_EQ(QColor(0, 0, 255), At(image, 50, 50)) << "a nested unit in its own boundary";
    EXPECT_EQ(kWhite, At(image, 45, 25));
}

TEST_F(RendererTest, AnnotationAppearancesAreDrawnOverThePage)
{
    PackageBuilder package;
    package.Add("Doc_0/Annots/Annotations.xml",
                "<ofd:Annotations" + kNs + R"(><ofd:Page PageID="1"><ofd:FileLoc>a.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>)")
        .Add("Doc_0/Annots/a.xml", "<ofd:PageAnnot" + kNs + R"(><ofd:Annot ID="1" Type="Watermark"><ofd:Appearance Boundary="50 50 20 20">)"
                                       + Path(R"(Boundary="0 0 40 40" Fill="true" Stroke="false")", "M 0 0 L 40 0 L 40 40 L 0 40 C", kRed)
                                       + "</ofd:Appearance></ofd:Annot></ofd:PageAnnot>");
    // The page's blue square covers 50 to 100 mm; the annotation's red 40 mm square is cut to its
    // 20 mm appearance, 50 to 70 mm.
    const std::string page = Page(Path(R"(Boundary="0 0 100 100" Fill="true" Stroke="false")", "M 50 50 L 100 50 L 100 100 L 50 100 C",
                                       R"(<ofd:FillColor Value="0 0 255"/>)"));
    package.Add("Doc_0/Document.xml.extra", "");
    const std::string documentWithAnnots = "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
    PackageBuilder full = package;
    // The package is built here rather than by Render, because Document.xml must name the
    // annotation list.
    full.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1, "", documentWithAnnots))
        .Add("Doc_0/Pages/Page_0/Content.xml", page);
    const std::string file = scratch.Path() + "/annots.ofd";
    ASSERT_TRUE(full.WriteZip(file));
    ofdRender::OFDRender render;
    render.SetTempFloder(scratch.Path());
    ASSERT_EQ(0, render.OpenFile(file));
    render.SetZoomLevel(kTwoPixelsPerMm);
    const QImage image = render.RenderPage(0);
    EXPECT_EQ(kRedColor, At(image, 60, 60)) << "over the page";
    EXPECT_EQ(QColor(0, 0, 255), At(image, 80, 80)) << "cut at the appearance's boundary";
    render.CloseFile();
}

// Columns (in millimetres, at the renderer's two pixels per millimetre) that hold ink in a band of rows.
std::vector<int> InkColumns(const QImage& image, double topMm, double bottomMm)
{
    // One entry per pixel column holding ink, in whole millimetres (x / 2), so a millimetre
    // usually appears twice; rows run from topMm × 2 up to, not including, bottomMm × 2.
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = static_cast<int>(topMm * 2); y < static_cast<int>(bottomMm * 2); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                columns.push_back(x / 2);
                break;
            }
        }
    }
    return columns;
}

bool InkBetween(const std::vector<int>& columns, int from, int to)
{
    // True when any inked column lies in the half-open range from from to to.
    return std::any_of(columns.begin(), columns.end(), [&](int c) { return c >= from && c < to; });
}

std::string Text(const std::string& attributes, const std::string& codes)
{
    // Text in font 3 at 6 mm over the whole page; the font must be declared in PublicRes.
    return R"(<ofd:TextObject ID="1" Boundary="0 0 100 100" Font="3" Size="6" )" + attributes + ">" + codes + "</ofd:TextObject>";
}

TEST_F(RendererTest, CharactersFollowTheirDeltas)
{
    PackageBuilder fonts;
    fonts.Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"(><ofd:Fonts><ofd:Font ID="3" FontName="Arial"/></ofd:Fonts></ofd:Res>)");
    // From x = 10 the deltas put the letters at 10, 30 and 55 mm; the band from 14 to 20 mm lies
    // just above the baseline at y = 20.
    const QImage spaced = Render(Page(Text("", R"(<ofd:TextCode X="10" Y="20" DeltaX="20 25">HHH</ofd:TextCode>)")), fonts);
    const std::vector<int> ink = InkColumns(spaced, 14, 20);
    EXPECT_TRUE(InkBetween(ink, 10, 15));
    EXPECT_FALSE(InkBetween(ink, 16, 29));
    EXPECT_TRUE(InkBetween(ink, 30, 35)) << "second character 20 mm on";
    EXPECT_FALSE(InkBetween(ink, 36, 54));
    EXPECT_TRUE(InkBetween(ink, 55, 60)) << "third character 25 mm further";

    // One delta for four letters: the second stands at 40 mm, the third and fourth follow at the
    // font's own advance, all before 56 mm.
    const QImage beyond = Render(Page(Text("", R"(<ofd:TextCode X="10" Y="20" DeltaX="30">HHHH</ofd:TextCode>)")), fonts);
    const std::vector<int> after = InkColumns(beyond, 14, 20);
    EXPECT_TRUE(InkBetween(after, 40, 45));
    EXPECT_TRUE(InkBetween(after, 45, 55)) << "characters past the list advance by the font";
    EXPECT_FALSE(InkBetween(after, 56, 100)) << "not by the last delta";

    // Each DeltaY moves the next letter 15 mm down, so the third stands on y = 50.
    const QImage vertical = Render(Page(Text("", R"(<ofd:TextCode X="10" Y="20" DeltaY="15 15">HHH</ofd:TextCode>)")), fonts);
    EXPECT_FALSE(InkColumns(vertical, 44, 50).empty()) << "the third character 30 mm lower";
    EXPECT_FALSE(InkBetween(InkColumns(vertical, 14, 20), 20, 100)) << "nothing to the right";
}

TEST_F(RendererTest, TextCtmColourAndOutline)
{
    PackageBuilder fonts;
    fonts.Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"(><ofd:Fonts><ofd:Font ID="3" FontName="Arial"/></ofd:Fonts></ofd:Res>)");
    const std::string h = R"(<ofd:TextCode X="0" Y="0">H</ofd:TextCode>)";
    // Turned a quarter clockwise and moved 50 mm right and 20 mm down: the letter, standing
    // above its baseline, now lies just right of x = 50 and below y = 20.
    const QImage turned = Render(Page(Text(R"(CTM="0 1 -1 0 50 20")", h)), fonts);
    const std::vector<int> ink = InkColumns(turned, 20, 26);
    EXPECT_TRUE(InkBetween(ink, 50, 56));
    EXPECT_FALSE(InkBetween(ink, 0, 49));
    EXPECT_FALSE(InkBetween(ink, 57, 100));
    EXPECT_TRUE(InkColumns(turned, 0, 19).empty());

    const QImage red = Render(Page(Text("", R"(<ofd:FillColor Value="255 0 0"/><ofd:TextCode X="10" Y="20">HHHH</ofd:TextCode>)")), fonts);
    bool redInk = false;
    // These loops are in pixels: x from 20 to 60 and y from 30 to 40 are 10 to 30 mm and 15 to 20
    // mm, where the letters stand.
    for (int x = 20; x < 60 && !redInk; ++x)
        for (int y = 30; y < 40; ++y)
            redInk = redInk || (red.pixelColor(x, y).red() > 200 && red.pixelColor(x, y).green() < 60);
    EXPECT_TRUE(redInk);

    const QImage outlined = Render(
        Page(R"(<ofd:TextObject ID="1" Boundary="0 0 100 100" Font="3" Size="40" Fill="false" Stroke="true" LineWidth="1">)"
             R"(<ofd:StrokeColor Value="0 0 255"/><ofd:TextCode X="10" Y="50">H</ofd:TextCode></ofd:TextObject>)"),
        fonts);
    int blue = 0;
    int filled = 0;
    // Pixels 20 to 80 by 40 to 100 hold the 40 mm letter standing at (10, 50); any dark pixel that
    // is not blue would mean it was filled.
    for (int x = 20; x < 80; ++x) {
        for (int y = 40; y < 100; ++y) {
            const QColor c = outlined.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 100;
            filled += c.blue() < 100 && c.red() < 100;
        }
    }
    EXPECT_GT(blue, 20) << "outlined in the stroke colour";
    EXPECT_EQ(0, filled) << "not filled";
}

TEST_F(RendererTest, EmbeddedFontsDrawTheirGlyphIndices)
{
    const std::string fontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    if (!ofdTest::Exists(fontFile))
        GTEST_SKIP() << "font not installed";
    PackageBuilder fonts;
    fonts.Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"( BaseLoc="Res"><ofd:Fonts><ofd:Font ID="3" FontName="Subset">)"
                                         R"(<ofd:FontFile>f.ttf</ofd:FontFile></ofd:Font></ofd:Fonts></ofd:Res>)")
        .Add("Doc_0/Res/f.ttf", ofdTest::ReadText(fontFile));
    const QRawFont raw(QString::fromStdString(fontFile), 10);
    // The glyph index of "B" in the same font file, so the CGTransform can map the code "A" to B's
    // glyph.
    const std::string indexOfB = std::to_string(raw.glyphIndexesForString("B").value(0));
    const QImage mapped = Render(
        Page(Text("", R"(<ofd:CGTransform CodePosition="0" CodeCount="1" GlyphCount="1"><ofd:Glyphs>)" + indexOfB
                          + R"(</ofd:Glyphs></ofd:CGTransform><ofd:TextCode X="10" Y="20">A</ofd:TextCode>)")),
        fonts);
    const QImage plainB = Render(Page(Text("", R"(<ofd:TextCode X="10" Y="20">B</ofd:TextCode>)")), fonts);
    const QImage plainA = Render(Page(Text("", R"(<ofd:TextCode X="10" Y="20">A</ofd:TextCode>)")), fonts);
    // Whole images are compared: the mapped "A" must be drawn exactly like a plain "B".
    EXPECT_EQ(plainB, mapped) << "the mapped glyph, not the character's own";
    EXPECT_NE(plainA, mapped);

    const auto mapping = [&](const char* position, const char* count) {
        return Render(Page(Text("", std::string("<ofd:CGTransform CodePosition=\"") + position + "\" CodeCount=\"" + count
                                        + "\" GlyphCount=\"1\"><ofd:Glyphs>" + indexOfB
                                        + "</ofd:Glyphs></ofd:CGTransform><ofd:TextCode X=\"10\" Y=\"20\">A</ofd:TextCode>")),
                      fonts);
    };
    // From position 0 a count of two billion reaches far past the one-character code and still
    // maps "A"; position 2147483647, the int maximum, lies beyond the code and maps nothing.
    EXPECT_EQ(plainB, mapping("0", "2000000000")) << "a mapping reaching past the code ends with it";
    EXPECT_EQ(plainA, mapping("2147483647", "2")) << "a mapping beyond the code maps nothing";

    // Three glyphs for two characters 30 mm apart: the second character's place gets the
    // second glyph and the third follows it; nothing is piled onto the first.
    const QImage uneven = Render(
        Page(Text("", R"(<ofd:CGTransform CodePosition="0" CodeCount="2" GlyphCount="3"><ofd:Glyphs>)" + indexOfB + " "
                          + indexOfB + " " + indexOfB + R"(</ofd:Glyphs></ofd:CGTransform><ofd:TextCode X="10" Y="20" DeltaX="30">AA</ofd:TextCode>)")),
        fonts);
    // The first "A", at 10 mm, gets glyph one; the second, at 40 mm, glyph two; glyph three
    // follows at about 45 mm.
    const std::vector<int> ink = InkColumns(uneven, 14, 20);
    EXPECT_TRUE(InkBetween(ink, 10, 15));
    EXPECT_FALSE(InkBetween(ink, 17, 39));
    EXPECT_TRUE(InkBetween(ink, 40, 44));
    EXPECT_TRUE(InkBetween(ink, 45, 49)) << "the third glyph after the second";
}

TEST_F(RendererTest, GlyphsFarLargerThanAnyPageAreNotDrawn)
{
    PackageBuilder fonts;
    fonts.Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"(><ofd:Fonts><ofd:Font ID="3" FontName="Arial"/></ofd:Fonts></ofd:Res>)");
    const auto ink = [&](const char* size) {
        const QImage page = Render(Page(std::string(R"(<ofd:TextObject ID="1" Boundary="0 0 100 100" Font="3" Size=")") + size
                                        + R"("><ofd:TextCode X="-10" Y="90">H</ofd:TextCode></ofd:TextObject>)"),
                                   fonts);
        // Ink means the page differs anywhere from a blank one: a 200 mm letter at (−10, 90) still
        // shows part of itself, a 40,000 mm or 1e300 mm one draws nothing.
        return page != Render(Page(""));
    };
    EXPECT_TRUE(ink("200")) << "a letter larger than the page shows a part of it";
    EXPECT_FALSE(ink("40000"));
    EXPECT_FALSE(ink("1e300"));
}

TEST_F(RendererTest, ObjectsWithoutAnIdAreDrawn)
{
    const QImage image = Render(Page(R"(<ofd:PathObject Boundary="10 10 40 40" Fill="true" Stroke="false">)" + kRed
                                     + R"(<ofd:AbbreviatedData>M 0 0 L 40 0 L 40 40 L 0 40 C</ofd:AbbreviatedData></ofd:PathObject>)"));
    EXPECT_EQ(kRedColor, At(image, 30, 30));
}

// A red square of 5 mm in each 10 mm cell, tiled over a 40 mm square at (10, 10).
std::string PatternSquare(const std::string& patternAttributes, const std::string& pathAttributes = "")
{
    // The fill is a pattern whose 10 mm cell holds a red 5 mm square in its top-left corner, so
    // red runs 10 to 15, 20 to 25 and so on, both ways, inside the 40 mm square at (10, 10).
    return Path(R"(Boundary="10 10 40 40" Fill="true" Stroke="false" )" + pathAttributes, "M 0 0 L 40 0 L 40 40 L 0 40 C",
                R"(<ofd:FillColor><ofd:Pattern Width="10" Height="10" )" + patternAttributes + "><ofd:CellContent>"
                    + Path(R"(Boundary="0 0 5 5" Fill="true" Stroke="false")", "M 0 0 L 5 0 L 5 5 L 0 5 C", kRed)
                    + "</ofd:CellContent></ofd:Pattern></ofd:FillColor>");
}

TEST_F(RendererTest, PatternsTileTheirCell)
{
    const QImage normal = Render(Page(PatternSquare("")));
    EXPECT_EQ(kRedColor, At(normal, 12, 12));
    EXPECT_EQ(kRedColor, At(normal, 32, 42)) << "every cell";
    EXPECT_EQ(kWhite, At(normal, 17, 17));
    EXPECT_EQ(kWhite, At(normal, 55, 55)) << "only inside the path";

    const QImage spaced = Render(Page(PatternSquare(R"(XStep="20")")));
    // With XStep 20 the cells start every 20 mm across, at 10 and 30 mm.
    EXPECT_EQ(kRedColor, At(spaced, 32, 12));
    EXPECT_EQ(kWhite, At(spaced, 22, 12)) << "cells every 20 mm";

    const QImage mirrored = Render(Page(PatternSquare(R"(ReflectMethod="Row")")));
    // With Row reflection the second cell, 20 to 30 mm, is mirrored: its red lies at 25 to 30 mm.
    EXPECT_EQ(kRedColor, At(mirrored, 12, 12));
    EXPECT_EQ(kWhite, At(mirrored, 22, 12)) << "the second cell of a row is mirrored";
    EXPECT_EQ(kRedColor, At(mirrored, 28, 12));

    const QImage moved = Render(Page(PatternSquare(R"(CTM="1 0 0 1 5 0")")));
    // The pattern's CTM moves the grid 5 mm right, putting the first red at 15 to 20 mm.
    EXPECT_EQ(kWhite, At(moved, 12, 12));
    EXPECT_EQ(kRedColor, At(moved, 17, 12)) << "the grid moved by its CTM";

    // The object moved 3 mm right: its cells start at 13 mm, the page's at 10 mm.
    const QImage onPage = Render(Page(PatternSquare(R"(RelativeTo="Page")", R"(CTM="1 0 0 1 3 0")")));
    // On the page's grid red lies at 20 to 25 mm and not at 16; on the moved object's grid it lies
    // at 13 to 18 and 23 to 28 mm.
    EXPECT_EQ(kRedColor, At(onPage, 21, 12)) << "the grid stays on the page's, not the object's";
    EXPECT_EQ(kWhite, At(onPage, 16, 12));
    const QImage onObject = Render(Page(PatternSquare("", R"(CTM="1 0 0 1 3 0")")));
    EXPECT_EQ(kWhite, At(onObject, 21, 12));
    EXPECT_EQ(kRedColor, At(onObject, 16, 12));
}

TEST_F(RendererTest, TextIsFilledWithAPattern)
{
    PackageBuilder fonts;
    fonts.Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"(><ofd:Fonts><ofd:Font ID="3" FontName="Arial"/></ofd:Fonts></ofd:Res>)");
    // The 4 mm cell is wholly red, so every pixel of the letter is red and none is left in the
    // default black.
    const QImage image = Render(
        Page(R"(<ofd:TextObject Boundary="0 0 100 100" Font="3" Size="40"><ofd:FillColor><ofd:Pattern Width="4" Height="4">)"
             R"(<ofd:CellContent>)" + Path(R"(Boundary="0 0 4 4" Fill="true" Stroke="false")", "M 0 0 L 4 0 L 4 4 L 0 4 C", kRed)
             + R"(</ofd:CellContent></ofd:Pattern></ofd:FillColor><ofd:TextCode X="10" Y="50">H</ofd:TextCode></ofd:TextObject>)"),
        fonts);
    int red = 0;
    int black = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 60;
            black += c.red() < 60 && c.green() < 60;
        }
    }
    EXPECT_GT(red, 200) << "the letter in the pattern's colour";
    EXPECT_EQ(0, black);
}

std::string Shaded(const std::string& shading)
{
    // An 80 mm square from 10 to 90 mm, filled by the given shading.
    return Path(R"(Boundary="0 0 100 100" Fill="true" Stroke="false")", "M 10 10 L 90 10 L 90 90 L 10 90 C",
                "<ofd:FillColor>" + shading + "</ofd:FillColor>");
}

const std::string kRedToBlue = R"(<ofd:Segment Position="0"><ofd:Color Value="255 0 0"/></ofd:Segment>)"
                               R"(<ofd:Segment Position="1"><ofd:Color Value="0 0 255"/></ofd:Segment>)";

TEST_F(RendererTest, AxialAndRadialShadings)
{
    const auto axial = [&](const char* extend) {
        // The axis runs along x from 30 to 70 mm; at 50 the colour is half red, half blue.
        return Render(Page(Shaded(std::string(R"(<ofd:AxialShd StartPoint="30 0" EndPoint="70 0" Extend=")") + extend
                                  + "\">" + kRedToBlue + "</ofd:AxialShd>")));
    };
    const QImage plain = axial("0");
    EXPECT_GT(At(plain, 31, 50).red(), 240);
    EXPECT_GT(At(plain, 69, 50).blue(), 240);
    const QColor middle = At(plain, 50, 50);
    EXPECT_NEAR(128, middle.red(), 12);
    EXPECT_NEAR(128, middle.blue(), 12);
    EXPECT_EQ(kWhite, At(plain, 20, 50)) << "not extended before its start";
    EXPECT_EQ(kWhite, At(plain, 80, 50));
    const QImage both = axial("3");
    EXPECT_EQ(kRedColor, At(both, 20, 50));
    EXPECT_EQ(QColor(0, 0, 255), At(both, 80, 50));
    // Going by these probes, Extend 0 extends neither end, 3 extends both, 1 only before the start
    // point.
    EXPECT_EQ(kWhite, At(axial("1"), 80, 50)) << "extended before only";
    EXPECT_EQ(kRedColor, At(axial("1"), 20, 50));

    // Circles round (50, 50) grow from radius 0 to 30 mm: red at the centre, blue 28.5 mm out,
    // nothing at (15, 15), about 49.5 mm away.
    const QImage radial = Render(Page(Shaded(R"(<ofd:RadialShd StartPoint="50 50" EndPoint="50 50" StartRadius="0" EndRadius="30">)"
                                             + kRedToBlue + "</ofd:RadialShd>")));
    EXPECT_GT(At(radial, 50, 50).red(), 240);
    EXPECT_GT(At(radial, 50, 78.5).blue(), 230);
    EXPECT_EQ(kWhite, At(radial, 15, 15)) << "not extended beyond its end circle";
}

TEST_F(RendererTest, GouraudShadingsInterpolateTheirVertices)
{
    const auto point = [](const char* x, const char* y, const char* color, const char* flag = "0") {
        return std::string("<ofd:Point X=\"") + x + "\" Y=\"" + y + "\" EdgeFlag=\"" + flag + "\"><ofd:Color Value=\"" + color
             + "\"/></ofd:Point>";
    };
    const QImage triangles = Render(Page(Shaded("<ofd:GouraudShd>" + point("10", "10", "255 0 0") + point("90", "10", "0 255 0")
                                               + point("10", "90", "0 0 255") + point("90", "90", "0 0 255", "1")
                                               + "</ofd:GouraudShd>")));
    EXPECT_GT(At(triangles, 11, 11).red(), 230);
    EXPECT_GT(At(triangles, 88, 11).green(), 220);
    EXPECT_GT(At(triangles, 11, 88).blue(), 220);
    EXPECT_GT(At(triangles, 80, 80).blue(), 220) << "the second triangle, made by edge flag 1";
    const QColor middle = At(triangles, 30, 30);
    EXPECT_GT(middle.red(), 60);
    EXPECT_GT(middle.green(), 40);
    EXPECT_GT(middle.blue(), 40);

    // With two vertices per row the four points form one grid cell, red along the top and blue
    // along the bottom, so the middle is about half red.
    const QImage grid = Render(Page(Shaded(R"(<ofd:LaGouraudShd VerticesPerRow="2">)" + point("10", "10", "255 0 0")
                                           + point("90", "10", "255 0 0") + point("10", "90", "0 0 255")
                                           + point("90", "90", "0 0 255") + "</ofd:LaGouraudShd>")));
    EXPECT_GT(At(grid, 50, 11).red(), 230);
    EXPECT_GT(At(grid, 50, 88).blue(), 230);
    EXPECT_NEAR(128, At(grid, 50, 50).red(), 12);
}

TEST_F(RendererTest, DrawParamsComeFromTheObjectItsParameterAndItsLayer)
{
    PackageBuilder package;
    package.Add("Doc_0/PublicRes.xml",
                "<ofd:Res" + kNs + "><ofd:DrawParams>"
                R"(<ofd:DrawParam ID="3" LineWidth="4"><ofd:StrokeColor Value="128 0 0"/></ofd:DrawParam>)"
                R"(<ofd:DrawParam ID="4" Relative="3"><ofd:FillColor Value="0 128 0"/></ofd:DrawParam>)"
                R"(<ofd:DrawParam ID="5"><ofd:StrokeColor Value="0 0 255"/></ofd:DrawParam>)"
                R"(<ofd:DrawParam ID="6"><ofd:FillColor Value="255 0 0" Alpha="102"/></ofd:DrawParam>)"
                R"(<ofd:DrawParam ID="7" Relative="8"/><ofd:DrawParam ID="8" Relative="7"/>)"
                "</ofd:DrawParams><ofd:Fonts><ofd:Font ID=\"9\" FontName=\"Arial\"/></ofd:Fonts></ofd:Res>");
    // Puts the objects in a single layer whose attributes, here a DrawParam, apply to all of them.
    const auto layer = [](const std::string& attributes, const std::string& objects) {
        return "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer "
             + attributes + ">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
    };
    // A line at y = 50 with no width or colour of its own; the probes at 51.5 mm lie inside it
    // only if its stroke is wider than 3 mm.
    const std::string line = Path(R"(Boundary="0 0 100 100")", "M 10 50 L 90 50");
    const std::string box =
        Path(R"(Boundary="0 0 100 100" Fill="true" Stroke="false")", "M 20 20 L 40 20 L 40 40 L 20 40 C");

    // Parameter 4 adds a green fill and takes width 4 and the dark red stroke from parameter 3
    // through Relative; 4 mm spans 48 to 52 mm.
    EXPECT_EQ(QColor(128, 0, 0), At(Render(layer(R"(DrawParam="4")", line), package), 50, 51.5))
        << "the layer's parameter, its width and colour from its Relative parent";
    EXPECT_EQ(QColor(0, 128, 0), At(Render(layer(R"(DrawParam="4")", box), package), 30, 30)) << "fill from the layer";
    // Parameter 5 gives blue but no width; (50, 51.5) is blue only if the layer's 4 mm width still
    // applies.
    EXPECT_EQ(QColor(0, 0, 255),
              At(Render(layer(R"(DrawParam="4")", Path(R"(Boundary="0 0 100 100" DrawParam="5")", "M 10 50 L 90 50")), package),
                 50, 51.5))
        << "the object's own parameter wins, the layer's gives the width";
    // Parameters 7 and 8 name each other through Relative; the line at y = 50 must still be drawn,
    // dark.
    EXPECT_LT(qGray(At(Render(layer(R"(DrawParam="7")", line), package), 50, 50).rgb()), 160)
        << "parameters that refer to each other leave the defaults: a thin black line";

    const QImage text = Render(layer(R"(DrawParam="6")", R"(<ofd:TextObject Boundary="0 0 100 100" Font="9" Size="40">)"
                                                         R"(<ofd:TextCode X="10" Y="50">H</ofd:TextCode></ofd:TextObject>)"),
                               package);
    int pale = 0;
    int dark = 0;
    for (int x = 0; x < text.width(); ++x) {
        for (int y = 0; y < text.height(); ++y) {
            const QColor c = text.pixelColor(x, y);
            // Red at alpha 102 over white gives green of about 255 × (1 − 102/255) = 153, inside
            // 140 to 170; red below 200 anywhere would mean the letter lost that colour.
            pale += c.red() == 255 && c.green() > 140 && c.green() < 170;
            dark += c.red() < 200;
        }
    }
    EXPECT_GT(pale, 200) << "text takes the fill colour and its alpha from the layer's parameter";
    EXPECT_EQ(0, dark);
}

TEST_F(RendererTest, ClipsFollowTheObjectsTransformationWhenFlagged)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    PackageBuilder package;
    package.Add("Doc_0/DocumentRes.xml", "<ofd:Res" + kNs + R"( BaseLoc="Res"><ofd:MultiMedias><ofd:MultiMedia ID="5" Format="PNG">)"
                                             R"(<ofd:MediaFile>p.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>)")
        .Add("Doc_0/Res/p.png", Png(red));
    const auto image = [&](const char* flag) {
        // The CTM scales the picture's unit square to 80 mm inside the boundary at (10, 10); the
        // clip is a unit square whose space TransFlag chooses.
        return Render(Page(std::string(R"(<ofd:ImageObject Boundary="10 10 80 80" CTM="80 0 0 80 0 0" ResourceID="5">)")
                           + "<ofd:Clips TransFlag=\"" + flag + R"("><ofd:Clip><ofd:Area><ofd:Path Boundary="0 0 1 1">)"
                           + "<ofd:AbbreviatedData>M 0 0 L 1 0 L 1 1 L 0 1 C</ofd:AbbreviatedData></ofd:Path></ofd:Area>"
                             "</ofd:Clip></ofd:Clips></ofd:ImageObject>"),
                      package);
    };
    const QImage relative = image("true");
    // Under true the clip goes through the CTM as well and covers the whole picture, 10 to 90 mm;
    // under false it stays one millimetre in the boundary's space, 10 to 11 mm.
    EXPECT_EQ(kRedColor, At(relative, 50, 50)) << "the unit square of the image's space is the whole image";
    EXPECT_EQ(kRedColor, At(relative, 85, 85));
    const QImage own = image("false");
    EXPECT_EQ(kRedColor, At(own, 10.5, 10.5)) << "a clip in the boundary's space: one millimetre";
    EXPECT_EQ(kWhite, At(own, 50, 50));
}

TEST_F(RendererTest, TemplatesAreFoundIgnoringLetterCase)
{
    PackageBuilder package;
    package.Add("Doc_0/Tpls/Tpl_0/Content.xml", PageContentXml(Path(R"(Boundary="0 0 100 100" Fill="true" Stroke="false")",
                                                                    "M 0 0 L 50 0 L 50 50 L 0 50 C", kRed)));
    // Stored under "Tpls", named "TPLS" in BaseLoc.
    const QImage image = Render(Page("", R"(<ofd:Template TemplateID="2"/>)"), package,
                                R"(<ofd:TemplatePage ID="2" BaseLoc="TPLS/Tpl_0/Content.xml"/>)");
    EXPECT_EQ(kRedColor, At(image, 25, 25));
}

TEST_F(RendererTest, ImageMasksHideWhatIsBlack)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage mask(4, 4, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // Columns 2 and 3 of the mask are black, so the picture's right half, 50 to 90 mm, is hidden.
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            mask.setPixelColor(x, y, Qt::black);
    PackageBuilder package;
    package.Add("Doc_0/DocumentRes.xml", "<ofd:Res" + kNs + R"( BaseLoc="Res"><ofd:MultiMedias>)"
                                             R"(<ofd:MultiMedia ID="5"><ofd:MediaFile>p.png</ofd:MediaFile></ofd:MultiMedia>)"
                                             R"(<ofd:MultiMedia ID="6"><ofd:MediaFile>m.png</ofd:MediaFile></ofd:MultiMedia>)"
                                             "</ofd:MultiMedias></ofd:Res>")
        .Add("Doc_0/Res/p.png", Png(red))
        .Add("Doc_0/Res/m.png", Png(mask));
    const QImage image = Render(Page(R"(<ofd:ImageObject Boundary="10 10 80 80" ResourceID="5" ImageMask="6"/>)"), package);
    EXPECT_EQ(kRedColor, At(image, 20, 50));
    EXPECT_EQ(kWhite, At(image, 80, 50)) << "masked out";
}

TEST_F(RendererTest, TiffPicturesAreDecoded)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1);  // LZW
    ASSERT_TRUE(writer.write(picture)) << "Qt's image format plugins are not installed";
    PackageBuilder package;
    package.Add("Doc_0/DocumentRes.xml", "<ofd:Res" + kNs + R"( BaseLoc="Res"><ofd:MultiMedias><ofd:MultiMedia ID="5" Format="TIFF">)"
                                             R"(<ofd:MediaFile>scan.tif</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>)")
        .Add("Doc_0/Res/scan.tif", tiff.toStdString());
    EXPECT_EQ(QColor(0, 0, 255), At(Render(Page(R"(<ofd:ImageObject Boundary="10 10 80 80" ResourceID="5"/>)"), package), 50, 50));
}

TEST_F(RendererTest, ControlCharactersTakeTheirPlaceButDrawNothing)
{
    PackageBuilder fonts;
    fonts.Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"(><ofd:Fonts><ofd:Font ID="3" FontName="Arial"/></ofd:Fonts></ofd:Res>)");
    // The deltas give places at 10, 20, 30 and 40 mm; the line break and tab take the middle two,
    // so the second H stands at 40.
    const QImage image = Render(Page(Text("", "<ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"10 10 10\">H\n\tH</ofd:TextCode>")), fonts);
    const std::vector<int> ink = InkColumns(image, 14, 20);
    EXPECT_TRUE(InkBetween(ink, 10, 15));
    EXPECT_FALSE(InkBetween(ink, 16, 39)) << "no box for the line break and the tab";
    EXPECT_TRUE(InkBetween(ink, 40, 45)) << "the letter after them in its place";
}

TEST(FontSubstitutionTest, UsualNamesResolveToInstalledFamilies)
{
    const struct {
        const char* name;
        const char* first;
    } cases[] = {
        {"宋体", "Noto Serif CJK SC"}, {"SimSun", "Noto Serif CJK SC"}, {"黑体", "Noto Sans CJK SC"},
        {"Microsoft YaHei", "Noto Sans CJK SC"}, {"楷体_GB2312", "AR PL UKai CN"}, {"KaiTi", "AR PL UKai CN"},
        {"仿宋_GB2312", "AR PL UMing CN"}, {"FangSong", "AR PL UMing CN"}, {"方正小标宋简体", "Noto Serif CJK SC"},
        {"华文楷体", "AR PL UKai CN"}, {"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"}, {"Calibri", "Carlito"},
    };
    // Only the first candidate is checked; a name with no mapping gives an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(c.first, ofdRender::FontSubstitution::Candidates(c.name).at(0)) << c.name;
    EXPECT_TRUE(ofdRender::FontSubstitution::Candidates("NoSuchFont").empty());
    if (!ofdRender::FontSubstitution::IsInstalled("Noto Serif CJK SC"))
        GTEST_SKIP() << "CJK fonts not installed";
    // With no candidates, ResolveFamily falls back to the family SimSun maps to, when that family
    // is installed.
    EXPECT_EQ("Noto Serif CJK SC", ofdRender::FontSubstitution::ResolveFamily("NoSuchFont")) << "SimSun's stand-in";
    EXPECT_EQ("Noto Serif CJK SC", ofdRender::FontSubstitution::ResolveFamily("宋体"));
}

// A package with two pages whose signature puts `picture` (of `type`) on the second page; its
// seal file holds the same seal, and its signed value is `signedValue` when that is given.
PackageBuilder SignedPackage(const std::string& type, const std::string& picture, const char* signedValue = nullptr)
{
    // A fresh SM2 key and certificate make the seal and, unless signedValue is given, a signed
    // value from the seal with the same key.
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    ofdSign::SealSpec sealSpec;
    sealSpec.pictureType = type;
    sealSpec.picture = picture;
    const std::string seal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    const std::string value = signedValue ? signedValue : ofdSign::MakeGbSignedValue(seal, "d", cert, key.get());
    // The stamp annotation sits on PageRef 2, drawn at page index 1, at boundary 20 20 40 40: 20
    // to 60 mm.
    PackageBuilder package;
    package.Add("OFD.xml", OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"))
        .Add("Doc_0/Document.xml", DocumentXml(2))
        .Add("Doc_0/Pages/Page_0/Content.xml", PageContentXml(""))
        .Add("Doc_0/Pages/Page_1/Content.xml", PageContentXml(""))
        .Add("Doc_0/Signs/Signatures.xml", "<ofd:Signatures" + kNs + "><ofd:MaxSignId>2</ofd:MaxSignId>"
                                           R"(<ofd:Signature ID="1" Type="Seal" BaseLoc="Sign_0/Signature.xml"/></ofd:Signatures>)")
        .Add("Doc_0/Signs/Sign_0/Signature.xml",
             "<ofd:Signature" + kNs + "><ofd:SignedInfo><ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>"
             "<ofd:SignatureDateTime>t</ofd:SignatureDateTime><ofd:References CheckMethod=\"SM3\"><ofd:Reference FileRef=\"/OFD.xml\">"
             "<ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference></ofd:References>"
             "<ofd:StampAnnot ID=\"1\" PageRef=\"2\" Boundary=\"20 20 40 40\"/>"
             "<ofd:Seal><ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc></ofd:Seal></ofd:SignedInfo>"
             "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>")
        .Add("Doc_0/Signs/Sign_0/Seal.esl", seal)
        .Add("Doc_0/Signs/Sign_0/SignedValue.dat", value);
    return package;
}

QImage RenderSignedPage(const PackageBuilder& package, const std::string& folder, int page)
{
    // Every call writes the same file name in folder, replacing the package before.
    const std::string file = folder + "/signed.ofd";
    EXPECT_TRUE(package.WriteZip(file));
    ofdRender::OFDRender render;
    render.SetTempFloder(folder);
    EXPECT_EQ(0, render.OpenFile(file));
    render.SetZoomLevel(kTwoPixelsPerMm);
    QImage image = render.RenderPage(page);
    render.CloseFile();
    return image;
}

TEST_F(RendererTest, SealsAreDrawnOnTheirPage)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const PackageBuilder package = SignedPackage("png", Png(red));
    // Page 0 has no stamp; on page 1 the 8-pixel red picture is scaled to 40 mm, so (40, 40) is
    // red and (70, 70), past 60 mm, white.
    EXPECT_EQ(kWhite, At(RenderSignedPage(package, scratch.Path(), 0), 40, 40));
    EXPECT_EQ(kRedColor, At(RenderSignedPage(package, scratch.Path(), 1), 40, 40)) << "scaled into the stamp's boundary";
    EXPECT_EQ(kWhite, At(RenderSignedPage(package, scratch.Path(), 1), 70, 70));
}

TEST_F(RendererTest, ASealWhoseSignedValueCannotBeReadIsDrawnFromItsSealFile)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const PackageBuilder package = SignedPackage("png", Png(red), "not a signed value");
    EXPECT_EQ(kRedColor, At(RenderSignedPage(package, scratch.Path(), 1), 40, 40));
}

TEST_F(RendererTest, SealPicturesThatAreOfdDocuments)
{
    PackageBuilder seal;
    seal.Add("OFD.xml", OfdXml())
        .Add("Doc_0/Document.xml", DocumentXml(1))
        .Add("Doc_0/Pages/Page_0/Content.xml",
             "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 40 40</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer>"
                 + Path(R"(Boundary="0 0 40 40" Fill="true" Stroke="false")", "M 0 0 L 40 0 L 40 40 L 0 40 C",
                        R"(<ofd:FillColor Value="0 0 255"/>)")
                 + "</ofd:Layer></ofd:Content></ofd:Page>");
    const std::string sealFile = scratch.Path() + "/seal.ofd";
    ASSERT_TRUE(seal.WriteZip(sealFile));
    // A folder inside scratch, prefixed "work-", holds only the signed package, so anything left
    // by drawing the seal document would show in its listing.
    ofdZlib::TempFolder work("work-", scratch.Path());
    const QImage page = RenderSignedPage(SignedPackage("ofd", ofdTest::ReadText(sealFile)), work.Path(), 1);
    EXPECT_EQ(QColor(0, 0, 255), At(page, 40, 40));
    EXPECT_EQ(std::vector<std::string>{"signed.ofd"}, ofdTest::TreeOf(work.Path()))
        << "the seal document's files are removed";

    // For a preview the seal document is drawn on an image of its own; a damaged one gives none.
    const std::string package = ofdTest::ReadText(sealFile);
    // The seal package's page is drawn onto an 80 × 80 image; its middle must be blue.
    const QImage preview = ofdRender::SealPictures::RenderSealDocument(
        std::vector<unsigned char>(package.begin(), package.end()), QSize(80, 80), work.Path());
    ASSERT_EQ(QSize(80, 80), preview.size());
    EXPECT_EQ(QColor(0, 0, 255), QColor(preview.pixel(40, 40)));
    // Four bytes that make no package give a null image and leave no files behind.
    EXPECT_TRUE(ofdRender::SealPictures::RenderSealDocument({'P', 'K', 3, 4}, QSize(80, 80), work.Path()).isNull());
    EXPECT_EQ(std::vector<std::string>{"signed.ofd"}, ofdTest::TreeOf(work.Path()));
    // "OFD" in capitals is an OFD picture, "png" is not.
    EXPECT_TRUE(ofdRender::SealPictures::IsOfdPicture("OFD"));
    EXPECT_FALSE(ofdRender::SealPictures::IsOfdPicture("png"));
}

TEST(RendererCorpusTest, EveryCorpusPageRendersAndJbig2ScansShow)
{
    const auto files = ofdTest::CorpusFiles(SOLVANE_CORPUS_DIR);
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    ofdZlib::TempFolder scratch;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ofdRender::OFDRender render;
        render.SetTempFloder(scratch.Path());
        ASSERT_EQ(0, render.OpenFile(file));
        // Zoom 0.5 keeps corpus pages small; every page must give a non-null image.
        render.SetZoomLevel(0.5f);
        for (int i = 0; i < render.GetPageCount(); ++i)
            EXPECT_FALSE(render.RenderPage(i).isNull()) << "page " << i + 1;
        if (file.find("keyword2") != std::string::npos) {
            // The JBIG2 code in the top-left corner is black and white.
            const QImage page = render.RenderPage(0);
            int dark = 0;
            // Counts near-black pixels, grey below 64, in the top-left fifth of the page each way,
            // where the scan sits; more than 50 shows it was decoded.
            for (int y = 0; y < page.height() / 5; ++y)
                for (int x = 0; x < page.width() / 5; ++x)
                    dark += qGray(page.pixel(x, y)) < 64;
            EXPECT_GT(dark, 50);
        }
        render.CloseFile();
        render.Dispose();
    }
}

}  // namespace
