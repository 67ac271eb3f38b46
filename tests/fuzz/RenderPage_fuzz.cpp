// Opens the input as a document and draws its first page at a small zoom.
#include "OFDRender.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <QGuiApplication>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text needs a GUI application. It is never destroyed: it must outlive every
    // cache the drawing code keeps until the process ends.
    static int argc = 1;
    static char name[] = "fuzz_render_page";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ofdZlib::TempFolder work("fuzz-render-");
    const std::string archive = work.Path() + "/input.ofd";
    if (!ofdTest::WriteText(archive, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    ofdRender::OFDRender render;
    render.SetTempFloder(work.Path());
    if (render.OpenFile(archive) != 0)
        return 0;
    render.SetZoomLevel(0.2f);
    if (render.GetPageCount() > 0)
        render.RenderPage(0);
    render.CloseFile();
    return 0;
}
