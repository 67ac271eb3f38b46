#include "InfoCommand.h"

#include "DocumentReport.h"
#include "DocumentSession.h"
#include "ExitCodes.h"
#include "FileArguments.h"
#include "ReportPrinters.h"

#include <iostream>

int RunInfoCommand(const std::vector<std::string>& args)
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
    const DocumentReport report = MakeDocumentReport(*session->Document());
    if (parsed->asJson)
        PrintReportJson(parsed->file, report, std::cout);
    else
        PrintReportText(parsed->file, report, std::cout);
    return ExitOk;
}
