// Writes an OFD document of large pictures for the PDF export memory benchmark: every page
// holds one picture of noise of its own (which no compression shrinks), so the exported PDF
// is about as large as the pictures.
// Usage: make-large-document OUT.ofd [PAGES] [SIDE_PIXELS]

#include "PackageBuilder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <iostream>
#include <random>
#include <string>

namespace {

constexpr int kJpegQuality = 94;

std::string NoisePicture(int side, unsigned seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < side; ++y) {
        // Fills the picture row by row through each scan line; Format_RGB32 keeps one 32-bit QRgb
        // per pixel, so line[x] is pixel x, whose top byte is set to 0xff and low 24 bits are
        // random. The same seed gives the same picture, and main passes the page index, so every
        // page gets a picture of its own.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | (random() & 0xffffffu);
    }
    // The JPEG is encoded into memory through a QBuffer over a QByteArray, not a file, and
    // returned as a std::string for PackageBuilder::Add.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    writer.write(image);
    return bytes.toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: make-large-document OUT.ofd [PAGES] [SIDE_PIXELS]\n";
        return 2;
    }
    // Without arguments, 40 pages of 2000 × 2000 pixels; std::stoi throws on text that is not a
    // number, which ends the program.
    const int pages = argc > 2 ? std::stoi(argv[2]) : 40;
    const int side = argc > 3 ? std::stoi(argv[3]) : 2000;
    // The leading space lets the attribute follow the element name directly, as in "<ofd:Res" +
    // ns.
    const std::string ns = R"( xmlns:ofd="http://www.ofdspec.org/2016")";
    ofdTest::PackageBuilder package;
    std::string media;
    for (int i = 0; i < pages; ++i) {
        // Resource IDs start at 1000, so page 0 uses 1000 and page 7 uses 1007. Each page's
        // ImageObject names its own ID, and that MultiMedia entry names page<i>.jpg, found under
        // Doc_0/Res through the BaseLoc of DocumentRes.xml.
        const std::string id = std::to_string(1000 + i);
        media += "<ofd:MultiMedia ID=\"" + id + "\" Type=\"Image\" Format=\"JPEG\"><ofd:MediaFile>page" + std::to_string(i)
               + ".jpg</ofd:MediaFile></ofd:MultiMedia>";
        package.Add("Doc_0/Res/page" + std::to_string(i) + ".jpg", NoisePicture(side, static_cast<unsigned>(i)));
        package.Add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                    ofdTest::PageContentXml("<ofd:ImageObject ID=\"5\" ResourceID=\"" + id
                                            + "\" Boundary=\"10 10 190 190\" CTM=\"190 0 0 190 0 0\"/>"));
    }
    package.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(pages, "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>"))
        .Add("Doc_0/DocumentRes.xml", "<ofd:Res" + ns + " BaseLoc=\"Res\"><ofd:MultiMedias>" + media
                                          + "</ofd:MultiMedias></ofd:Res>");
    // A failed write exits with 1, a usage error with 2.
    if (!package.WriteZip(argv[1])) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
