// Writes the bundled sample document: two A4 pages of Chinese and Latin text, drawn
// paths, a picture, a template page shared by both pages and an outline.
// Usage: make-welcome OUTPUT.ofd

#include "PackageBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using ofdTest::PackageBuilder;

// Formats a number for the XML without trailing zeros by trimming std::to_string's six decimals:
// 4.5 gives "4.500000", then "4.5"; 9 gives "9.000000", then "9.", then "9".
std::string Num(double v)
{
    std::string text = std::to_string(v);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// The text split into runs of Chinese and of Latin characters.
std::vector<std::pair<bool, std::string>> Runs(const std::string& utf8)
{
    // Each run is flagged wide when its bytes are non-ASCII, so any non-ASCII character lands in a
    // wide run, not only Chinese. For example, "欢迎使用 SolvaneOFD" yields a wide run "欢迎使用" followed
    // by a narrow run " SolvaneOFD".
    std::vector<std::pair<bool, std::string>> runs;
    for (size_t i = 0; i < utf8.size();) {
        const bool wide = static_cast<unsigned char>(utf8[i]) >= 0x80;
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Takes the byte length of one UTF-8 character from its lead byte, so a multi-byte
        // character is never split across two runs.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (runs.empty() || runs.back().first != wide)
            runs.emplace_back(wide, "");
        runs.back().second += utf8.substr(i, length);
        i += length;
    }
    return runs;
}

// One line of text: Chinese characters advance by the full size, written with DeltaX;
// Latin runs take their font's own advances (about 0.6 of the size, used to place the
// next run).
std::string Text(int id, double x, double y, double size, const std::string& text, int font,
                 const std::string& color = "0 0 0")
{
    std::string codes;
    double pen = 0;
    for (const auto& [wide, run] : Runs(text)) {
        size_t count = 0;
        // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx).
        for (unsigned char c : run)
            count += (c & 0xC0) != 0x80;
        std::string deltas;
        // A wide run of n characters gets n-1 DeltaX gaps, each of the full size. For "欢迎" at size
        // 9, that is a single "9".
        for (size_t i = 1; wide && i < count; ++i)
            deltas += (deltas.empty() ? "" : " ") + Num(size);
        // Y equals the size, which puts each baseline one font size below the top of the boundary.
        // X is the pen offset from earlier runs.
        codes += "<ofd:TextCode X=\"" + Num(pen) + "\" Y=\"" + Num(size) + "\""
               + (deltas.empty() ? "" : " DeltaX=\"" + deltas + "\"") + ">" + run + "</ofd:TextCode>";
        // At size 4.5, the 44-character Latin pangram advances the pen by 44 × 4.5 × 0.62 =
        // 122.76. The boundary width is then 122.76 + 4.5.
        pen += static_cast<double>(count) * size * (wide ? 1.0 : 0.62);
    }
    return "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + Num(x) + " " + Num(y) + " "
         + Num(pen + size) + " " + Num(size * 1.5) + "\" Font=\"" + std::to_string(font) + "\" Size=\"" + Num(size)
         + "\"><ofd:FillColor Value=\"" + color + "\"/>" + codes + "</ofd:TextObject>";
}

// An empty stroke or fill colour switches that operation off and omits its colour element. The
// boundary is passed as a ready "x y w h" string.
std::string Path(int id, const std::string& boundary, const std::string& data, const std::string& stroke,
                 const std::string& fill, double lineWidth)
{
    return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + boundary + "\" LineWidth=\""
         + Num(lineWidth) + "\" Stroke=\"" + (stroke.empty() ? "false" : "true") + "\" Fill=\""
         + (fill.empty() ? "false" : "true") + "\">"
         + (fill.empty() ? "" : "<ofd:FillColor Value=\"" + fill + "\"/>")
         + (stroke.empty() ? "" : "<ofd:StrokeColor Value=\"" + stroke + "\"/>")
         + "<ofd:AbbreviatedData>" + data + "</ofd:AbbreviatedData></ofd:PathObject>";
}

std::string Image(int id, double x, double y, double w, double h, int resource)
{
    // The CTM scales the image's unit square to w by h inside the boundary.
    return "<ofd:ImageObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + Num(x) + " " + Num(y) + " " + Num(w)
         + " " + Num(h) + "\" CTM=\"" + Num(w) + " 0 0 " + Num(h) + " 0 0\" ResourceID=\""
         + std::to_string(resource) + "\"/>";
}

std::string LogoPng()
{
    // Draws a 256-pixel round badge with a ten-point star on a transparent background and returns
    // the PNG bytes. The returned string keeps any zero bytes because QByteArray carries its size.
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(128, 128, 120);
    gradient.setColorAt(0, QColor(255, 236, 200));
    gradient.setColorAt(1, QColor(214, 64, 48));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(160, 20, 20), 10));
    painter.drawEllipse(QPointF(128, 128), 118, 118);
    // The ten points alternate between the star's outer tips and its inner corners.
    const QPointF star[] = {{128, 48}, {147, 106}, {208, 106}, {159, 142}, {177, 200},
                            {128, 165}, {79, 200}, {97, 142}, {48, 106}, {109, 106}};
    painter.setBrush(QColor(160, 20, 20));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(star, 10);
    // Ends painting before the image is saved, so no QPainter stays active on it during encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// These IDs must stay equal to the literal IDs written in PublicRes, DocumentRes and the
// TemplatePage entry in main. Page object IDs 19–44 are chosen so they do not collide with them.
constexpr int kSongTi = 3;
constexpr int kLatin = 4;
constexpr int kLogo = 5;
constexpr int kTemplate = 6;

std::string PublicRes()
{
    // BaseLoc="Res" is why main stores the logo under Doc_0/Res.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\"><ofd:Fonts>"
           "<ofd:Font ID=\"3\" FontName=\"宋体\" FamilyName=\"宋体\"/>"
           "<ofd:Font ID=\"4\" FontName=\"Times New Roman\" FamilyName=\"Times New Roman\"/>"
           "</ofd:Fonts></ofd:Res>";
}

std::string DocumentRes()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\"><ofd:MultiMedias>"
           "<ofd:MultiMedia ID=\"5\" Type=\"Image\" Format=\"PNG\"><ofd:MediaFile>logo.png</ofd:MediaFile>"
           "</ofd:MultiMedia></ofd:MultiMedias></ofd:Res>";
}

std::string TemplateContent()
{
    // Header and footer rules with their captions, drawn once and shown on both pages through the
    // template reference. Each rule's path sits 0.5 down inside a boundary that is 1 unit high.
    const std::string objects =
        Path(20, "15 20 180 1", "M 0 0.5 L 180 0.5", "0 80 160", "", 0.6)
        + Text(21, 15, 12, 4, "SolvaneOFD 印章阅读器", kSongTi, "0 80 160")
        + Path(22, "15 280 180 1", "M 0 0.5 L 180 0.5", "0 80 160", "", 0.3)
        + Text(23, 15, 282, 3, "Welcome sample / 示例文档", kLatin, "90 90 90");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content><ofd:Layer ID=\"19\">"
           + objects + "</ofd:Layer></ofd:Content></ofd:Page>";
}

std::string PageContent(int layerId, const std::string& objects)
{
    // Every page refers to the same template ID. layerId must differ from every object ID on the
    // page.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Template TemplateID=\""
           + std::to_string(kTemplate) + "\"/>"
           "<ofd:Content><ofd:Layer ID=\"" + std::to_string(layerId) + "\">" + objects
           + "</ofd:Layer></ofd:Content></ofd:Page>";
}

std::string FirstPage()
{
    return PageContent(30,
        Text(31, 25, 35, 9, "欢迎使用 SolvaneOFD", kSongTi)
        + Text(32, 25, 55, 4.5, "这是一份示例文档，用来检查阅读器的显示效果。", kSongTi)
        + Text(33, 25, 63, 4.5, "The quick brown fox jumps over the lazy dog.", kLatin)
        + Path(34, "25 80 160 50", "M 0 0 L 160 0 L 160 50 L 0 50 C", "0 80 160", "232 241 252", 0.5)
        + Text(35, 32, 88, 5, "电子印章 · 验证 · 盖章", kSongTi, "0 80 160")
        + Image(36, 135, 85, 40, 40, kLogo)
        + Path(37, "25 145 160 60",
               "M 0 60 L 20 35 L 40 45 L 60 15 L 80 30 L 100 5 L 120 25 L 140 10 L 160 20",
               "214 64 48", "", 0.8));
}

std::string SecondPage()
{
    return PageContent(40,
        Text(41, 25, 35, 7, "第二页：目录与跳转", kSongTi)
        + Text(42, 25, 52, 4.5, "左侧目录中的条目可以跳转到各页。", kSongTi)
        + Text(43, 25, 60, 4.5, "Outline entries jump to pages 1 and 2.", kLatin)
        + Path(44, "60 90 90 90",
               "M 45 0 B 69.85 0 90 20.15 90 45 B 90 69.85 69.85 90 45 90 B 20.15 90 0 69.85 0 45 "
               "B 0 20.15 20.15 0 45 0 C", "214 64 48", "", 1.5));
}

std::string Outlines()
{
    // Each entry jumps to the top-left corner of its page on click.
    const auto item = [](const char* title, int pageId) {
        return std::string("<ofd:OutlineElem Title=\"") + title + "\"><ofd:Actions><ofd:Action Event=\"CLICK\">"
             "<ofd:Goto><ofd:Dest Type=\"XYZ\" PageID=\"" + std::to_string(pageId)
             + "\" Left=\"0\" Top=\"0\"/></ofd:Goto></ofd:Action></ofd:Actions></ofd:OutlineElem>";
    };
    // Page IDs 1 and 2 must match the page IDs that Document.xml assigns to the two pages.
    return "<ofd:Outlines>" + item("第一页 欢迎", 1) + item("第二页 目录与跳转", 2) + "</ofd:Outlines>";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-welcome OUTPUT.ofd\n";
        // Exit status 64 follows the sysexits usage-error convention.
        return 64;
    }
    // The resource and template locations are relative to Doc_0. The template BaseLoc must name
    // the same path that is added to the package below.
    const std::string commonData =
        std::string("<ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>")
        + "<ofd:TemplatePage ID=\"" + std::to_string(kTemplate) + "\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
    PackageBuilder package;
    package.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(2, commonData, Outlines()))
        .Add("Doc_0/PublicRes.xml", PublicRes())
        .Add("Doc_0/DocumentRes.xml", DocumentRes())
        .Add("Doc_0/Res/logo.png", LogoPng())
        .Add("Doc_0/Tpls/Tpl_0/Content.xml", TemplateContent())
        .Add("Doc_0/Pages/Page_0/Content.xml", FirstPage())
        .Add("Doc_0/Pages/Page_1/Content.xml", SecondPage());
    // If WriteZip fails, it reports the failure only through its boolean result.
    if (!package.WriteZip(argv[1])) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
