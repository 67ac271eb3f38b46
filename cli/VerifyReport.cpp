/*
 * Turns a DocumentVerification into the verify command's output. VerifyText writes a readable
 * report in Chinese, VerifyJson one JSON object per file, and VerifyJsonError one object for a
 * file that could not be opened. Both JSON functions end with a newline, so several files give one
 * object per line. The text report shows only deciding checks that failed or could not be made,
 * plus a trust line for every signature. JSON gives the outcome and detail of every check.
 */
#include "VerifyReport.h"

#include "JsonWriter.h"

#include <sstream>

namespace {

using ofdBase::Check;
using ofdBase::CheckOutcome;

// Any outcome other than Passed or Failed is reported as cannot-be-confirmed, with its detail.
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

// Pages {1, 3} give "第 1、3 页", and an empty list says the signature is on no page.
std::string PagesText(const std::vector<int>& pages)
{
    if (pages.empty())
        return "不在页面上";
    std::string text = "第 ";
    for (size_t i = 0; i < pages.size(); ++i)
        text += (i ? "、" : "") + std::to_string(pages[i]);
    return text + " 页";
}

// The layout is shown when present, else the type, and an empty signer is printed as unknown.
void PrintSignature(const ofdSession::SignatureReport& l, std::ostream& out)
{
    const ofdBase::VerifyResult& r = l.result;
    out << "签章 " << l.index << "：" << ofdBase::StatusText(r.status) << "，"
        << (r.layout.empty() ? r.type : r.layout) << "，签名者 " << (l.signer.empty() ? "（未知）" : l.signer) << "，时间 "
        << l.time << "，摘要算法 " << l.digest << "，签名算法 " << l.method << "，" << PagesText(l.pages) << "\n";
    if (!r.reason.empty())
        out << "  原因：" << r.reason << "\n";
    // Trust is skipped in the loop so it is always printed last on its own line, whatever its
    // outcome. Checks that passed print nothing.
    for (const Check check : ofdBase::kDecidingChecks) {
        const ofdBase::CheckResult& result = r.Get(check);
        if (check == Check::Trust)
            continue;
        if (result.outcome == CheckOutcome::Failed)
            out << "  未通过 " << ofdBase::CheckTitle(check) << "：" << result.detail << "\n";
        else if (result.outcome == CheckOutcome::NotMade)
            out << "  无法检查 " << ofdBase::CheckTitle(check) << "：" << result.detail << "\n";
    }
    out << "  " << ofdBase::CheckTitle(Check::Trust) << "：" << TrustLine(r.Get(Check::Trust)) << "\n";
}

// true, false or null, as the check came out.
std::string Outcome(const ofdBase::CheckResult& result)
{
    // Every outcome other than Passed or Failed, such as NotMade, maps to null.
    switch (result.outcome) {
    case CheckOutcome::Passed:
        return "true";
    case CheckOutcome::Failed:
        return "false";
    default:
        return "null";
    }
}

// Pages {1, 3} give "[1,3]", and an empty list gives "[]".
std::string PagesJson(const std::vector<int>& pages)
{
    std::string text = "[";
    for (size_t i = 0; i < pages.size(); ++i)
        text += (i ? "," : "") + std::to_string(pages[i]);
    return text + "]";
}

// Outcomes and details go into two separate writers that are inserted raw, so each check name keys
// both objects. kAllChecks covers every check, Trust included, unlike the text report.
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
    // Both page and pages are written, taken from the report's page and pages fields.
    json.BeginObject()
        .Field("index", static_cast<long long>(l.index))
        .Field("valid", r.valid)
        .Field("layout", r.layout)
        .Field("signer", l.signer)
        .Field("time", l.time)
        .Field("digest", l.digest)
        .Field("method", l.method)
        .Field("page", static_cast<long long>(l.page))
        .RawField("pages", PagesJson(l.pages))
        .Field("scheme", r.scheme)
        .Field("type", r.type)
        .Field("status", std::string(ofdBase::StatusName(r.status)))
        .RawField("checks", checks.Text())
        .Field("reason", r.reason)
        .RawField("details", details.Text())
        .RawField("signingTime", JsonWriter::UtcTime(r.signingTime))
        .BeginArray("additions");
    // additions and uncovered are plain arrays of file names from the result.
    for (const std::string& file : r.additions)
        json.StringItem(file);
    json.EndArray().BeginArray("uncovered");
    for (const std::string& file : r.uncovered)
        json.StringItem(file);
    json.EndArray().EndObject();
}

const char* KindName(ofdSession::DocumentFinding::Kind kind)
{
    using Kind = ofdSession::DocumentFinding::Kind;
    switch (kind) {
    case Kind::NoSignatures:
        return "noSignatures";
    case Kind::ListUnreadable:
        return "listUnreadable";
    case Kind::UnlistedSignature:
        return "unlistedSignature";
    case Kind::UnlistedStamp:
        return "unlistedStamp";
    case Kind::DuplicateEntry:
        return "duplicateEntry";
    }
    // Reached only for a value outside the listed kinds, which then gets an empty kind string.
    return "";
}

}  // namespace

// named adds a heading with the file name, so several files in one output can be told apart.
std::string VerifyText(const std::string& file, const ofdSession::DocumentVerification& verification, bool named)
{
    std::ostringstream out;
    if (named)
        out << "文件：" << file << "\n";
    for (const ofdSession::SignatureReport& report : verification.signatures)
        PrintSignature(report, out);
    for (const ofdSession::DocumentFinding& finding : verification.findings)
        out << finding.text << "\n";
    return out.str();
}

std::string VerifyJson(const std::string& file, const ofdSession::DocumentVerification& verification)
{
    JsonWriter json;
    json.BeginObject().Field("file", file).BeginArray("signatures");
    for (const ofdSession::SignatureReport& report : verification.signatures)
        AddSignature(json, report);
    json.EndArray().BeginArray("findings");
    for (const ofdSession::DocumentFinding& finding : verification.findings) {
        json.BeginObject()
            .Field("kind", std::string(KindName(finding.kind)))
            .Field("text", finding.text)
            .Field("file", finding.file)
            .EndObject();
    }
    json.EndArray().EndObject();
    return json.Text() + "\n";
}

// Gives an unopened file a line of its own in the one-object-per-line output, carrying the open
// error's text.
std::string VerifyJsonError(const std::string& file, const std::string& error)
{
    JsonWriter json;
    json.BeginObject().Field("file", file).Field("error", error).EndObject();
    return json.Text() + "\n";
}
