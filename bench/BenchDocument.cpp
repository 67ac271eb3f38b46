/*
 * Builds the benchmark document. Every page gets the same content string: 200 text objects, 50
 * one-line paths and two images. Both images use the PNG resource with ID 5 that `DocumentRes.xml`
 * declares. The document is written extracted into `folder`. `Package` zips it into
 * `packageFolder` on first use. `RunBenchmarksWithGui` and `PeakMegabytes` are the harness
 * helpers.
 */
#include "BenchDocument.h"

#include "PackageBuilder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "zlibHelper.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

std::string PageObjects()
{
    std::string objects;
    // Text object IDs run from 10 to 209, and each line's y offset equals its index.
    for (int i = 0; i < 200; ++i) {
        objects += "<ofd:TextObject ID=\"" + std::to_string(i + 10) + "\" Boundary=\"20 " + std::to_string(i) +
                   " 170 6\" Font=\"3\" Size=\"4.2\"><ofd:FillColor Value=\"0 0 0\"/><ofd:TextCode X=\"0\" Y=\"4\" "
                   "DeltaX=\"g 9 4.2\">合同条款第" + std::to_string(i) + "条内容</ofd:TextCode></ofd:TextObject>";
    }
    // Path IDs 300 to 349 are placed 5 mm apart, from y 0 to 245.
    for (int i = 0; i < 50; ++i) {
        objects += "<ofd:PathObject ID=\"" + std::to_string(i + 300) + "\" Boundary=\"10 " + std::to_string(i * 5) +
                   " 190 1\" LineWidth=\"0.3\"><ofd:StrokeColor Value=\"0 0 0\"/>"
                   "<ofd:AbbreviatedData>M 0 0.5 L 190 0.5</ofd:AbbreviatedData></ofd:PathObject>";
    }
    for (int i = 0; i < 2; ++i) {
        // Image IDs are 400 and 401, at x 20 and 110. `ResourceID="5"` refers to the MultiMedia
        // with ID 5 in `DocumentRes.xml`.
        objects += "<ofd:ImageObject ID=\"" + std::to_string(i + 400) + "\" Boundary=\"" + std::to_string(20 + i * 90) +
                   " 200 60 45\" CTM=\"60 0 0 45 0 0\" ResourceID=\"5\"/>";
    }
    return objects;
}

std::string PhotoPng()
{
    QImage photo(800, 600, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 800, 600);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(photo.rect(), gradient);
    // The painter must end before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

BenchDocument::BenchDocument(int pages)
{
    const std::string commonData = "<ofd:TemplatePage ID=\"2\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
    ofdTest::PackageBuilder package;
    package.Add("OFD.xml", ofdTest::OfdXml())
        .Add("Doc_0/Document.xml", ofdTest::DocumentXml(pages, commonData))
        .Add("Doc_0/DocumentRes.xml",
             "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\"><ofd:MultiMedias><ofd:MultiMedia ID=\"5\" "
             "Type=\"Image\" Format=\"PNG\"><ofd:MediaFile>photo.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>")
        .Add("Doc_0/Res/photo.png", PhotoPng())
        .Add("Doc_0/Tpls/Tpl_0/Content.xml", ofdTest::PageContentXml(PageObjects().substr(0, 2000)));
    // The content is built once and shared by every page, named `Page_0` to `Page_{pages-1}`.
    const std::string page = ofdTest::PageContentXml(PageObjects(), 2);
    for (int i = 0; i < pages; ++i)
        package.Add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", page);
    package.WriteFolder(folder.Path());
}

std::string BenchDocument::Package() const
{
    const std::string file = packageFolder.Path() + "/bench.ofd";
    struct stat st;
    // The zip is made only when the file is missing, so repeated calls reuse it. It lives in a
    // separate folder so that it is not zipped into itself.
    if (::stat(file.c_str(), &st) != 0)
        ofdZlib::zlibHelper::ZipCompress(folder.Path().c_str(), file.c_str());
    return file;
}

int RunBenchmarksWithGui(int argc, char** argv)
{
    // This must be set before `QGuiApplication` is constructed, because the platform plugin is
    // chosen when the application is created.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, `ru_maxrss` counts kilobytes, so dividing by 1024 gives megabytes.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
