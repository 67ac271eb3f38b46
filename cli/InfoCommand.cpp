#include "InfoCommand.h"

#include "DocumentReport.h"
#include "ExitCodes.h"
#include "OFDReader.h"
#include "OpenedPackage.h"
#include "ReportPrinters.h"

#include <iostream>

int RunInfoCommand(const std::vector<std::string>& args)
{
    std::string file;
    bool asJson = false;
    for (const std::string& arg : args) {
        if (arg == "--json")
            asJson = true;
        else if (file.empty() && !arg.empty() && arg[0] != '-')
            file = arg;
        else
            return ExitUsage;
    }
    if (file.empty())
        return ExitUsage;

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
