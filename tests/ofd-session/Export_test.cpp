/*
 * Exercises DocumentSession on a two-page package built in a scratch folder. PDF export is checked
 * with the poppler command-line tools for page count, page sizes and extractable text, and pixel
 * by pixel against the session's own render at the same resolution. Further tests cover exporting
 * chosen pages with progress reports, failures and cancellation that must leave the target file as
 * it was, drawing a page through a QPainter, and Find visiting pages from a chosen start with a
 * callback for each page. A last test checks the in-place rewrite of radical code points in a
 * PDF's text-lookup table.
 */
#include "DocumentSession.h"
#include "PackageBuilder.h"
#include "PdfExport.h"
#include "PopplerTools.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>

using ofdSession::DocumentSession;
using ofdTest::PackageBuilder;

namespace {

const std::string kNs = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
// A font file read from the system and stored in the package as Res/f.ttf for font 4; the PDF test
// skips when the file is absent.
const char* const kEmbeddedFont = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// One page with the given PhysicalBox, all objects in a single layer.
std::string Page(const std::string& box, const std::string& objects)
{
    return "<ofd:Page" + kNs + "><ofd:Area><ofd:PhysicalBox>" + box + "</ofd:PhysicalBox></ofd:Area>"
         + "<ofd:Content><ofd:Layer ID=\"9\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
}

// A text object whose boundary starts at (10, 10), holding one code at X 0 and the given Y; Y
// values 10, 30 and 50 keep the three page-one texts on separate lines. `extra` is raw attribute
// text such as Fill="false".
std::string Text(const std::string& font, const std::string& y, const std::string& text, const std::string& extra = "")
{
    return R"(<ofd:TextObject ID="1" Boundary="10 10 180 80" Size="8" Font=")" + font + "\" " + extra + "><ofd:TextCode X=\"0\" Y=\""
         + y + "\">" + text + "</ofd:TextCode></ofd:TextObject>";
}

// The share of pixels of the common area whose colours differ clearly.
double DifferingShare(const QImage& a, const QImage& b)
{
    // Only the overlap is compared, so images that differ by a pixel in size, as allowed below,
    // are compared without reading outside either one.
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A pixel counts when its summed channel differences exceed 96 out of a possible 765:
            // white against (200, 200, 200) sums to 165 and counts, while against (230, 230, 230)
            // it sums to 75 and does not, so slight antialiasing shifts pass.
            differing += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 96;
        }
    }
    return static_cast<double>(differing) / (width * height);
}

class ExportTest : public ::testing::Test {
protected:
    std::string At(const std::string& name) const { return scratch.Path() + "/" + name; }

    // Page 1: A4 with text in an installed font, text in a font embedded in the document,
    // text that is not drawn, and a path; page 2: 200 × 100 mm, landscape, more text.
    std::unique_ptr<DocumentSession> OpenFixture()
    {
        PackageBuilder package;
        package.Add("OFD.xml", ofdTest::OfdXml())
            .Add("Doc_0/Document.xml", ofdTest::DocumentXml(2, "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"))
            .Add("Doc_0/PublicRes.xml", "<ofd:Res" + kNs + R"( BaseLoc="Res"><ofd:Fonts><ofd:Font ID="3" FontName="宋体"/>)"
                                            R"(<ofd:Font ID="4" FontName="Subset"><ofd:FontFile>f.ttf</ofd:FontFile></ofd:Font>)"
                                            "</ofd:Fonts></ofd:Res>")
            .Add("Doc_0/Res/f.ttf", ofdTest::ReadText(kEmbeddedFont))
            .Add("Doc_0/Pages/Page_0/Content.xml",
                 Page("0 0 210 297",
                      Text("3", "10", "文本导出 Installed") + Text("4", "30", "Embedded glyphs")
                          + Text("3", "50", "Invisible words", R"(Fill="false")")
                          + R"(<ofd:PathObject ID="5" Boundary="20 120 100 60" LineWidth="2"><ofd:StrokeColor Value="200 0 0"/>)"
                            R"(<ofd:AbbreviatedData>M 0 0 L 100 60 M 0 60 L 50 0</ofd:AbbreviatedData></ofd:PathObject>)"))
            .Add("Doc_0/Pages/Page_1/Content.xml", Page("0 0 200 100", Text("3", "10", "第二页 second page")));
        // EXPECT because fatal assertions work only in functions returning void; the error text
        // goes with the failure.
        EXPECT_TRUE(package.WriteZip(At("doc.ofd")));
        std::string error;
        auto session = DocumentSession::Open(At("doc.ofd"), error);
        EXPECT_TRUE(session) << error;
        return session;
    }

    ofdZlib::TempFolder scratch;
};

TEST_F(ExportTest, PdfHasThePagesTheTextAndTheLooksOfTheDocument)
{
    if (!ofdTest::Exists(kEmbeddedFont))
        GTEST_SKIP() << "font not installed";
    const auto session = OpenFixture();
    std::string error;
    // {} is a default ExportRequest, with no chosen pages, no progress callback and no cancel
    // flag; the page count checked below is two.
    ASSERT_TRUE(session->ExportPdf(At("out.pdf"), {}, error)) << error;
    const QString pdf = QString::fromStdString(At("out.pdf"));

    // No value back from Poppler is taken to mean the tools are not installed, and the test skips.
    const std::optional<QByteArray> info = Poppler("pdfinfo", {"-f", "1", "-l", "2", pdf});
    if (!info)
        GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(info->contains("Pages:           2")) << info->toStdString();
    // The writer keeps page sizes to the whole point: 595.3 × 841.9 and 566.9 × 283.5.
    EXPECT_TRUE(info->contains("Page    1 size:  595 x 842 pts")) << info->toStdString();
    EXPECT_TRUE(info->contains("Page    2 size:  567 x 283 pts")) << info->toStdString();

    // -raw keeps the text in content-stream order, so each written string comes out whole; the
    // text drawn with Fill="false" has to be there as well.
    const QString text = QString::fromUtf8(*Poppler("pdftotext", {"-raw", pdf, "-"}));
    for (const char* expected : {"文本导出 Installed", "Embedded glyphs", "Invisible words", "第二页 second page"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();

    // The invisible text stays invisible and everything else looks as rendered.
    ASSERT_TRUE(Poppler("pdftoppm", {"-r", "72", "-png", pdf, QString::fromStdString(At("poppler"))}));
    // pdftoppm with the root "poppler" writes poppler-1.png and poppler-2.png at 72 dpi, the same
    // scale as zoom 1.0, so both images have one pixel per point.
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        ofdSession::RenderRequest request;
        request.pageIndex = page - 1;
        request.zoom = 1.0f;  // 72 pixels per inch
        const QImage ours = session->Render(request).image;
        const QImage theirs(QString::fromStdString(At("poppler-" + std::to_string(page) + ".png")));
        ASSERT_FALSE(theirs.isNull());
        // One pixel of slack because 595.3 × 841.9 points round to whole pixels differently in the
        // two renderers.
        EXPECT_LE(std::abs(ours.width() - theirs.width()), 1);
        EXPECT_LE(std::abs(ours.height() - theirs.height()), 1);
        // Under 1 % of differing pixels lets glyph rasterisation differ, while painting the
        // invisible text or losing the red path would exceed it.
        EXPECT_LT(DifferingShare(ours, theirs), 0.01);
    }
}

TEST_F(ExportTest, ChosenPagesFailuresAndCancellation)
{
    const auto session = OpenFixture();
    std::string error;
    ofdSession::ExportRequest second;
    // Page indexes are zero-based, so {1} is the second page.
    second.pages = {1};
    int reported = 0;
    // Packs both arguments into one number, so 11 below means the last report said 1 of 1 pages
    // done.
    second.progress = [&](int done, int total) { reported = done * 10 + total; };
    ASSERT_TRUE(session->ExportPdf(At("second.pdf"), second, error)) << error;
    EXPECT_EQ(11, reported);
    if (const auto info = Poppler("pdfinfo", {QString::fromStdString(At("second.pdf"))})) {
        EXPECT_TRUE(info->contains("Pages:           1"));
    }

    ofdTest::WriteText(At("kept.pdf"), "old");
    ofdSession::ExportRequest outside;
    // Index 2 lies past the fixture's two pages; the error names it as page 3, counting from one.
    outside.pages = {2};
    EXPECT_FALSE(session->ExportPdf(At("kept.pdf"), outside, error));
    EXPECT_NE(std::string::npos, error.find("页码 3")) << error;
    // The flag is set before the export starts, so the export must give up on it.
    std::atomic<bool> stop{true};
    ofdSession::ExportRequest cancelled;
    cancelled.cancel = &stop;
    EXPECT_FALSE(session->ExportPdf(At("kept.pdf"), cancelled, error));
    EXPECT_EQ("old", ofdTest::ReadText(At("kept.pdf"))) << "a failed export leaves the file as it was";
    // The target's folder does not exist, so the export fails.
    EXPECT_FALSE(session->ExportPdf(At("missing/x.pdf"), {}, error));
    // Nothing else is left in the scratch folder: no temporary files from the failed exports and
    // no missing/ folder.
    EXPECT_EQ((std::vector<std::string>{"doc.ofd", "kept.pdf", "second.pdf"}), ofdTest::TreeOf(scratch.Path()));
}

TEST_F(ExportTest, DrawingOntoAnImageMatchesTheRender)
{
    const auto session = OpenFixture();
    ofdSession::RenderRequest request;
    request.zoom = 1.0f;
    const QImage rendered = session->Render(request).image;
    QImage drawn(rendered.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    // The target rectangle is A4 in points, 210 × 72 / 25.4 ≈ 595.3 wide, the size the zoom-1
    // render produces, so both images line up pixel for pixel; index 2 is past the last page and
    // is refused.
    EXPECT_TRUE(session->DrawPage(painter, 0, QRectF(QPointF(0, 0), QSizeF(210 * 72 / 25.4, 297 * 72 / 25.4))));
    EXPECT_FALSE(session->DrawPage(painter, 2, QRectF(0, 0, 100, 100)));
    painter.end();
    // A tenth of the PDF test's tolerance, since both images come from the same session.
    EXPECT_LT(DifferingShare(rendered, drawn), 0.001);
}

TEST_F(ExportTest, FindGoesRoundTheDocumentPageByPage)
{
    const auto session = OpenFixture();
    ofdSession::FindRequest request;
    request.query = "PAGE";
    // Starting at page 1, the search visits page 1 and then wraps round to page 0, as the
    // callback's record shows.
    request.firstPage = 1;
    std::vector<int> searched;
    const auto found = session->Find(request, [&](int page, const std::vector<ofdRender::TextMatch>&) { searched.push_back(page); });
    EXPECT_EQ((std::vector<int>{1, 0}), searched);
    // "PAGE" differs in case from "second page", so matching ignores case by default; page 0 holds
    // no "page", hence one match.
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(1, found[0].page);
    ASSERT_EQ(1u, found[0].boxes.size());
    // The boundary starts at 10, and "page" comes after 第二页 and "second", so its box starts right
    // of 10.
    EXPECT_GT(found[0].boxes[0].left(), 10);

    request.query = "invisible";
    request.firstPage = 0;
    EXPECT_EQ(1u, session->Find(request).size()) << "text that is not drawn is found as well";

    std::atomic<bool> stop{true};
    request.cancel = &stop;
    bool cancelled = false;
    // With the cancel flag set before the call, the result is empty and the out-parameter reports
    // the cancellation.
    EXPECT_TRUE(session->Find(request, {}, &cancelled).empty());
    EXPECT_TRUE(cancelled);
}

}  // namespace

// A text-lookup table of an exported PDF names the ideograph a radical shares its glyph with,
// where that fits in the four digits in place; other entries and the length stay as they were.
TEST(PdfExportTest, RadicalsInTextLookupTablesBecomeIdeographs)
{
    // Three entries: a one-code array holding 2E81, one holding 2E87, and a range mapping to 2E81
    // without brackets; only the first is rewritten.
    QByteArray pdf = "beginbfrange\n<0001> <0001> [<2E81>]\n<0002> <0002> [<2E87>]\n<0003> <0004> <2E81>\nendbfrange";
    const int size = pdf.size();
    ofdRender::PdfExport::MapRadicalsToIdeographs(pdf);
    // A PDF's cross-reference table records byte offsets of the objects that follow; replacing
    // four hex digits with four keeps those offsets valid.
    EXPECT_EQ(size, pdf.size());
    EXPECT_EQ("beginbfrange\n<0001> <0001> [<5382>]\n<0002> <0002> [<2E87>]\n<0003> <0004> <2E81>\nendbfrange",
              pdf.toStdString());
}
