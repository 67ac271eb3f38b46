#include "ExitCodes.h"
#include "InfoCommand.h"
#include "RenderCommand.h"
#include "SealInfoCommand.h"
#include "TempFolder.h"

#include <QGuiApplication>

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

using Command = int (*)(const std::vector<std::string>&);

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"info", &RunInfoCommand},
        {"render", &RunRenderCommand},
        {"sealinfo", &RunSealInfoCommand},
    };
    return commands;
}

// The tool reports for itself; Qt's own notices would only clutter standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << message.toStdString() << "\n";
}

void PrintUsage()
{
    std::cerr << "用法：solvane-ofd info 文件.ofd [--json]\n"
                 "      solvane-ofd render 文件.ofd -o 目录 [--zoom 比例] [--pages 页码如1,3-5]\n"
                 "      solvane-ofd sealinfo 印章或签名值文件 [--json]\n"
                 "  info    列出文档的页面、资源、注释、附件、发票和签章\n"
                 "  render  把页面渲染为PNG图片（目录/page-N.png）\n"
                 "  sealinfo  读取印章（Seal.esl）或签名值（SignedValue.dat）\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage();
        return ExitUsage;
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
    const ofdZlib::TempFolder runtime("solvane-ofd-runtime-");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.IsValid())
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.Path()));
    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    const int status = found->second(std::vector<std::string>(argv + 2, argv + argc));
    if (status == ExitUsage)
        PrintUsage();
    return status;
}
