/*
 * Parses FILE and --json, opens the document, builds its report and prints it as JSON or text. Bad
 * arguments give ExitUsage and an unopenable file gives ExitCannotOpen; otherwise it returns
 * ExitOk.
 */
#include "InfoCommand.h"

#include "DocumentReport.h"
#include "ExitCodes.h"
#include "FileArguments.h"
#include "OpenDocument.h"
#include "ReportPrinters.h"

#include <iostream>

int RunInfoCommand(const std::vector<std::string>& args)
{
    const std::optional<FileArguments> parsed = ParseFileArguments(args);
    if (!parsed)
        return ExitUsage;
    const auto session = OpenDocument(parsed->file);
    if (!session)
        return ExitCannotOpen;
    const DocumentReport report = MakeDocumentReport(*session->Document());
    if (parsed->asJson)
        PrintReportJson(parsed->file, report, std::cout);
    else
        PrintReportText(parsed->file, report, std::cout);
    return ExitOk;
}
