#include "RenderCommand.h"

#include "AtomicFile.h"
#include "ExitCodes.h"
#include "FolderListing.h"
#include "ImageEncoding.h"
#include "OpenDocument.h"
#include "OrderedBatch.h"
#include "STBase.h"
#include "Units.h"
#include "zlibHelper.h"

#include <QImage>

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>

namespace {

struct RenderOptions {
    std::string file;
    std::string outDir;
    std::optional<float> ratio;
    std::optional<int> dpi;
    std::string pages;
    std::string format = "png";
};

constexpr float kMinRatio = 0.01f;
constexpr float kMaxRatio = 16.0f;
constexpr int kMinDpi = 10;
constexpr int kMaxDpi = 2400;
constexpr int kJpegQuality = 92;

// Pixels per millimetre = zoom × 72 / 25.4, so N dots per inch are a zoom of N / 72.
float Zoom(const RenderOptions& options)
{
    if (options.dpi)
        return static_cast<float>(*options.dpi / 72.0);
    return options.ratio.value_or(1.0f) * ofdBase::kViewerZoomFactor;
}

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
        } else if (arg == "--dpi" && hasValue) {
            int dpi = 0;
            try {
                dpi = ofdBase::STBase::ParseInt(args[++i]);
            } catch (const std::exception&) {
            }
            if (dpi < kMinDpi || dpi > kMaxDpi) {
                std::cerr << "--dpi 的值无效：" << args[i] << "（应为 10 到 2400 的整数）\n";
                explained = true;
                return std::nullopt;
            }
            options.dpi = dpi;
        } else if (arg == "--format" && hasValue) {
            options.format = args[++i];
            if (options.format != "png" && options.format != "jpg") {
                std::cerr << "--format 的值无效：" << options.format << "（应为 png 或 jpg）\n";
                explained = true;
                return std::nullopt;
            }
        } else if (arg == "--pages" && hasValue) {
            options.pages = args[++i];
        } else if (options.file.empty() && !arg.empty() && arg[0] != '-') {
            options.file = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.ratio && options.dpi) {
        std::cerr << "--zoom 与 --dpi 只能给出一个\n";
        explained = true;
        return std::nullopt;
    }
    if (options.file.empty() || options.outDir.empty())
        return std::nullopt;
    return options;
}

// The page as a PNG or JPEG file, written atomically; false with a reason when it cannot be.
bool RenderOne(const ofdSession::DocumentSession& session, int page, const RenderOptions& options, std::string& error)
{
    ofdSession::RenderRequest request;
    request.pageIndex = page - 1;
    request.zoom = Zoom(options);
    const ofdSession::RenderResult rendered = session.Render(request);
    if (rendered.image.isNull()) {
        error = rendered.error;
        return false;
    }
    const QByteArray encoded = options.format == "jpg" ? ofdRender::EncodeJpeg(rendered.image, kJpegQuality)
                                                       : ofdRender::EncodePng(rendered.image);
    if (encoded.isEmpty()) {
        error = "无法编码图片";
        return false;
    }
    const std::string path = options.outDir + "/page-" + std::to_string(page) + "." + options.format;
    std::string reason;
    // A page can be drawn again: its file is not forced to disk, which would make the
    // render wait on the disk for every page.
    if (ofdPublic::AtomicFile::Write(path, encoded.toStdString(), &reason, ofdPublic::AtomicFile::kDefaultMode,
                                     ofdPublic::AtomicFile::Durability::Unsynced))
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
    const ChosenPages chosen = OpenDocumentPages(options->file, options->pages);
    if (!chosen.session)
        return chosen.failure;
    const auto& session = chosen.session;
    const std::vector<int>& pages = chosen.pages;
    ofdZlib::zlibHelper::CreateFolderPath(options->outDir);
    if (!ofdZlib::FolderExists(options->outDir)) {
        std::cerr << "无法创建输出目录：" << options->outDir << "\n";
        return ExitFailure;
    }
    // Each worker renders a page and then encodes and writes it. The session draws one page
    // at a time, so while one worker's page is drawn the others encode theirs: every core is
    // busy, and no more pages than workers are held at once. No more workers than pages.
    const unsigned workers = static_cast<unsigned>(
        std::min<size_t>(std::max(2u, std::thread::hardware_concurrency()), std::max<size_t>(1, pages.size())));
    size_t next = 0;
    int failures = 0;
    RunInOrder(
        workers,
        [&](std::string& item) {
            if (next == pages.size())
                return false;
            item = std::to_string(pages[next++]);
            return true;
        },
        [&](const std::string& item) {
            ItemOutcome outcome;
            std::string error;
            if (!RenderOne(*session, std::stoi(item), *options, error)) {
                outcome.err = "第 " + item + " 页渲染失败：" + error + "\n";
                outcome.status = 1;
            }
            return outcome;
        },
        [&](const ItemOutcome& outcome) {
            std::cerr << outcome.err;
            failures += outcome.status;
        });
    return failures == 0 ? ExitOk : ExitFailure;
}
