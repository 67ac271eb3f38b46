#include "RenderCommand.h"

#include "AtomicFile.h"
#include "DocumentSession.h"
#include "ExitCodes.h"
#include "PageList.h"
#include "STBase.h"
#include "Units.h"
#include "FolderListing.h"
#include "zlibHelper.h"

#include <QBuffer>
#include <QImage>

#include <iostream>
#include <optional>

namespace {

struct RenderOptions {
    std::string file;
    std::string outDir;
    float ratio = 1.0f;
    std::string pages;
};

constexpr float kMinRatio = 0.01f;
constexpr float kMaxRatio = 16.0f;

// Nothing, with a message already given when the fault is a bad value, when the arguments
// do not make a render.
std::optional<RenderOptions> ParseOptions(const std::vector<std::string>& args, bool& explained)
{
    RenderOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "-o" && hasValue) {
            options.outDir = args[++i];
        } else if (arg == "--zoom" && hasValue) {
            double ratio = 0;
            try {
                ratio = ofdBase::STBase::ParseDouble(args[++i]);
            } catch (const std::exception&) {
            }
            if (!(ratio > kMinRatio && ratio <= kMaxRatio)) {
                std::cerr << "--zoom 的值无效：" << args[i] << "（应大于 0.01 且不超过 16）\n";
                explained = true;
                return std::nullopt;
            }
            options.ratio = static_cast<float>(ratio);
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

// The page as a PNG file, written atomically; false with a reason when it cannot be.
bool RenderOne(const ofdSession::DocumentSession& session, int page, float zoom, const std::string& outDir,
               std::string& error)
{
    ofdSession::RenderRequest request;
    request.pageIndex = page - 1;
    request.zoom = zoom;
    const ofdSession::RenderResult rendered = session.Render(request);
    if (rendered.image.isNull()) {
        error = rendered.error;
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!rendered.image.save(&buffer, "PNG")) {
        error = "无法编码图片";
        return false;
    }
    const std::string path = outDir + "/page-" + std::to_string(page) + ".png";
    std::string reason;
    if (ofdPublic::AtomicFile::Write(path, png.toStdString(), &reason))
        return true;
    error = "无法写入 " + path + "：" + reason;
    return false;
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& args)
{
    bool explained = false;
    const std::optional<RenderOptions> options = ParseOptions(args, explained);
    if (!options)
        return explained ? ExitUsageExplained : ExitUsage;
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(options->file, error);
    if (!session) {
        std::cerr << error << "\n";
        return ExitCannotOpen;
    }
    const int count = session->PageCount();
    std::vector<int> pages = AllPages(count);
    if (!options->pages.empty()) {
        const auto chosen = ParsePageList(options->pages, count);
        if (!chosen) {
            std::cerr << "页码范围无效：" << options->pages << "（共 " << count << " 页）\n";
            return ExitUsageExplained;
        }
        pages = *chosen;
    }
    ofdZlib::zlibHelper::CreateFolderPath(options->outDir);
    if (!ofdZlib::FolderExists(options->outDir)) {
        std::cerr << "无法创建输出目录：" << options->outDir << "\n";
        return ExitFailure;
    }
    int failures = 0;
    for (int page : pages) {
        if (!RenderOne(*session, page, options->ratio * ofdBase::kViewerZoomFactor, options->outDir, error)) {
            std::cerr << "第 " << page << " 页渲染失败：" << error << "\n";
            ++failures;
        }
    }
    return failures == 0 ? ExitOk : ExitFailure;
}
