/*
 * Builds the self-descriptions of the command-line tool and of the viewer, and prints the terse
 * help and the version from them. Each program's table is made once, on first use, through a
 * function-local static. Entries both programs share are defined once and reused: the trust and
 * soft-key environment variables and their default folders. PrintUsage writes every synopsis
 * first, then one help line per command, then the program's own help text.
 */
#include "Usage.h"

#include <sstream>

namespace usage {

namespace {

// The variable entries here go into the environment list of both programs. kTrustFolder and
// kSoftKeyFolder likewise go into both files lists.
const Entry kTrustVariable{"SOLVANE_TRUST",
    "The trust store: a folder of CA certificates (PEM, several to a file, or DER). "
    "Default ~/.local/share/SolvaneOFD/trust. Nothing is trusted by default."};
const Entry kSoftKeyVariable{"SOLVANE_SOFTKEY",
    "The folder of the software key that stamping uses. Default ~/.local/share/SolvaneOFD/softkey."};
const Entry kTrustFolder{"~/.local/share/SolvaneOFD/trust", "The trust store when SOLVANE_TRUST is not set."};
const Entry kSoftKeyFolder{"~/.local/share/SolvaneOFD/softkey",
    "The software key when SOLVANE_SOFTKEY is not set: its keys sealed under the PIN; six wrong PINs lock it."};

// Each command entry fills Command's fields in order: name, synopses, Chinese help and English
// description. Inside the help text, a \n starts a continuation line that PrintUsage indents.
Program MakeTool()
{
    Program tool;
    tool.name = "solvane-ofd";
    tool.purpose = "read, verify and stamp OFD documents from the command line";
    // These forms are printed after all the command synopses.
    tool.synopses = {"--help | --version"};
    // Every command name here is 10 characters or fewer, which PrintUsage's padding to column 10
    // requires.
    tool.commands = {
        {"info", {"info FILE.ofd [--json]"},
         "列出文档的页面、资源、注释、附件、发票和签章",
         "Lists the document's pages, resources, annotations, attachments, invoices and signatures, "
         "and what could not be read or drawn as written (warnings)."},
        {"render", {"render FILE.ofd -o DIR [--zoom R | --dpi N] [--format png|jpg] [--pages LIST]"},
         "把页面渲染为PNG或JPG图片（DIR/page-N.png）",
         "Renders pages as PNG or JPEG images DIR/page-N.png. A zoom R of 1.0 is 96.48 pixels per inch."},
        {"text", {"text FILE.ofd [--pages LIST] [--json]"},
         "按阅读顺序输出每页的文字，--json 给出每行的页码和位置（毫米）",
         "Prints each page's lines in reading order; with --json each line's page and box in millimetres."},
        {"topdf", {"topdf FILE.ofd -o OUT.pdf [--pages LIST]"},
         "把文档导出为PDF（每页同样大小，文字可搜索）",
         "Exports the document as a PDF file: one page per page, of the same size, with searchable text."},
        {"sealinfo", {"sealinfo Seal.esl|SignedValue.dat [--json]"},
         "读取印章（Seal.esl）或签名值（SignedValue.dat）",
         "Reads a seal or a signed value in either layout (GB/T 38540 or GM/T 0031)."},
        {"softkey",
         {"softkey create DIR --seal SEAL.esl --cert CERT --key KEY.pem --pin PIN [--force]",
          "softkey demo DIR --pin PIN [--layout gb|gm] [--force]"},
         "在目录中创建软件UKey：create 用给定的印章（GB/T 38540或GM/T 0031格式）、证书和SM2私钥，\n"
         "demo 用新生成的演示印章（默认GB/T 38540格式）和证书；目录中已有UKey时须加 --force 才替换",
         "Makes a software key in DIR: create from a given seal (either layout), certificate and SM2 "
         "private key; demo from a new demonstration seal (GB/T 38540 unless --layout gm) and "
         "certificate. A key the folder already holds is replaced only with --force."},
        {"verify", {"verify FILE|DIR... [--json] [--cert CERT] [--trust DIR] [--jobs N] [--allow-unsigned]"},
         "验证文件中的每个签章。退出码：0 每个文件都有签章且全部有效（--allow-unsigned 时没有签章的文件也算）；\n"
         "1 有签章无效；2 有文件无法打开；3 其他情况（签章人身份无法确认、没有签章、签章列表无法读取、\n"
         "有签章文件或印章注释未列入签章列表）",
         "Verifies every signature of each file, and of each .ofd file found in the folders named: "
         "valid, invalid or unknown, and why. Files are verified in parallel and reported in name "
         "order; with --json each file gives one JSON object on a line of its own."},
        {"trust",
         {"trust add CERT [--trust DIR]", "trust list [--json] [--trust DIR]",
          "trust remove CERT|FINGERPRINT [--trust DIR]"},
         "管理信任的证书（默认为用户的信任证书文件夹）：add 加入，list 列出，remove 按证书或SHA-256指纹移除",
         "Manages the trust store (the user's unless --trust names another folder): add puts a "
         "certificate there, list shows subject, issuer, fingerprint and validity, remove takes a "
         "certificate or its SHA-256 fingerprint. Only signers chaining to a trusted certificate are valid."},
        {"key", {"key info [--json] [--key-library PATH]"},
         "显示所用的UKey库（SAF或SKF接口）和UKey中的设备、容器、签名证书、印章及PIN码剩余尝试次数",
         "Describes the key library used (SAF or SKF interface) and the key: devices, containers, "
         "signing certificate, seals and PIN tries left."},
        {"stamp",
         {"stamp FILE.ofd -o OUT.ofd --page N --x MM --y MM [--width MM] [--pin PIN] [--key-library PATH] [--force]",
          "stamp FILE.ofd -o OUT.ofd --pages LIST --x MM --y MM [--width MM] [--pin PIN] [--key-library PATH] [--force]",
          "stamp FILE.ofd -o OUT.ofd --riding right|left|bottom [--pages LIST] --y MM|--x MM [--width MM] [--pin PIN] [--key-library PATH] [--force]"},
         "用UKey中的印章在指定位置签章并保存：--page 一页；--pages 多页签章，每页同一位置、各一个签章；\n"
         "--riding 骑缝章，印章等分到各页的右边、左边或下边，一个签章（--y 或 --x 为印章上边或左边）",
         "Stamps the document with the seal on the key and saves it as OUT.ofd: on one page (--page), "
         "at the same place on several pages with one signature each (--pages), or as one seal split "
         "across the right, left or bottom edge of the pages (--riding). The seal is checked first; a "
         "stamp that would break a valid signature is refused unless --force is given."},
    };
    // Each string is one paragraph of the manual page.
    tool.description = {
        "solvane-ofd reads OFD documents (GB/T 33190), verifies the electronic seals in them and "
        "stamps documents with a seal from a key, without a window. Its messages are in Chinese.",
        "An interrupted run leaves no file behind.",
    };
    // Each option appears once even when several commands take it; the text says which command
    // uses it how.
    tool.options = {
        {"--help", "Prints the usage and exits."},
        {"--version", "Prints the version and exits."},
        {"--json", "Writes JSON instead of text."},
        {"-o", "The output: a folder for render, a PDF file for topdf, an OFD file for stamp."},
        {"--zoom", "The zoom of rendered pages."},
        {"--dpi", "The resolution of rendered pages in dots per inch."},
        {"--format", "The image format of rendered pages (default png)."},
        {"--pages", "A list of pages such as 1,3-5."},
        {"--seal", "The seal to put on the key, in either layout."},
        {"--cert", "A certificate, PEM or DER: the key's signing certificate for softkey create; the "
                   "signer's certificate for verify, which checks bare signature values with it."},
        {"--key", "The SM2 private key matching the certificate, PEM."},
        {"--pin", "The key's PIN. For stamp, else SOLVANE_PIN, else it is asked for on the terminal."},
        {"--force", "Replaces a key the folder already holds (softkey); stamps over a signature the "
                    "stamp would break (stamp)."},
        {"--layout", "The layout of the demonstration seal: gb (GB/T 38540) or gm (GM/T 0031)."},
        {"--trust", "The trust store folder, instead of SOLVANE_TRUST."},
        {"--jobs", "The number of files verified in parallel (default one per core)."},
        {"--page", "The page to stamp, from 1."},
        {"--x", "The seal's left edge in millimetres from the page's left edge (with --riding, for the bottom edge)."},
        {"--y", "The seal's top edge in millimetres from the page's top edge (with --riding, for the right or left edge)."},
        {"--width", "The seal's width in millimetres (default its own size)."},
        {"--riding", "Splits one seal into equal strips over the given edge of the pages."},
        {"--allow-unsigned", "Counts a file without signatures as a success (verify)."},
        {"--key-library", "The key library to use (SAF or SKF interface), instead of SOLVANE_KEY_LIBRARY, "
                          "the viewer's setting, the system's libqvra_client_saf.so or the software key."},
    };
    // Maps each file placeholder in the synopses to a _filedir argument for shell completion. An
    // argument is one extension, -d for folders, or an @(a|b) pattern when several extensions fit.
    tool.values = {
        {"FILE.ofd", "ofd"},
        {"OUT.ofd", "ofd"},
        {"FILE|DIR", "ofd"},
        {"OUT.pdf", "pdf"},
        {"DIR", "-d"},
        {"Seal.esl|SignedValue.dat", "@(esl|dat)"},
        {"SEAL.esl", "esl"},
        {"CERT", "@(pem|crt|cer|der)"},
        {"KEY.pem", "pem"},
        {"CERT|FINGERPRINT", "@(pem|crt|cer|der)"},
        {"PATH", "so"},
    };
    // 64 marks wrong usage; the other codes are the ones the command functions return.
    tool.exitStatus = {
        {"0", "Success; for verify, every file has signatures and all are valid (with --allow-unsigned, "
              "a file without signatures counts too)."},
        {"1", "Some pages failed to render, a signature is invalid, a stamp failed, or the key cannot be used."},
        {"2", "A file cannot be opened or is not an OFD package; one line on standard error says why."},
        {"3", "For verify, none invalid but not all valid: a signer's identity cannot be confirmed, a file has "
              "no signatures, its signature list cannot be read, or it holds signatures or seals the list does not name."},
        {"64", "Wrong usage; a wrong value or a page outside the document is named in one line."},
    };
    tool.environment = {
        kTrustVariable,
        kSoftKeyVariable,
        {"SOLVANE_PIN", "The key's PIN for stamp when --pin is not given."},
        {"SOLVANE_KEY_LIBRARY", "The key library to use when --key-library is not given."},
        {"QT_QPA_PLATFORM", "The toolkit's platform; offscreen when not set, as the tool shows no window."},
    };
    // The viewer lists the same two folders and adds its log folder.
    tool.files = {kTrustFolder, kSoftKeyFolder};
    tool.seeAlso = {"solvane-ofd-reader(1)"};
    return tool;
}

// The viewer has no commands, so PrintUsage prints only its two synopses and the help line.
Program MakeViewer()
{
    Program viewer;
    viewer.name = "solvane-ofd-reader";
    viewer.purpose = "read OFD documents, verify their electronic seals and stamp them";
    viewer.synopses = {"[FILE.ofd...]", "--help | --version"};
    viewer.help = "打开每个给定的OFD文档，各在一个标签页中";
    viewer.description = {
        "solvane-ofd-reader opens each OFD document (GB/T 33190) named in a tab of its own. It shows "
        "the pages, the outline, the attachments and the signatures, verifies every electronic seal, "
        "finds and copies text, prints, saves as PDF and stamps documents with the seal of a key "
        "(one page, several pages, or one seal across the pages' edge). Its interface is in Chinese.",
        "Keys: Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as, Ctrl+W close the tab, Ctrl+F find, "
        "Ctrl+P print, Ctrl+= and Ctrl+- zoom, Ctrl+0 100 %, Ctrl+Q quit.",
    };
    viewer.options = {
        {"--help", "Prints the usage and exits."},
        {"--version", "Prints the version and exits."},
    };
    viewer.environment = {
        kTrustVariable,
        kSoftKeyVariable,
        {"XDG_STATE_HOME", "Where the log goes, in SolvaneOFD/ (default ~/.local/state)."},
    };
    viewer.files = {kTrustFolder, kSoftKeyFolder,
                    {"~/.local/state/SolvaneOFD/", "The log, capped at 2 MB with one older file kept."}};
    viewer.seeAlso = {"solvane-ofd(1)"};
    return viewer;
}

// Places indent only after each line break, so the first line continues wherever the caller left
// off. For example, "a\nb" with twelve spaces gives "a\n" followed by twelve spaces and "b". A
// trailing newline adds nothing, since getline yields no empty last line, and empty text gives "".
std::string Indented(const std::string& text, const std::string& indent)
{
    std::ostringstream out;
    std::istringstream lines(text);
    std::string line;
    for (bool first = true; std::getline(lines, line); first = false)
        out << (first ? "" : "\n" + indent) << line;
    return out.str();
}

}  // namespace

const Program& Tool()
{
    // Built on the first call, and the returned reference stays valid for the rest of the run.
    static const Program tool = MakeTool();
    return tool;
}

const Program& Viewer()
{
    static const Program viewer = MakeViewer();
    return viewer;
}

std::vector<const Program*> Programs()
{
    // Lists the tool first, then the viewer.
    return {&Tool(), &Viewer()};
}

const char* Version()
{
    // SOLVANE_VERSION is a macro that must be defined when this file is compiled.
    return SOLVANE_VERSION;
}

void PrintUsage(const Program& program, std::ostream& out)
{
    const std::string first = "用法：";
    const std::string next(6, ' ');  // as wide as the first line's lead on a terminal
    bool firstLine = true;
    // firstLine is shared across both loops, so only the very first synopsis gets the 用法： lead.
    // For the tool, that is "用法：solvane-ofd info FILE.ofd [--json]", and later lines start with
    // six spaces.
    auto synopsis = [&](const std::string& text) {
        out << (firstLine ? first : next) << program.name << " " << text << "\n";
        firstLine = false;
    };
    for (const Command& command : program.commands)
        for (const std::string& text : command.synopses)
            synopsis(text);
    for (const std::string& text : program.synopses)
        synopsis(text);
    // Twelve is two spaces plus a name padded to ten. That is the column where each help text
    // starts, so its continuation lines line up beneath it.
    const std::string indent(12, ' ');
    for (const Command& command : program.commands)
        out << "  " << command.name << std::string(10 - command.name.size(), ' ')
            << Indented(command.help, indent) << "\n";
    // Only the viewer sets help, since it has no commands to describe.
    if (!program.help.empty())
        out << "  " << program.help << "\n";
}

void PrintVersion(const Program& program, std::ostream& out)
{
    out << program.name << " " << Version() << "\n";
}

}  // namespace usage
