#include "RenderCommand.h"

#include "ExitCodes.h"
#include "OFDRender.h"
#include "OpenedPackage.h"
#include "PageList.h"
#include "STBase.h"

#include <QImage>

#include <iostream>
#include <optional>

namespace {

// The viewer renders at the user's ratio times this factor.
constexpr float kViewerZoomFactor = 1.34f;

struct RenderOptions {
    std::string file;
    std::string outDir;
    float ratio = 1.0f;
    std::string pages;
};

std::optional<RenderOptions> ParseOptions(const std::vector<std::string>& args)
{
    RenderOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "-o" && hasValue) {
            options.outDir = args[++i];
        } else if (arg == "--zoom" && hasValue) {
            try {
                options.ratio = static_cast<float>(ofdBase::STBase::ParseDouble(args[++i]));
            } catch (const std::exception&) {
                return std::nullopt;
            }
            if (!(options.ratio > 0.01f && options.ratio <= 16.0f))
                return std::nullopt;
        } else if (arg == "--pages" && hasValue) {
            options.pages = args[++i];
        } else if (options.file.empty() && !arg.empty() && arg[0] != '-') {
            options.file = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.file.empty() || options.outDir.empty())
        return std::nullopt;
    return options;
}

std::vector<int> AllPages(int count)
{
    std::vector<int> pages;
    for (int page = 1; page <= count; ++page)
        pages.push_back(page);
    return pages;
}

bool RenderOne(ofdRender::OFDRender& render, int page, const std::string& outDir)
{
    const QImage image = render.RenderPage(page - 1);
    const std::string path = outDir + "/page-" + std::to_string(page) + ".png";
    return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& args)
{
    const std::optional<RenderOptions> options = ParseOptions(args);
    if (!options)
        return ExitUsage;
    OpenedPackage package(options->file);
    if (!package.IsOpen()) {
        std::cerr << package.Error() << "\n";
        return ExitCannotOpen;
    }
    ofdRender::OFDRender render;
    render.SetTempFloder(package.WorkFolder());
    render.Open(package.TakeReader());
    std::vector<int> pages = AllPages(render.GetPageCount());
    if (!options->pages.empty()) {
        const auto chosen = ParsePageList(options->pages, render.GetPageCount());
        if (!chosen) {
            std::cerr << "页码范围无效：" << options->pages << "（共 " << render.GetPageCount() << " 页）\n";
            return ExitUsage;
        }
        pages = *chosen;
    }
    render.SetZoomLevel(options->ratio * kViewerZoomFactor);
    int failures = 0;
    for (int page : pages) {
        if (!RenderOne(render, page, options->outDir)) {
            std::cerr << "第 " << page << " 页渲染失败\n";
            ++failures;
        }
    }
    render.CloseFile();
    render.Dispose();
    return failures == 0 ? ExitOk : ExitFailure;
}
