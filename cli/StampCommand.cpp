#include "StampCommand.h"

#include "AtomicFile.h"
#include "ExitCodes.h"
#include "OpenDocument.h"
#include "PageList.h"
#include "StampWorkflow.h"
#include "STBase.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

// One page (--page), the same place on several pages (--pages), or a seal across the edge of
// several pages (--riding, on every page unless --pages names them).
struct StampOptions {
    std::string file;
    std::string out;
    int page = 0;
    std::string pages;
    std::optional<ofdSession::RidingEdge> riding;
    double x = -1;
    double y = -1;
    double width = 0;
    bool force = false;
    std::optional<std::string> pin;
    std::string keyLibrary;
};

// A number option within [low, high]; a message naming the option and its range otherwise.
bool ReadNumber(const std::string& option, const std::string& text, double low, double high, double& out)
{
    try {
        out = ofdBase::STBase::ParseDouble(text);
        if (out >= low && out <= high)
            return true;
    } catch (const std::exception&) {
    }
    std::cerr << option << " 的值无效：" << text << "（应在 " << low << " 到 " << high << " 之间）\n";
    return false;
}

// Nothing when the arguments do not make a stamp; `explained` tells whether a message said why.
std::optional<StampOptions> ParseOptions(const std::vector<std::string>& args, bool& explained)
{
    StampOptions o;
    double page = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool value = i + 1 < args.size();
        bool ok = true;
        if (a == "-o" && value)
            o.out = args[++i];
        else if (a == "--page" && value)
            ok = ReadNumber(a, args[++i], 1, 100000, page) && page == static_cast<int>(page);
        else if (a == "--pages" && value)
            o.pages = args[++i];
        else if (a == "--riding" && value) {
            o.riding = ofdSession::ParseRidingEdge(args[++i]);
            if (!o.riding)
                std::cerr << "--riding 的值无效：" << args[i] << "（应为 right、left 或 bottom）\n";
            ok = o.riding.has_value();
        } else if (a == "--x" && value)
            ok = ReadNumber(a, args[++i], 0, 10000, o.x);
        else if (a == "--y" && value)
            ok = ReadNumber(a, args[++i], 0, 10000, o.y);
        else if (a == "--width" && value)
            ok = ReadNumber(a, args[++i], 1, 1000, o.width);
        else if (a == "--pin" && value)
            o.pin = args[++i];
        else if (a == "--key-library" && value)
            o.keyLibrary = args[++i];
        else if (a == "--force")
            o.force = true;
        else if (o.file.empty() && !a.empty() && a[0] != '-')
            o.file = a;
        else
            return std::nullopt;
        if (!ok) {
            explained = true;
            return std::nullopt;
        }
    }
    o.page = static_cast<int>(page);
    const bool named = !o.file.empty() && !o.out.empty();
    // A seal across the right or left edge needs its height on the page, across the bottom its
    // left side; the other stamps need both.
    const bool placed = o.riding ? (*o.riding == ofdSession::RidingEdge::Bottom ? o.x >= 0 : o.y >= 0) && o.page == 0
                                 : (o.page >= 1) != !o.pages.empty() && o.x >= 0 && o.y >= 0;
    return named && placed ? std::optional<StampOptions>(o) : std::nullopt;
}

// The PIN from the option, the environment, or the terminal without echo.
std::string ReadPin(const std::optional<std::string>& given)
{
    if (given)
        return *given;
    if (const char* env = std::getenv("SOLVANE_PIN"))
        return env;
    std::cerr << "请输入PIN码：";
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string pin;
    std::getline(std::cin, pin);
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
    return pin;
}

// The stamp's box in millimetres: the seal's own size, or the given width at its proportions.
ofdBase::ST_Box StampBox(const StampOptions& o, const ofdSession::KeySeal& seal)
{
    const double width = o.width > 0 ? o.width : seal.widthMm;
    return ofdBase::ST_Box(o.x, o.y, width, width * seal.heightMm / seal.widthMm);
}

// Refuses a stamp that would break a valid signature, unless forced.
bool MayStamp(const ofdSession::DocumentSession& document, bool force)
{
    const std::vector<int> broken = ofdSession::StampWorkflow::SignaturesBrokenByStamp(document);
    if (broken.empty() || force)
        return true;
    std::cerr << "签章失败：签章 " << broken.front()
              << " 保护签章列表，再签章会使其失效；确需签章请加 --force\n";
    return false;
}

// Pages counted from 0: the one of --page, or those of --pages (every page for --riding without it).
std::vector<int> PageIndexes(const StampOptions& o, const std::vector<int>& chosen)
{
    if (o.page >= 1)
        return {o.page - 1};
    std::vector<int> indexes;
    for (int page : chosen)
        indexes.push_back(page - 1);
    return indexes;
}

ofdSession::StampResult Place(ofdSession::StampWorkflow& workflow, ofdSession::DocumentSession& document,
                              const StampOptions& o, const std::vector<int>& pages, const ofdBase::ST_Box& box)
{
    if (o.riding) {
        const bool bottom = *o.riding == ofdSession::RidingEdge::Bottom;
        return workflow.StampAcrossPages(document, 0, pages, *o.riding, bottom ? o.x : o.y, box.GetRawWidth());
    }
    if (pages.size() == 1)
        return workflow.Stamp(document, 0, pages.front(), box);
    return workflow.StampPages(document, 0, pages, box);
}

int Stamp(ofdSession::DocumentSession& document, const StampOptions& o, const std::vector<int>& pages)
{
    ofdSession::StampWorkflow workflow(ofdSign::KeyLibraryRequest{o.keyLibrary, "", {}});
    const ofdSession::LoginResult login = workflow.Login(ReadPin(o.pin));
    if (!login.ok) {
        std::cerr << "签章失败：" << login.message << "\n";
        return ExitFailure;
    }
    const ofdBase::ST_Box box = StampBox(o, workflow.Seals().front());
    if (!o.riding && !ofdSession::StampWorkflow::LiesOnPage(document, pages.front(), box)) {
        std::cerr << "印章位置不在页面上：（" << o.x << ", " << o.y << "）毫米\n";
        return ExitUsageExplained;
    }
    const ofdSession::StampResult stamped = Place(workflow, document, o, pages, box);
    if (!stamped.ok) {
        std::cerr << "签章失败：" << stamped.message << "\n";
        return ExitFailure;
    }
    std::string error;
    if (!document.SaveAs(o.out, error)) {
        std::cerr << "签章失败：" << error << "\n";
        return ExitFailure;
    }
    std::cout << "已签章：" << o.out << "\n";
    return ExitOk;
}

}  // namespace

int RunStampCommand(const std::vector<std::string>& args)
{
    bool explained = false;
    const std::optional<StampOptions> options = ParseOptions(args, explained);
    if (!options)
        return explained ? ExitUsageExplained : ExitUsage;
    const auto document = OpenDocument(options->file);
    if (!document)
        return ExitCannotOpen;
    if (options->page > document->PageCount()) {
        std::cerr << "页码超出范围：" << options->page << "（共 " << document->PageCount() << " 页）\n";
        return ExitUsageExplained;
    }
    const std::optional<std::vector<int>> chosen = ChoosePages(options->pages, document->PageCount());
    if (!chosen)
        return ExitUsageExplained;
    std::string reason;
    if (ofdPublic::AtomicFile::ResolveTarget(options->out, &reason).empty()) {
        std::cerr << "签章失败：无法保存到 " << options->out << "：" << reason << "\n";
        return ExitFailure;
    }
    if (!MayStamp(*document, options->force))
        return ExitFailure;
    return Stamp(*document, *options, PageIndexes(*options, *chosen));
}
