#include "VerifyCommand.h"

#include "CertificateDer.h"
#include "DocumentSession.h"
#include "ExitCodes.h"
#include "OfdFileWalker.h"
#include "OrderedBatch.h"
#include "TrustFolder.h"
#include "VerifyReport.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr long kMaxJobs = 256;
// Nothing a user hands over as a certificate comes near this.
constexpr std::streamsize kLongestCertificateFile = 1024 * 1024;

struct VerifyArguments {
    std::vector<std::string> inputs;
    bool asJson = false;
    bool allowUnsigned = false;  // a file without signatures counts as verified
    std::string certificateFile;
    std::optional<std::string> trustFolder;
    unsigned jobs = 0;  // 0: one per core
};

bool ReadJobs(const std::string& text, unsigned& jobs)
{
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= 1 && value <= kMaxJobs) {
            jobs = static_cast<unsigned>(value);
            return true;
        }
    } catch (const std::exception&) {
    }
    std::cerr << "--jobs 的值无效：" << text << "（应为 1 到 " << kMaxJobs << " 之间的整数）\n";
    return false;
}

// Nothing when the arguments do not make a verification; `explained` tells whether a message
// said why.
std::optional<VerifyArguments> ParseArguments(const std::vector<std::string>& args, bool& explained)
{
    VerifyArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--json") {
            parsed.asJson = true;
        } else if (arg == "--allow-unsigned") {
            parsed.allowUnsigned = true;
        } else if (arg == "--cert" && hasValue) {
            parsed.certificateFile = args[++i];
        } else if (arg == "--trust" && hasValue) {
            parsed.trustFolder = args[++i];
        } else if (arg == "--jobs" && hasValue) {
            if (!ReadJobs(args[++i], parsed.jobs)) {
                explained = true;
                return std::nullopt;
            }
        } else if (!arg.empty() && arg[0] != '-') {
            parsed.inputs.push_back(arg);
        } else {
            return std::nullopt;
        }
    }
    return parsed.inputs.empty() ? std::nullopt : std::optional<VerifyArguments>(parsed);
}

// The DER of the certificate in a PEM or DER file; empty when it holds none.
std::string ReadCertificate(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in && !IsFolder(path))
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > static_cast<size_t>(kLongestCertificateFile))
        return {};
    return CertificateDer(bytes);
}

// The options of the run; a one-line message and false for a certificate or trust folder
// that cannot be used.
bool MakeOptions(const VerifyArguments& arguments, ofdBase::VerifyOptions& options)
{
    const std::string folder = arguments.trustFolder.value_or(ofdSession::DefaultTrustFolder());
    if (arguments.trustFolder && !IsFolder(folder)) {
        std::cerr << "--trust 的值无效：" << folder << " 不是文件夹\n";
        return false;
    }
    options = ofdSession::VerifyOptionsFor(folder);
    if (arguments.certificateFile.empty())
        return true;
    options.certificate = ReadCertificate(arguments.certificateFile);
    if (options.certificate.empty()) {
        std::cerr << "--cert 的值无效：" << arguments.certificateFile << " 不是PEM或DER格式的证书\n";
        return false;
    }
    return true;
}

// 0 only when every signature is valid and nothing else was found; 1 when one is invalid;
// 3 otherwise.
int StatusOf(const ofdSession::DocumentVerification& verification, bool allowUnsigned)
{
    if (verification.AnyInvalid())
        return ExitFailure;
    return verification.AllValid(allowUnsigned) ? ExitOk : ExitUnconfirmed;
}

// The status of a batch: any invalid signature first, then a file that cannot be opened,
// then anything unconfirmed.
int Worse(int a, int b)
{
    const auto rank = [](int status) {
        return status == ExitFailure ? 3 : status == ExitCannotOpen ? 2 : status == ExitUnconfirmed ? 1 : 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

ItemOutcome VerifyFile(const std::string& file, const ofdBase::VerifyOptions& options, const VerifyArguments& arguments,
                       bool several)
{
    const bool asJson = arguments.asJson;
    ItemOutcome outcome;
    std::string error;
    const auto session = ofdSession::DocumentSession::Open(file, error);
    if (!session) {
        outcome.err = error + "\n";
        outcome.out = asJson && several ? VerifyJsonError(file, error) : "";
        outcome.status = ExitCannotOpen;
        return outcome;
    }
    const ofdSession::DocumentVerification verification = session->VerifyDocument(options);
    outcome.out = asJson ? VerifyJson(file, verification) : VerifyText(file, verification, several);
    outcome.status = StatusOf(verification, arguments.allowUnsigned);
    return outcome;
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args)
{
    bool explained = false;
    const std::optional<VerifyArguments> parsed = ParseArguments(args, explained);
    if (!parsed)
        return explained ? ExitUsageExplained : ExitUsage;
    ofdBase::VerifyOptions options;
    if (!MakeOptions(*parsed, options))
        return ExitUsageExplained;
    // Several files, or a folder, give one JSON object per line.
    const bool several = parsed->inputs.size() > 1 || IsFolder(parsed->inputs.front());
    const unsigned jobs = parsed->jobs ? parsed->jobs : std::max(1u, std::thread::hardware_concurrency());

    OfdFileWalker files(parsed->inputs);
    int status = ExitOk;
    RunInOrder(
        jobs, [&](std::string& file) { return files.Next(file); },
        [&](const std::string& file) {
            try {
                return VerifyFile(file, options, *parsed, several);
            } catch (const std::exception&) {
                return ItemOutcome{"", file + "：验证时发生内部错误\n", ExitFailure};
            }
        },
        [&](const ItemOutcome& outcome) {
            std::cout << outcome.out << std::flush;
            std::cerr << outcome.err;
            status = Worse(status, outcome.status);
        });
    return status;
}
