#include "InfoCommand.h"

#include "ExitCodes.h"
#include "JsonWriter.h"
#include "OpenedPackage.h"
#include "PackageSummary.h"

#include <iostream>

namespace {

std::string JoinNames(const std::vector<std::string>& names)
{
    if (names.empty())
        return "（无）";
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

void PrintText(const std::string& file, const std::vector<DocumentSummary>& documents)
{
    std::cout << "文件：" << file << "\n文档数：" << documents.size() << "\n";
    for (const DocumentSummary& doc : documents) {
        std::cout << "文档 " << doc.folder << "：" << doc.pages.size() << " 页，"
                  << doc.signatures.size() << " 个签章\n"
                  << "  页面：" << JoinNames(doc.pages) << "\n"
                  << "  签章：" << JoinNames(doc.signatures) << "\n";
    }
}

void AddList(JsonWriter& json, const std::string& key, const std::vector<std::string>& items)
{
    json.BeginArray(key);
    for (const std::string& item : items)
        json.StringItem(item);
    json.EndArray();
}

void PrintJson(const std::string& file, const std::vector<DocumentSummary>& documents)
{
    JsonWriter json;
    json.BeginObject().Field("file", file).BeginArray("documents");
    for (const DocumentSummary& doc : documents) {
        json.BeginObject().Field("folder", doc.folder);
        AddList(json, "pages", doc.pages);
        AddList(json, "signatures", doc.signatures);
        json.EndObject();
    }
    json.EndArray().EndObject();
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
    const std::vector<DocumentSummary> documents = SummarizePackage(package.Root());
    if (asJson)
        PrintJson(file, documents);
    else
        PrintText(file, documents);
    return ExitOk;
}
