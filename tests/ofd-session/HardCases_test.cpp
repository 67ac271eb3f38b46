// Constructs that real documents use and that were drawn wrong on screen or in the exported
// PDF: each is rendered and exported, and the same points are looked at in both.

#include "DocumentSession.h"
#include "FontCache.h"
#include "FontSubstitution.h"
#include "PackageBuilder.h"
#include "PopplerTools.h"
#include "CertificateMaker.h"
#include "SealMaker.h"
#include "TempFolder.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using ofdTest::PackageBuilder;

namespace {

// Starts with a space so it can follow an element name directly.
const std::string kNs = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
// Two pixels a millimetre: 50.8 dots per inch.
const float kTwoPixelsPerMm = static_cast<float>(2 * 25.4 / 72);

// A path object with ID 1 whose `children`, such as a FillColor, come before its AbbreviatedData;
// `attributes` is raw text carrying the Boundary and the fill and stroke flags.
std::string Path(const std::string& attributes, const std::string& data, const std::string& children = "")
{
    return R"(<ofd:PathObject ID="1" )" + attributes + ">" + children + "<ofd:AbbreviatedData>" + data
         + "</ofd:AbbreviatedData></ofd:PathObject>";
}

// A 100 × 100 mm page with every object in layer 2.
std::string Page(const std::string& objects)
{
    return "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox></ofd:Area>"
         + "<ofd:Content><ofd:Layer ID=\"2\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
}

// A document of one 100 × 100 mm page holding `objects`, the font 宋体 as resource 3.
PackageBuilder Document(const std::string& objects)
{
    // Returned by value, so callers can Remove and Add entries, as Sealed and the namespace test
    // do, without affecting another case's package.
    PackageBuilder package;
    package.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(1, "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"))
        .Add("Doc_0/PublicRes.xml",
             "<ofd:Res" + kNs + R"(><ofd:Fonts><ofd:Font ID="3" FontName="宋体" FamilyName="宋体"/></ofd:Fonts></ofd:Res>)")
        .Add("Doc_0/Pages/Page_0/Content.xml", Page(objects));
    return package;
}

// The image encoded in the given format, built in memory through a QBuffer so it can be stored as
// a seal picture; jpg is lossy, so the red and the near-white come back only approximately.
std::string Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// The document with a seal signature over 20..60 mm of the page whose picture is `picture`.
PackageBuilder Sealed(PackageBuilder package, const std::string& type, const std::string& picture)
{
    // A fresh key and certificate on each call; the seal and the signed value are both made with
    // this same key and certificate.
    const ofdSign::PKey key = ofdSign::MakeSm2Key();
    const std::string cert = ofdSign::MakeCertificate(ofdSign::CertSpec(), key.get());
    ofdSign::SealSpec sealSpec;
    sealSpec.pictureType = type;
    sealSpec.picture = picture;
    // The package's OFD.xml is then replaced by one that names the signatures file, and the
    // StampAnnot's Boundary 20 20 40 40 places the picture over 20..60 mm on both axes of page 1.
    const std::string seal = ofdSign::MakeGbSeal(sealSpec, cert, key.get());
    package.Remove("OFD.xml")
        .Add("OFD.xml", ofdTest::OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"))
        .Add("Doc_0/Signs/Signatures.xml", "<ofd:Signatures" + kNs + "><ofd:MaxSignId>2</ofd:MaxSignId>"
                                           R"(<ofd:Signature ID="1" Type="Seal" BaseLoc="Sign_0/Signature.xml"/></ofd:Signatures>)")
        .Add("Doc_0/Signs/Sign_0/Signature.xml",
             "<ofd:Signature" + kNs + "><ofd:SignedInfo><ofd:SignatureMethod>1.2.156.10197.1.501</ofd:SignatureMethod>"
             "<ofd:SignatureDateTime>t</ofd:SignatureDateTime><ofd:References CheckMethod=\"SM3\"><ofd:Reference FileRef=\"/OFD.xml\">"
             "<ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference></ofd:References>"
             "<ofd:StampAnnot ID=\"1\" PageRef=\"1\" Boundary=\"20 20 40 40\"/>"
             "<ofd:Seal><ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc></ofd:Seal></ofd:SignedInfo>"
             "<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>")
        .Add("Doc_0/Signs/Sign_0/Seal.esl", seal)
        .Add("Doc_0/Signs/Sign_0/SignedValue.dat", ofdSign::MakeGbSignedValue(seal, "d", cert, key.get()));
    return package;
}

// A seal picture as bank receipts carry it: a red ring on near-white, with no transparency.
QImage RingOnNearWhite()
{
    // 40 × 40 pixels in RGB32, so there is no alpha channel; the interior is 254 rather than 255,
    // so no pixel is exactly white.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor(254, 254, 254));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // A 3-pixel red border. Over the seal's 40 mm that is 3 mm, so the ring covers 20..23
            // mm from each edge, where the probe at 21 mm looks.
            if (x < 3 || y < 3 || x >= 37 || y >= 37)
                picture.setPixelColor(x, y, Qt::red);
        }
    }
    return picture;
}

// The thresholds are loose so that antialiasing, jpg artefacts and the PDF rasteriser's slightly
// different colours still pass.
bool IsDark(const QColor& c)
{
    return c.red() < 80 && c.green() < 80 && c.blue() < 80;
}
bool IsWhite(const QColor& c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}
bool IsPainted(const QColor& c)
{
    return !IsWhite(c);
}
bool IsReddish(const QColor& c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}
bool IsBluish(const QColor& c)
{
    return c.blue() > 180 && c.red() < 90 && c.green() < 90;
}
// Red and blue mixed, as partway along a red-to-blue shading.
bool IsPurplish(const QColor& c)
{
    return c.red() > 40 && c.blue() > 100 && c.green() < 90;
}

// A point to sample in page millimetres, the colour test it must pass and a label for the failure
// message.
struct Probe {
    double x, y;  // millimetres
    std::function<bool(const QColor&)> expect;
    const char* what;
};

class HardCasesTest : public ::testing::Test {
protected:
    // The page as rendered and as poppler draws the exported PDF, both at two pixels a
    // millimetre, and the PDF's text.
    struct Drawn {
        std::shared_ptr<ofdSession::DocumentSession> session;
        QImage screen;
        QImage pdf;
        QString text;
    };

    // Writes the package as caseN.ofd, opens it, renders page 0 at two pixels a millimetre, then
    // exports caseN.pdf and rasterises it at the same 50.8 dpi. Returns nothing when the document
    // does not open, which is recorded as a failure, or when pdftoppm cannot run, which callers
    // take to mean poppler is absent.
    std::optional<Drawn> Draw(const PackageBuilder& package)
    {
        const std::string name = scratch.Path() + "/case" + std::to_string(++cases);
        EXPECT_TRUE(package.WriteZip(name + ".ofd"));
        std::string error;
        const std::shared_ptr<ofdSession::DocumentSession> session =
            ofdSession::DocumentSession::Open(name + ".ofd", error);
        if (!session) {
            ADD_FAILURE() << error;
            return std::nullopt;
        }
        Drawn drawn;
        drawn.session = session;
        ofdSession::RenderRequest request;
        request.zoom = kTwoPixelsPerMm;
        drawn.screen = session->Render(request).image;
        EXPECT_TRUE(session->ExportPdf(name + ".pdf", {}, error)) << error;
        const QString pdf = QString::fromStdString(name + ".pdf");
        // -singlefile makes pdftoppm write caseN.png without a page-number suffix, which is the
        // name loaded next.
        if (!Poppler("pdftoppm", {"-r", "50.8", "-singlefile", "-png", pdf, QString::fromStdString(name)}))
            return std::nullopt;
        drawn.pdf = QImage(QString::fromStdString(name + ".png"));
        // An empty text when pdftotext fails, so the text checks fail instead of the whole case
        // being skipped.
        drawn.text = QString::fromUtf8(Poppler("pdftotext", {"-raw", pdf, "-"}).value_or(QByteArray()));
        return drawn;
    }

    static void Check(const Drawn& drawn, const std::vector<Probe>& probes)
    {
        for (const auto& [image, where] : {std::pair{&drawn.screen, "screen"}, std::pair{&drawn.pdf, "pdf"}}) {
            ASSERT_FALSE(image->isNull()) << where;
            for (const Probe& probe : probes) {
                // A probe at (x, y) mm reads pixel (2x, 2y), so (21, 40) mm is pixel (42, 80);
                // both the render and the rasterised PDF are probed, and a null image fails and
                // ends Check.
                const QColor seen = image->pixelColor(static_cast<int>(probe.x * 2), static_cast<int>(probe.y * 2));
                EXPECT_TRUE(probe.expect(seen)) << where << ": " << probe.what << " at " << probe.x << "," << probe.y
                                                << " is " << seen.name().toStdString();
            }
        }
    }

    ofdZlib::TempFolder scratch;
    int cases = 0;
};

TEST_F(HardCasesTest, DateUnderASealPictureWithoutTransparencyStaysVisible)
{
    // A black rectangle over 30..50 × 36..44 mm inside the ring's empty interior, plus a text
    // whose baseline lies at 46 + 5 = 51 mm. Probe (40, 40) falls in the rectangle, so it stays
    // dark only if the seal's near-white interior does not paint over it.
    const std::string date = Path(R"(Boundary="30 36 20 8" Fill="true" Stroke="false")", "M 0 0 L 20 0 L 20 8 L 0 8 C",
                                  R"(<ofd:FillColor Value="0 0 0"/>)")
                           + R"(<ofd:TextObject ID="4" Boundary="25 46 30 8" Font="3" Size="4"><ofd:TextCode X="0" Y="5">)"
                             "2026年12月13日</ofd:TextCode></ofd:TextObject>";
    // bmp keeps the picture's colours exactly and jpg does not; neither carries transparency.
    for (const char* format : {"bmp", "jpg"}) {
        SCOPED_TRACE(format);
        const auto drawn = Draw(Sealed(Document(date), format, Encoded(RingOnNearWhite(), format)));
        if (!drawn)
            GTEST_SKIP() << "poppler-utils not installed";
        Check(*drawn, {{40, 40, IsDark, "the date under the seal's empty box"},
                       {21, 40, IsReddish, "the seal's ring"},
                       {70, 70, IsWhite, "beside the seal"}});
        EXPECT_TRUE(drawn->text.contains(QString::fromUtf8("2026年12月13日"))) << drawn->text.toStdString();
    }
}

TEST_F(HardCasesTest, RadialShadingBetweenTwoCirclesIsTheirCone)
{
    // A full-page path filled by a radial shading from a red circle at (30, 50) with radius 5 to a
    // blue one at (70, 50) with radius 20; the circles between them have centre 30 + 40t and
    // radius 5 + 15t for t from 0 to 1.
    const auto shading = [](const char* extend) {
        return Document(Path(R"(Boundary="0 0 100 100" Fill="true" Stroke="false")", "M 0 0 L 100 0 L 100 100 L 0 100 C",
                             std::string(R"(<ofd:FillColor><ofd:RadialShd StartPoint="30 50" EndPoint="70 50" )")
                                 + R"(StartRadius="5" EndRadius="20" Extend=")" + extend + "\">"
                                 + R"(<ofd:Segment Position="0"><ofd:Color Value="255 0 0"/></ofd:Segment>)"
                                 + R"(<ofd:Segment Position="1"><ofd:Color Value="0 0 255"/></ofd:Segment>)"
                                 + "</ofd:RadialShd></ofd:FillColor>"));
    };
    // Worked: (95, 50) needs 65 − 40t ≤ 5 + 15t, that is t ≥ 60/55 ≈ 1.09, so it is white with
    // Extend 0 and painted with 2. (10, 50) needs 20 + 40t ≤ 5 + 15t, which never holds, so it
    // stays white. (45, 42) at t = 0.375 is 8 from centre 45, within radius 10.6.
    const struct {
        const char* extend;
        std::vector<Probe> probes;
    } cases[] = {
        {"0",
         {{30, 50, IsReddish, "inside the start circle"},
          {45, 50, IsPainted, "between the circles, outside the end circle"},
          {45, 42, IsPainted, "on the cone's side"},
          {70, 50, IsPurplish, "the end circle's centre, on a circle before the end"},
          {80, 50, IsPurplish, "inside the end circle, on a circle before the end"},
          {10, 50, IsWhite, "before the start circle"},
          {95, 50, IsWhite, "past the end circle"},
          {30, 80, IsWhite, "beside the cone"}}},
        {"2",
         {{30, 50, IsReddish, "inside the start circle"},
          {95, 50, IsPainted, "past the end circle, extended"},
          {70, 50, IsBluish, "the end circle's centre, on a circle past the end"},
          {10, 50, IsWhite, "before the start circle"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extend);
        const auto drawn = Draw(shading(c.extend));
        if (!drawn)
            GTEST_SKIP() << "poppler-utils not installed";
        Check(*drawn, c.probes);
    }
}

TEST_F(HardCasesTest, BoundariesOfNegativeSizeKeepTheirObjects)
{
    // Boundary 60 20 -50 10 still sets the origin at (60, 20), so X −45 Y 7 starts at page x 15 on
    // baseline 27. The line at object y −5 from origin y 80 lands on page y 75. The square from
    // (0, 0) to (−10, −20) at origin (50, 60) covers 40..50 × 40..60 mm, so (45, 50) is inside it
    // and (60, 50) is not.
    const auto drawn = Draw(Document(
        R"(<ofd:TextObject ID="4" Boundary="60 20 -50 10" Font="3" Size="5"><ofd:TextCode X="-45" Y="7">)"
        "单价 12.50</ofd:TextCode></ofd:TextObject>"
        + Path(R"(Boundary="10 80 80 -10" LineWidth="2")", "M 0 -5 L 80 -5")
        + Path(R"(Boundary="50 60 -10 -20" Fill="true" Stroke="false")", "M 0 0 L -10 0 L -10 -20 L 0 -20 C",
               R"(<ofd:FillColor Value="0 0 0"/>)")));
    if (!drawn)
        GTEST_SKIP() << "poppler-utils not installed";
    Check(*drawn, {{40, 75, IsDark, "a line in a box of negative height"},
                   {45, 50, IsDark, "a square in a box of negative width and height"},
                   {60, 50, IsWhite, "beside the square"}});
    EXPECT_TRUE(drawn->text.contains(QString::fromUtf8("单价 12.50"))) << drawn->text.toStdString();
}

TEST_F(HardCasesTest, PatternTilesKeepTheirCellSize)
{
    // Each 10 × 10 mm cell holds a 5 × 5 red square at its origin, and the path spans 10..90.
    // Offsets 2.5 into a cell fall on the square and 7.5 fall off it, so 42.5 and 72.5 are red
    // while 47.5 and 77.5 are white only if the cell size is kept.
    const auto drawn = Draw(Document(Path(
        R"(Boundary="0 0 100 100" Fill="true" Stroke="false")", "M 10 10 L 90 10 L 90 90 L 10 90 C",
        R"(<ofd:FillColor><ofd:Pattern Width="10" Height="10"><ofd:CellContent>)"
            + Path(R"(Boundary="0 0 5 5" Fill="true" Stroke="false")", "M 0 0 L 5 0 L 5 5 L 0 5 C",
                   R"(<ofd:FillColor Value="255 0 0"/>)")
            + "</ofd:CellContent></ofd:Pattern></ofd:FillColor>")));
    if (!drawn)
        GTEST_SKIP() << "poppler-utils not installed";
    Check(*drawn, {{12.5, 12.5, IsReddish, "the first cell's square"},
                   {17.5, 17.5, IsWhite, "the first cell's rest"},
                   {42.5, 72.5, IsReddish, "a later cell's square"},
                   {47.5, 77.5, IsWhite, "a later cell's rest"},
                   {95, 95, IsWhite, "outside the path"}});
}

// "%" of the stand-in for 宋体 is wider than the room the document gives it.
TEST_F(HardCasesTest, SubstitutedGlyphsWiderThanTheirRoomAreNarrowedToIt)
{
    // The installed font resolved for 宋体; its "%" advance at Size 10 is the advance at
    // kReferenceSize scaled by 10 / kReferenceSize. Glyph 0 means the character is missing, and
    // !(advance > 2) also rejects a NaN.
    const std::string family = ofdRender::FontSubstitution::ResolveFamily("宋体");
    const QRawFont font = ofdRender::InstalledRawFont(family, 400, false);
    const quint32 glyph = font.glyphIndexesForString("%").value(0);
    const double advance = font.advancesForGlyphIndexes({glyph}).value(0).x() * 10 / ofdRender::FontCache::kReferenceSize;
    if (glyph == 0 || !(advance > 2))
        GTEST_SKIP() << "no stand-in font for 宋体";
    // "6" then "%" with 60 % of its own width left before the Boundary's edge.
    const double room = 0.6 * advance;
    // Worked: if the advance were 8, room would be 4.8 and the Boundary 8.8 wide from x 10, so
    // "%", starting at 10 + 4 = 14, must end at 18.8 rather than 22.
    const double right = 10 + 4 + room;
    const auto drawn = Draw(Document(
        "<ofd:TextObject ID=\"4\" Boundary=\"10 20 " + std::to_string(4 + room) + " 14\" Font=\"3\" Size=\"10\">"
        "<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"4\">6%</ofd:TextCode></ofd:TextObject>"));
    if (!drawn)
        GTEST_SKIP() << "poppler-utils not installed";
    // Rows 40..67 are 20..34 mm, the Boundary's height; the scan keeps the rightmost column
    // holding any painted pixel.
    for (const auto& [image, where] : {std::pair{&drawn->screen, "screen"}, std::pair{&drawn->pdf, "pdf"}}) {
        int lastInk = -1;
        for (int x = 0; x < image->width(); ++x) {
            for (int y = 40; y < 68; ++y)
                lastInk = IsPainted(image->pixelColor(x, y)) ? x : lastInk;
        }
        // Ink must reach past the middle of the room, 14 + room / 2 mm; for a room of 4.8 that
        // means beyond pixel 32, so a glyph squeezed far below its room, or dropped, fails.
        EXPECT_GT(lastInk, static_cast<int>((14 + room / 2) * 2)) << where << ": the glyph fills its room";
    }
    // The character's cell, the glyph's place, ends at the Boundary's edge instead of beyond it.
    const ofdRender::PageText text = drawn->session->Text(0);
    ASSERT_FALSE(text.blocks.empty());
    ASSERT_FALSE(text.blocks[0].lines.empty());
    const std::vector<ofdRender::TextChar>& chars = text.blocks[0].lines[0].chars;
    ASSERT_EQ(2u, chars.size());
    // The box of "%" must end at the Boundary's right edge, within 0.05 mm.
    EXPECT_NEAR(right, chars[1].box.right(), 0.05);
    EXPECT_TRUE(drawn->text.contains("6%")) << drawn->text.toStdString();
}

// Characters that neither the named font's stand-in nor the CJK one has come from the
// installed font of their script: drawn as glyphs, not as empty boxes, and read back.
TEST_F(HardCasesTest, ThaiAndTamilComeFromFontsOfTheirScripts)
{
    if (!ofdRender::FontSubstitution::IsInstalled("Noto Sans Thai") || !ofdRender::FontSubstitution::IsInstalled("Noto Sans Tamil"))
        GTEST_SKIP() << "fonts for Thai and Tamil not installed (tools/install-deps.sh installs them)";
    const auto drawn = Draw(Document(
        R"(<ofd:TextObject ID="4" Boundary="10 10 80 30" Font="3" Size="6"><ofd:TextCode X="0" Y="8">)"
        "สวัสดี</ofd:TextCode><ofd:TextCode X=\"0\" Y=\"20\">வணக்கம்</ofd:TextCode></ofd:TextObject>"));
    if (!drawn)
        GTEST_SKIP() << "poppler-utils not installed";
    // Single letters from each word are looked for in the PDF's text.
    for (const char* word : {"ส", "ด", "வ", "ண"})
        EXPECT_TRUE(drawn->text.contains(QString::fromUtf8(word))) << word << " in " << drawn->text.toStdString();
}

TEST_F(HardCasesTest, AForeignNamespaceIsNamedInTheWarnings)
{
    // Document.xml is replaced by one that binds the ofd prefix to another namespace URI; the
    // package must still open, with a FeatureNotDrawn warning that names that URI.
    PackageBuilder package = Document(Path(R"(Boundary="10 10 10 10")", "M 0 0 L 10 10"));
    const std::string foreign = R"( xmlns:ofd="http://ns.ofd.cn/2011")";
    package.Remove("Doc_0/Document.xml").Add("Doc_0/Document.xml",
                                             "<ofd:Document" + foreign + "><ofd:CommonData><ofd:PhysicalBox>0 0 100 100"
                                             "</ofd:PhysicalBox></ofd:CommonData><ofd:Pages><ofd:Page ID=\"1\" "
                                             "BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>");
    ASSERT_TRUE(package.WriteZip(scratch.Path() + "/foreign.ofd"));
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(scratch.Path() + "/foreign.ofd", error);
    ASSERT_TRUE(session) << error;
    const std::vector<ofdBase::Warning> warnings = session->Warnings();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const ofdBase::Warning& w) {
        return w.kind == ofdBase::Warning::Kind::FeatureNotDrawn && w.message.find("http://ns.ofd.cn/2011") != std::string::npos;
    }));

    const auto standard = ofdSession::DocumentSession::Open(
        (Document("").WriteZip(scratch.Path() + "/standard.ofd"), scratch.Path() + "/standard.ofd"), error);
    ASSERT_TRUE(standard) << error;
    EXPECT_TRUE(standard->Warnings().empty());
}

}  // namespace
