#include "VerifyReport.h"

#include "JsonWriter.h"

#include <ctime>
#include <sstream>

namespace {

using ofdBase::Check;
using ofdBase::CheckOutcome;

std::string TrustLine(const ofdBase::CheckResult& trust)
{
    switch (trust.outcome) {
    case CheckOutcome::Passed:
        return "已信任";
    case CheckOutcome::Failed:
        return "不受信任：" + trust.detail;
    default:
        return "无法确认：" + trust.detail;
    }
}

void PrintSignature(const ofdSession::SignatureReport& l, std::ostream& out)
{
    const ofdBase::VerifyResult& r = l.result;
    out << "签章 " << l.index << "：" << ofdBase::StatusText(r.status) << "，"
        << (r.layout.empty() ? r.type : r.layout) << "，签名者 " << (l.signer.empty() ? "（未知）" : l.signer) << "，时间 "
        << l.time << "，摘要算法 " << l.digest << "，签名算法 " << l.method << "，"
        << (l.page > 0 ? "第 " + std::to_string(l.page) + " 页" : std::string("不在页面上")) << "\n";
    for (const Check check : ofdBase::kDecidingChecks) {
        const ofdBase::CheckResult& result = r.Get(check);
        if (result.outcome == CheckOutcome::Failed)
            out << "  未通过 " << ofdBase::CheckTitle(check) << "：" << result.detail << "\n";
        else if (result.outcome == CheckOutcome::NotMade)
            out << "  无法检查 " << ofdBase::CheckTitle(check) << "：" << result.detail << "\n";
    }
    out << "  " << ofdBase::CheckTitle(Check::Trust) << "：" << TrustLine(r.Get(Check::Trust)) << "\n";
    if (r.Get(Check::Coverage).outcome == CheckOutcome::Failed)
        out << "  注意：" << r.Get(Check::Coverage).detail << "\n";
}

// true, false or null, as the check came out.
std::string Outcome(const ofdBase::CheckResult& result)
{
    switch (result.outcome) {
    case CheckOutcome::Passed:
        return "true";
    case CheckOutcome::Failed:
        return "false";
    default:
        return "null";
    }
}

std::string Iso8601(long long seconds)
{
    if (seconds == 0)
        return "null";
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return JsonWriter::Quote(text);
}

void AddSignature(JsonWriter& json, const ofdSession::SignatureReport& l)
{
    const ofdBase::VerifyResult& r = l.result;
    JsonWriter checks;
    JsonWriter details;
    checks.BeginObject();
    details.BeginObject();
    for (const Check check : ofdBase::kAllChecks) {
        checks.RawField(ofdBase::CheckName(check), Outcome(r.Get(check)));
        details.Field(ofdBase::CheckName(check), r.Get(check).detail);
    }
    checks.EndObject();
    details.EndObject();
    json.BeginObject()
        .Field("index", static_cast<long long>(l.index))
        .Field("valid", r.valid)
        .Field("layout", r.layout)
        .Field("signer", l.signer)
        .Field("time", l.time)
        .Field("digest", l.digest)
        .Field("method", l.method)
        .Field("page", static_cast<long long>(l.page))
        .Field("scheme", r.scheme)
        .Field("type", r.type)
        .Field("status", std::string(ofdBase::StatusName(r.status)))
        .RawField("checks", checks.Text())
        .Field("reason", r.reason)
        .RawField("details", details.Text())
        .RawField("signingTime", Iso8601(r.signingTime))
        .BeginArray("additions");
    for (const std::string& file : r.additions)
        json.StringItem(file);
    json.EndArray().EndObject();
}

}  // namespace

std::string VerifyText(const std::string& file, const std::vector<ofdSession::SignatureReport>& reports, bool named)
{
    std::ostringstream out;
    if (named)
        out << "文件：" << file << "\n";
    if (reports.empty())
        out << "没有签章\n";
    for (const ofdSession::SignatureReport& report : reports)
        PrintSignature(report, out);
    return out.str();
}

std::string VerifyJson(const std::string& file, const std::vector<ofdSession::SignatureReport>& reports)
{
    JsonWriter json;
    json.BeginObject().Field("file", file).BeginArray("signatures");
    for (const ofdSession::SignatureReport& report : reports)
        AddSignature(json, report);
    json.EndArray().EndObject();
    return json.Text() + "\n";
}

std::string VerifyJsonError(const std::string& file, const std::string& error)
{
    JsonWriter json;
    json.BeginObject().Field("file", file).Field("error", error).EndObject();
    return json.Text() + "\n";
}
