#include "InfoCommand.h"

#include "DocumentReport.h"
#include "ExitCodes.h"
#include "FileArguments.h"
#include "OpenedPackage.h"
#include "ReportPrinters.h"

#include <iostream>

int RunInfoCommand(const std::vector<std::string>& args)
{
    const std::optional<FileArguments> parsed = ParseFileArguments(args);
    if (!parsed)
        return ExitUsage;
    const std::string& file = parsed->file;
    const bool asJson = parsed->asJson;

    OpenedPackage package(file);
    if (!package.IsOpen()) {
        std::cerr << package.Error() << "\n";
        return ExitCannotOpen;
    }
    const DocumentReport report = MakeDocumentReport(package.Reader());
    if (asJson)
        PrintReportJson(file, report, std::cout);
    else
        PrintReportText(file, report, std::cout);
    return ExitOk;
}
