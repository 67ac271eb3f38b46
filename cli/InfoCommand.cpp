#include "InfoCommand.h"

#include "DocumentReport.h"
#include "ExitCodes.h"
#include "JsonWriter.h"
#include "OFDReader.h"
#include "OpenedPackage.h"
#include "STBase.h"

#include <iostream>

namespace {

using ofdBase::STBase;

void PrintText(const std::string& file, const DocumentReport& report)
{
    std::cout << "文件：" << file << "\n页数：" << report.pageSizes.size() << "\n";
    for (size_t i = 0; i < report.pageSizes.size(); ++i) {
        std::cout << "  第" << i + 1 << "页：" << STBase::Fmt(report.pageSizes[i].first) << " × "
                  << STBase::Fmt(report.pageSizes[i].second) << " 毫米\n";
    }
    std::cout << "模板数：" << report.templates << "\n字体数：" << report.fonts.size() << "\n";
    for (const DocumentReport::FontEntry& font : report.fonts)
        std::cout << "  " << font.id << " " << font.family << (font.embedded ? "（内嵌）" : "（未内嵌）") << "\n";
    std::cout << "多媒体数：" << report.media << "\n目录条目数：" << report.outlineEntries
              << "\n丢弃的对象数：" << report.droppedObjects << "\n无法读取的页面数：" << report.pageErrors << "\n";
}

void PrintJson(const std::string& file, const DocumentReport& report)
{
    JsonWriter json;
    json.BeginObject().Field("file", file).Field("pages", static_cast<long long>(report.pageSizes.size()));
    json.BeginArray("pageSizes");
    for (const auto& [width, height] : report.pageSizes)
        json.Raw("[" + STBase::Fmt(width) + "," + STBase::Fmt(height) + "]");
    json.EndArray().Field("templates", static_cast<long long>(report.templates)).BeginArray("fonts");
    for (const DocumentReport::FontEntry& font : report.fonts)
        json.BeginObject().Field("id", font.id).Field("family", font.family).Field("embedded", font.embedded).EndObject();
    json.EndArray()
        .Field("media", static_cast<long long>(report.media))
        .Field("outline", static_cast<long long>(report.outlineEntries))
        .Field("dropped", static_cast<long long>(report.droppedObjects))
        .Field("pageErrors", static_cast<long long>(report.pageErrors))
        .EndObject();
    std::cout << json.Text() << "\n";
}

}  // namespace

int RunInfoCommand(const std::vector<std::string>& args)
{
    std::string file;
    bool asJson = false;
    for (const std::string& arg : args) {
        if (arg == "--json")
            asJson = true;
        else if (file.empty() && !arg.empty() && arg[0] != '-')
            file = arg;
        else
            return ExitUsage;
    }
    if (file.empty())
        return ExitUsage;

    const OpenedPackage package(file);
    if (!package.IsOpen()) {
        std::cerr << package.Error() << "\n";
        return ExitCannotOpen;
    }
    ofdBase::OFDReader reader(package.Root());
    reader.PraseOFD();
    const DocumentReport report = MakeDocumentReport(reader);
    if (asJson)
        PrintJson(file, report);
    else
        PrintText(file, report);
    return ExitOk;
}
