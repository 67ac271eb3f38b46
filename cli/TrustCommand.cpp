/*
 * Implements trust add, list and remove. ParseArguments checks the action and how many operands it
 * takes, then RunTrustCommand dispatches to one handler. Every handler works on the default trust
 * folder unless --trust names another. add reads a PEM or DER file of at most 1 MiB and stores its
 * DER form, list prints the folder's certificates as text or JSON, and remove hands its operand
 * unchanged to RemoveTrusted. Errors the folder functions report go to standard error with
 * ExitFailure.
 */
#include "TrustCommand.h"

#include "CertificateDer.h"
#include "ExitCodes.h"
#include "JsonWriter.h"
#include "TimeText.h"
#include "TrustFolder.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

namespace {

// Nothing a user hands over as a certificate comes near this.
constexpr std::streamsize kLongestCertificateFile = 1024 * 1024;

// operand is the certificate file for add, the certificate or fingerprint for remove, and empty
// for list.
struct TrustArguments {
    std::string action;  // add, list or remove
    std::string operand;
    bool asJson = false;
    std::string folder;
};

// The action must be the first argument. --json is accepted only after list; elsewhere it falls
// through as an unknown option, so "trust add --json x" fails. For example, ["add", "ca.pem",
// "--trust", "dir"] gives action add, operand ca.pem and folder dir.
std::optional<TrustArguments> ParseArguments(const std::vector<std::string>& args)
{
    if (args.empty())
        return std::nullopt;
    TrustArguments parsed;
    parsed.action = args[0];
    // The default is set before the loop so that a later --trust overrides it.
    parsed.folder = ofdSession::DefaultTrustFolder();
    std::vector<std::string> operands;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json" && parsed.action == "list")
            parsed.asJson = true;
        else if (args[i] == "--trust" && i + 1 < args.size())
            parsed.folder = args[++i];
        else if (!args[i].empty() && args[i][0] != '-')
            operands.push_back(args[i]);
        else
            return std::nullopt;
    }
    const bool needsOperand = parsed.action == "add" || parsed.action == "remove";
    // list takes no operands, and add and remove take exactly one; any other action fails here.
    // ["list", "x"] fails, and so does ["add"].
    if ((!needsOperand && parsed.action != "list") || operands.size() != (needsOperand ? 1u : 0u))
        return std::nullopt;
    if (needsOperand)
        parsed.operand = operands.front();
    return parsed;
}

int Add(const TrustArguments& arguments)
{
    std::ifstream in(arguments.operand, std::ios::binary);
    std::string bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty, and one over the limit is never parsed. Both
    // end in the same not-a-certificate message as malformed content.
    const std::string der = bytes.size() <= static_cast<size_t>(kLongestCertificateFile) ? CertificateDer(bytes) : "";
    if (der.empty()) {
        std::cerr << arguments.operand << " 不是PEM或DER格式的证书\n";
        return ExitCannotOpen;
    }
    // AddTrusted and CertificateFingerprint take the bytes as unsigned char, so the DER string is
    // copied into that form.
    const std::vector<unsigned char> certificate(der.begin(), der.end());
    std::string error;
    if (!ofdSession::AddTrusted(arguments.folder, certificate, &error)) {
        std::cerr << error << "\n";
        return ExitFailure;
    }
    std::cout << "已信任证书 " << ofdSession::CertificateFingerprint(certificate) << "（" << arguments.folder << "）\n";
    return ExitOk;
}

int List(const TrustArguments& arguments)
{
    // In text mode an empty folder prints a note, while JSON gives an empty certificates array
    // instead.
    const std::vector<ofdSession::TrustedCertificate> trusted = ofdSession::ListTrusted(arguments.folder);
    if (arguments.asJson) {
        JsonWriter json;
        json.BeginObject().Field("folder", arguments.folder).BeginArray("certificates");
        for (const ofdSession::TrustedCertificate& c : trusted) {
            json.BeginObject()
                .Field("file", c.file)
                .Field("subject", c.subject)
                .Field("issuer", c.issuer)
                .Field("fingerprint", c.fingerprint)
                .RawField("notBefore", JsonWriter::UtcTime(c.notBefore))
                .RawField("notAfter", JsonWriter::UtcTime(c.notAfter))
                .EndObject();
        }
        json.EndArray().EndObject();
        std::cout << json.Text() << "\n";
        return ExitOk;
    }
    if (trusted.empty())
        std::cout << "信任证书文件夹中没有证书：" << arguments.folder << "\n";
    for (const ofdSession::TrustedCertificate& c : trusted) {
        std::cout << c.fingerprint << "  " << c.subject << "\n    签发者 " << c.issuer << "，有效期 "
                  << ofdAlg::TimeText(c.notBefore) << " 至 " << ofdAlg::TimeText(c.notAfter) << "\n";
    }
    return ExitOk;
}

int Remove(const TrustArguments& arguments)
{
    std::string error;
    if (!ofdSession::RemoveTrusted(arguments.folder, arguments.operand, &error)) {
        std::cerr << error << "\n";
        return ExitFailure;
    }
    std::cout << "已不再信任：" << arguments.operand << "\n";
    return ExitOk;
}

}  // namespace

int RunTrustCommand(const std::vector<std::string>& args)
{
    const std::optional<TrustArguments> parsed = ParseArguments(args);
    if (!parsed)
        return ExitUsage;
    if (parsed->action == "add")
        return Add(*parsed);
    // Anything other than add or list is remove, because ParseArguments lets only these three
    // actions through.
    return parsed->action == "list" ? List(*parsed) : Remove(*parsed);
}
