#include "ExitCodes.h"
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

// The tool reports for itself; Qt's own notices would only clutter standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << message.toStdString() << "\n";
}

void PrintUsage(std::ostream& out = std::cerr)
{
    out << "用法：solvane-ofd info 文件.ofd [--json]\n"
                 "      solvane-ofd render 文件.ofd -o 目录 [--zoom 比例 | --dpi 每英寸点数] [--format png|jpg] [--pages 页码如1,3-5]\n"
                 "      solvane-ofd text 文件.ofd [--pages 页码] [--json]\n"
                 "      solvane-ofd topdf 文件.ofd -o 输出.pdf [--pages 页码]\n"
                 "      solvane-ofd sealinfo 印章或签名值文件 [--json]\n"
                 "      solvane-ofd softkey create 目录 --seal 印章.esl --cert 证书 --key 私钥.pem --pin PIN码 [--force]\n"
                 "      solvane-ofd softkey demo 目录 --pin PIN码 [--layout gb|gm] [--force]\n"
                 "      solvane-ofd verify 文件或文件夹... [--json] [--cert 签名者证书] [--trust 信任证书文件夹] [--jobs 并行数]\n"
                 "                  [--allow-unsigned]\n"
                 "      solvane-ofd trust add 证书 | list [--json] | remove 证书或指纹  [--trust 信任证书文件夹]\n"
                 "      solvane-ofd stamp 文件.ofd -o 输出.ofd --page 页码 --x 毫米 --y 毫米 [--width 毫米] [--pin PIN] [--force]\n"
                 "      solvane-ofd stamp 文件.ofd -o 输出.ofd --pages 页码 --x 毫米 --y 毫米 [--width 毫米] [--pin PIN] [--force]\n"
                 "      solvane-ofd stamp 文件.ofd -o 输出.ofd --riding right|left|bottom [--pages 页码] --y 毫米|--x 毫米\n"
                 "                  [--width 毫米] [--pin PIN] [--force]\n"
                 "      （stamp 均可加 --key-library UKey库）\n"
                 "      solvane-ofd key info [--json] [--key-library UKey库]\n"
                 "  info    列出文档的页面、资源、注释、附件、发票和签章\n"
                 "  render  把页面渲染为PNG或JPG图片（目录/page-N.png）\n"
                 "  text    按阅读顺序输出每页的文字，--json 给出每行的页码和位置（毫米）\n"
                 "  topdf   把文档导出为PDF（每页同样大小，文字可搜索）\n"
                 "  sealinfo  读取印章（Seal.esl）或签名值（SignedValue.dat）\n"
                 "  softkey  在目录中创建软件UKey：create 用给定的印章（GB/T 38540或GM/T 0031格式）、证书和SM2私钥，\n"
                 "           demo 用新生成的演示印章（默认GB/T 38540格式）和证书；目录中已有UKey时须加 --force 才替换\n"
                 "  verify  验证文件中的每个签章。退出码：0 每个文件都有签章且全部有效（--allow-unsigned 时没有签章的文件也算）；\n"
                 "          1 有签章无效；2 有文件无法打开；3 其他情况（签章人身份无法确认、没有签章、签章列表无法读取、\n"
                 "          有签章文件或印章注释未列入签章列表）\n"
                 "  trust   管理信任的证书（默认为用户的信任证书文件夹）：add 加入，list 列出，remove 按证书或SHA-256指纹移除\n"
                 "  stamp   用UKey中的印章在指定位置签章并保存：--page 一页；--pages 多页签章，每页同一位置、各一个签章；\n"
                 "          --riding 骑缝章，印章等分到各页的右边、左边或下边，一个签章（--y 或 --x 为印章上边或左边）\n"
                 "  key info  显示所用的UKey库（SAF或SKF接口）和UKey中的设备、容器、签名证书、印章及PIN码剩余尝试次数\n"
                 "  --key-library  指定UKey库；未指定时依次用环境变量 SOLVANE_KEY_LIBRARY、系统中的 libqvra_client_saf.so、\n"
                 "                 本软件的软件UKey\n";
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
    QGuiApplication application(qtArgc, argv);
    const int status = found->second(std::vector<std::string>(argv + 2, argv + argc));
    if (status == ExitUsage)
        PrintUsage();
    return status == ExitUsageExplained ? ExitUsage : status;
}
