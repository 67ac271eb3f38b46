#include "VerifyCommand.h"

#include "DocumentSession.h"
#include "ExitCodes.h"
#include "FileArguments.h"
#include "JsonWriter.h"

#include <iostream>

namespace {

void PrintText(const std::vector<ofdSession::SignatureReport>& lines)
{
    if (lines.empty())
        std::cout << "没有签章\n";
    for (const ofdSession::SignatureReport& l : lines) {
        std::cout << "签章 " << l.index << "：" << (l.result.valid ? "有效" : "无效") << "，" << l.result.layout
                  << "，签名者 " << l.signer << "，时间 " << l.time << "，摘要算法 " << l.digest << "，签名算法 "
                  << l.method << "，第 " << l.page << " 页\n";
    }
}

void PrintJson(const std::vector<ofdSession::SignatureReport>& lines)
{
    JsonWriter json;
    json.BeginObject().BeginArray("signatures");
    for (const ofdSession::SignatureReport& l : lines) {
        json.BeginObject()
            .Field("index", static_cast<long long>(l.index))
            .Field("valid", l.result.valid)
            .Field("layout", l.result.layout)
            .Field("signer", l.signer)
            .Field("time", l.time)
            .Field("digest", l.digest)
            .Field("method", l.method)
            .Field("page", static_cast<long long>(l.page))
            .Field("scheme", l.result.scheme)
            .EndObject();
    }
    json.EndArray().EndObject();
    std::cout << json.Text() << "\n";
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args)
{
    const std::optional<FileArguments> parsed = ParseFileArguments(args);
    if (!parsed)
        return ExitUsage;
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(parsed->file, error);
    if (!session) {
        std::cerr << error << "\n";
        return ExitCannotOpen;
    }
    const std::vector<ofdSession::SignatureReport> reports = session->VerifyAll();
    parsed->asJson ? PrintJson(reports) : PrintText(reports);
    for (const ofdSession::SignatureReport& report : reports) {
        if (!report.result.valid)
            return ExitFailure;
    }
    return ExitOk;
}
