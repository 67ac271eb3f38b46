/*
 * Runs `key info`: it parses the options, loads the key library through StampWorkflow, asks it to
 * describe the key, then prints the devices, signing certificate, seals and PIN tries as text or
 * JSON. A library that does not load, or a key that cannot be read, gives ExitFailure before
 * anything is printed. A locked key is printed first and then gives ExitFailure; everything else
 * gives ExitOk.
 */
#include "KeyCommand.h"

#include "CertificateText.h"
#include "ExitCodes.h"
#include "JsonWriter.h"
#include "SealReport.h"
#include "StampWorkflow.h"
#include "TransformEntityMgr.h"

#include <cstdio>
#include <iostream>
#include <optional>

namespace {

struct KeyOptions {
    bool json = false;
    std::string library;
};

// args[0] must be "info". --key-library needs a non-empty value, and any other argument rejects
// the whole list.
std::optional<KeyOptions> ParseOptions(const std::vector<std::string>& args)
{
    if (args.empty() || args[0] != "info")
        return std::nullopt;
    KeyOptions o;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json")
            o.json = true;
        else if (args[i] == "--key-library" && i + 1 < args.size() && !args[i + 1].empty())
            o.library = args[++i];
        else
            return std::nullopt;
    }
    return o;
}

// Seals that ReadSealBytes cannot read are left out, so the seal numbers in the text output count
// only readable seals.
std::vector<SealReport> SealReports(const ofdSign::KeyDescription& key)
{
    std::vector<SealReport> reports;
    for (const ofdSign::KeyBytes& seal : key.seals) {
        if (std::optional<SealReport> report = ReadSealBytes(seal))
            reports.push_back(std::move(*report));
    }
    return reports;
}

// An empty or unparsable certificate gives nothing, which is printed as "无" or null.
std::optional<ofdAlg::Certificate> CertificateOf(const ofdSign::KeyBytes& der)
{
    ofdAlg::Certificate certificate;
    if (der.empty() || !ofdAlg::TransformEntityMgr().transformCertDataWithBin(certificate, std::string(der.begin(), der.end())))
        return std::nullopt;
    return certificate;
}

std::string Hex(unsigned int code)
{
    char text[16];
    // For example, 255 becomes "0xFF".
    std::snprintf(text, sizeof text, "0x%X", code);
    return text;
}

// Why the key cannot be described; empty when it can (also when it is locked).
std::string Problem(const ofdSign::KeyDescription& key)
{
    // Locked and NoCertificate keys are still described. The lock is reported only after printing.
    switch (key.failure) {
    case ofdSign::KeyFailure::None:
    case ofdSign::KeyFailure::Locked:
    case ofdSign::KeyFailure::NoCertificate:
        return "";
    case ofdSign::KeyFailure::KeyMissing:
        return "未找到UKey，请检查UKey是否插好";
    default:
        return "UKey无法读取（错误码 " + Hex(key.code) + "）";
    }
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : "、") + name;
    return text;
}

void PrintText(const ofdSession::StampWorkflow& workflow, const ofdSign::KeyDescription& key)
{
    std::cout << "UKey库：" << workflow.LibraryPath() << "（" << ofdSign::InterfaceName(workflow.LibraryInterface())
              << "）\n";
    for (const ofdSign::KeyDevice& device : key.devices) {
        std::cout << "设备：" << device.name << "\n";
        // The pairs refer to the device's strings, and empty fields are not printed.
        const std::pair<const char*, const std::string&> fields[] = {
            {"标签", device.label}, {"厂商", device.manufacturer}, {"序列号", device.serial}};
        for (const auto& [caption, value] : fields) {
            if (!value.empty())
                std::cout << "  " << caption << "：" << value << "\n";
        }
        std::cout << "  容器：" << Joined(device.containers) << "\n";
    }
    if (const auto c = CertificateOf(key.signingCertificate))
        std::cout << "签名证书：\n  主题：" << ofdAlg::SubjectText(*c) << "\n  颁发者：" << ofdAlg::IssuerText(*c)
                  << "\n  有效期：" << FormatCertificateTime(c->tbsCertificate.validity.notBefore) << " 至 "
                  << FormatCertificateTime(c->tbsCertificate.validity.notAfter) << "\n";
    else
        std::cout << "签名证书：无\n";
    const std::vector<SealReport> seals = SealReports(key);
    for (size_t i = 0; i < seals.size(); ++i)
        std::cout << "印章 " << i + 1 << "：" << seals[i].name << "（" << seals[i].layout << "）\n  有效期："
                  << FormatTime(seals[i].validStart) << " 至 " << FormatTime(seals[i].validEnd)
                  << "\n  尺寸：" << seals[i].width << " × " << seals[i].height << " 毫米\n";
    if (seals.empty())
        std::cout << "印章：无\n";
    // A negative triesLeft means the library did not report a count.
    std::cout << "PIN码剩余尝试次数："
              << (key.triesLeft >= 0 ? std::to_string(key.triesLeft) : std::string("未知（UKey库登录前不报告）"))
              << "\n";
}

void PrintJson(const ofdSession::StampWorkflow& workflow, const ofdSign::KeyDescription& key)
{
    JsonWriter json;
    json.BeginObject()
        .Field("library", workflow.LibraryPath())
        .Field("interface", std::string(ofdSign::InterfaceName(workflow.LibraryInterface())))
        .BeginArray("devices");
    for (const ofdSign::KeyDevice& device : key.devices) {
        json.BeginObject().Field("name", device.name).Field("label", device.label);
        json.Field("manufacturer", device.manufacturer).Field("serial", device.serial).BeginArray("containers");
        for (const std::string& name : device.containers)
            json.StringItem(name);
        json.EndArray().EndObject();
    }
    json.EndArray();
    if (const auto c = CertificateOf(key.signingCertificate)) {
        // The certificate is built in its own writer and inserted raw, so the field holds either
        // an object or the literal null.
        JsonWriter certificate;
        certificate.BeginObject().Field("subject", ofdAlg::SubjectText(*c)).Field("issuer", ofdAlg::IssuerText(*c));
        certificate.Field("notBefore", FormatCertificateTime(c->tbsCertificate.validity.notBefore));
        certificate.Field("notAfter", FormatCertificateTime(c->tbsCertificate.validity.notAfter)).EndObject();
        json.RawField("certificate", certificate.Text());
    } else {
        json.RawField("certificate", "null");
    }
    json.BeginArray("seals");
    for (const SealReport& seal : SealReports(key)) {
        json.BeginObject().Field("name", seal.name).Field("layout", seal.layout);
        json.Field("validStart", FormatTime(seal.validStart)).Field("validEnd", FormatTime(seal.validEnd));
        // The casts pick the integer Field overload.
        json.Field("width", static_cast<long long>(seal.width)).Field("height", static_cast<long long>(seal.height));
        json.EndObject();
    }
    json.EndArray();
    json.RawField("triesLeft", key.triesLeft >= 0 ? std::to_string(key.triesLeft) : "null");
    json.Field("locked", key.failure == ofdSign::KeyFailure::Locked).EndObject();
    std::cout << json.Text() << "\n";
}

}  // namespace

int RunKeyCommand(const std::vector<std::string>& args)
{
    const std::optional<KeyOptions> options = ParseOptions(args);
    if (!options)
        return ExitUsage;
    // options->library is empty when --key-library was not given.
    ofdSession::StampWorkflow workflow(ofdSign::KeyLibraryRequest{options->library, "", {}});
    if (!workflow.KeyLibraryLoaded()) {
        std::cerr << workflow.LibraryError() << "\n";
        return ExitFailure;
    }
    const ofdSign::KeyDescription key = workflow.Describe();
    const std::string problem = Problem(key);
    if (!problem.empty()) {
        std::cerr << problem << "（UKey库 " << workflow.LibraryPath() << "）\n";
        return ExitFailure;
    }
    // The key's details are printed even when it is locked, and the lock then sets the exit
    // status.
    options->json ? PrintJson(workflow, key) : PrintText(workflow, key);
    if (key.failure == ofdSign::KeyFailure::Locked) {
        std::cerr << "UKey已锁定：PIN码错误次数过多\n";
        return ExitFailure;
    }
    return ExitOk;
}
