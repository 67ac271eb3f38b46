/*
 * Parses the topdf arguments, opens the document with its chosen pages and has the session write
 * them to one PDF; each failure maps to an exit code.
 */
#include "PdfCommand.h"

#include "ExitCodes.h"
#include "OpenDocument.h"

#include <iostream>
#include <optional>

namespace {

struct PdfOptions {
    std::string file;
    std::string output;
    std::string pages;
};

std::optional<PdfOptions> ParseOptions(const std::vector<std::string>& args)
{
    PdfOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given as the last argument has no value and falls through; a trailing "-o" is
        // then rejected because it starts with '-'.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "-o" && hasValue)
            options.output = args[++i];
        else if (args[i] == "--pages" && hasValue)
            options.pages = args[++i];
        else if (options.file.empty() && !args[i].empty() && args[i][0] != '-')
            options.file = args[i];
        else
            return std::nullopt;
    }
    if (options.file.empty() || options.output.empty())
        return std::nullopt;
    return options;
}

}  // namespace

int RunPdfCommand(const std::vector<std::string>& args)
{
    const std::optional<PdfOptions> options = ParseOptions(args);
    if (!options)
        return ExitUsage;
    const ChosenPages chosen = OpenDocumentPages(options->file, options->pages);
    if (!chosen.session)
        return chosen.failure;
    const auto& session = chosen.session;
    const std::vector<int>& pages = chosen.pages;
    ofdSession::ExportRequest request;
    for (int page : pages)
        request.pages.push_back(page - 1);
    std::string error;
    if (!session->ExportPdf(options->output, request, error)) {
        std::cerr << error << "\n";
        return ExitFailure;
    }
    return ExitOk;
}
