#include "InfoCommand.h"

#include "DocumentReport.h"
#include "ExitCodes.h"
#include "FileArguments.h"
#include "OFDReader.h"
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

    const OpenedPackage package(file);
    if (!package.IsOpen()) {
        std::cerr << package.Error() << "\n";
        return ExitCannotOpen;
    }
    ofdBase::OFDReader reader(package.Root());
    reader.PraseOFD();
    const DocumentReport report = MakeDocumentReport(reader);
    if (asJson)
        PrintReportJson(file, report, std::cout);
    else
        PrintReportText(file, report, std::cout);
    return ExitOk;
}
