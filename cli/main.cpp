#include "ExitCodes.h"
#include "FontWarmUp.h"
#include "InfoCommand.h"
#include "KeyCommand.h"
#include "PdfCommand.h"
#include "RenderCommand.h"
#include "SealInfoCommand.h"
#include "StampCommand.h"
#include "TextCommand.h"
#include "TrustCommand.h"
#include "SoftKeyCommand.h"
#include "VerifyCommand.h"
#include "TempFolder.h"
#include "TempRoot.h"
#include "Usage.h"

#include <QGuiApplication>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Command = int (*)(const std::vector<std::string>&);

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"info", &RunInfoCommand},
        {"key", &RunKeyCommand},
        {"render", &RunRenderCommand},
        {"sealinfo", &RunSealInfoCommand},
        {"softkey", &RunSoftKeyCommand},
        {"verify", &RunVerifyCommand},
        {"stamp", &RunStampCommand},
        {"text", &RunTextCommand},
        {"trust", &RunTrustCommand},
        {"topdf", &RunPdfCommand},
    };
    return commands;
}

// Commands that draw pages, and so need the installed fonts.
bool DrawsPages(const std::string& command)
{
    return command == "render" || command == "topdf";
}

// The tool reports for itself; Qt's own notices would only clutter standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << message.toStdString() << "\n";
}

void PrintUsage(std::ostream& out = std::cerr)
{
    usage::PrintUsage(usage::Tool(), out);
}

}  // namespace

int main(int argc, char** argv)
{
    // First, before any thread exists: everything the tool extracts or writes on the way
    // lives in this root, removed also when the tool is interrupted.
    ofdZlib::TempRoot::Create("solvane-ofd-");
    if (argc < 2) {
        PrintUsage();
        return ExitUsage;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return ExitOk;
        }
        if (arg == "--version") {
            usage::PrintVersion(usage::Tool(), std::cout);
            return ExitOk;
        }
    }
    const auto found = Commands().find(argv[1]);
    if (found == Commands().end()) {
        std::cerr << "未知命令：" << argv[1] << "\n";
        PrintUsage();
        return ExitUsage;
    }
    // Fonts need a GUI application; the tool never shows a window. Its runtime folder,
    // when the session has none, is a private one removed on exit.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const ofdZlib::TempFolder runtime("runtime-");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.IsValid())
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.Path()));
    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 1;
    std::optional<QGuiApplication> application;
    // After the environment is set; ended before the application.
    std::optional<FontWarmUp> fonts;
    if (DrawsPages(argv[1]))
        fonts.emplace();
    application.emplace(qtArgc, argv);
    if (fonts)
        fonts->ApplicationMade();
    const int status = found->second(std::vector<std::string>(argv + 2, argv + argc));
    if (status == ExitUsage)
        PrintUsage();
    return status == ExitUsageExplained ? ExitUsage : status;
}
