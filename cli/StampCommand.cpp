#include "StampCommand.h"

#include "AlgorithmMgr.h"
#include "ExitCodes.h"
#include "GMSealParser.h"
#include "OFDReader.h"
#include "OFDStamper.h"
#include "OFDUkey.h"
#include "OpenedPackage.h"
#include "STBase.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

struct StampOptions {
    std::string file;
    std::string out;
    int page = 0;
    double x = -1;
    double y = -1;
    double width = 0;
    std::optional<std::string> pin;
};

bool ParseNumber(const std::string& text, double& out)
{
    try {
        out = ofdBase::STBase::ParseDouble(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<StampOptions> ParseOptions(const std::vector<std::string>& args)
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
            ok = ParseNumber(args[++i], page);
        else if (a == "--x" && value)
            ok = ParseNumber(args[++i], o.x);
        else if (a == "--y" && value)
            ok = ParseNumber(args[++i], o.y);
        else if (a == "--width" && value)
            ok = ParseNumber(args[++i], o.width);
        else if (a == "--pin" && value)
            o.pin = args[++i];
        else if (o.file.empty() && !a.empty() && a[0] != '-')
            o.file = a;
        else
            ok = false;
        if (!ok)
            return std::nullopt;
    }
    o.page = static_cast<int>(page);
    const bool complete = !o.file.empty() && !o.out.empty() && o.page >= 1 && page == o.page && o.x >= 0 && o.y >= 0
        && o.width >= 0 && o.x < 1e5 && o.y < 1e5 && o.width < 1e4;
    return complete ? std::optional<StampOptions>(o) : std::nullopt;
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

std::string FromBase64(const std::string& text)
{
    int count = 0;
    const std::string bytes = ofdAlg::AlgorithmMgr().base64Decode(text.data(), static_cast<int>(text.size()), count);
    return bytes.substr(0, static_cast<size_t>(count));
}

// The key's first seal and the signing certificate; a message when they cannot be had.
std::string ReadKey(ofdSign::OFDUkey& key, const std::string& pin, std::string& seal, std::string& cert)
{
    if (!key.isLoadLabrarySucceed())
        return "未找到UKey库 libqvra_client_saf.so";
    const unsigned int login = key.PinCheck(reinterpret_cast<const unsigned char*>(pin.data()), static_cast<int>(pin.size()));
    if (login != 0)
        return "UKey登录失败（错误码 " + std::to_string(login) + "），请检查PIN码";
    if (key.LoadStampData() != 0)
        return "读取印章失败";
    const std::string text = key.StampData();
    seal = FromBase64(text.substr(0, text.find("@@@@")));
    key.LoadCertificates();
    const std::vector<std::string> certs = key.Certificates();
    if (certs.size() < 2)
        return "UKey中的证书不足，无法签章";
    cert = FromBase64(certs[1]);
    return seal.empty() ? "UKey中没有印章" : std::string();
}

bool SignAndSave(ofdBase::OFDReader& reader, ofdSign::OFDUkey& key, const StampOptions& o, const std::string& seal,
                 const std::string& cert, std::string& message)
{
    ofdAlg::OFDStamp parsed;
    if (ofdAlg::GMSealParser().AnalySESeal(reinterpret_cast<const unsigned char*>(seal.data()), seal.size(), parsed)
            != 0 || parsed.width <= 0 || parsed.height <= 0) {
        message = "印章不是可用于签章的格式";
        return false;
    }
    const double width = o.width > 0 ? o.width : parsed.width;
    const double height = width * parsed.height / parsed.width;
    ofdBase::OFDStamper stamper(&reader);
    stamper.SetSealData(reinterpret_cast<const unsigned char*>(seal.data()), static_cast<int>(seal.size()));
    stamper.SetCertData(reinterpret_cast<const unsigned char*>(cert.data()), static_cast<int>(cert.size()));
    if (!stamper.AddStampAt(o.page - 1, ofdBase::ST_Box(o.x, o.y, width, height))) {
        message = "写入签章文件失败";
        return false;
    }
    const std::string toSign = FromBase64(stamper.GetHashData());
    unsigned char signature[256] = {};
    unsigned int length = sizeof signature;
    const bool signedOk = !toSign.empty()
        && key.Sm2Sign(ofdSign::OFDUkey::HashAlgorithm(0x20200), reinterpret_cast<const unsigned char*>(toSign.data()),
                       static_cast<int>(toSign.size()), signature, &length) == 0
        && stamper.AddSignedValue(signature, static_cast<int>(length));
    if (!signedOk) {
        stamper.Rollback();
        message = "UKey签名失败";
        return false;
    }
    if (!stamper.SaveFile(o.out)) {
        message = "无法保存 " + o.out;
        return false;
    }
    return true;
}

}  // namespace

int RunStampCommand(const std::vector<std::string>& args)
{
    const std::optional<StampOptions> options = ParseOptions(args);
    if (!options)
        return ExitUsage;
    OpenedPackage package(options->file);
    if (!package.IsOpen()) {
        std::cerr << package.Error() << "\n";
        return ExitCannotOpen;
    }
    ofdBase::OFDReader& reader = package.Reader();
    if (options->page > reader.GetPageCount()) {
        std::cerr << "页码超出范围：" << options->page << "（共 " << reader.GetPageCount() << " 页）\n";
        return ExitCannotOpen;
    }
    ofdSign::OFDUkey key;
    std::string seal;
    std::string cert;
    std::string message = ReadKey(key, ReadPin(options->pin), seal, cert);
    const bool done = message.empty() && SignAndSave(reader, key, *options, seal, cert, message);
    key.Logout();
    if (!done) {
        std::cerr << "签章失败：" << message << "\n";
        return ExitFailure;
    }
    std::cout << "已签章：" << options->out << "\n";
    return ExitOk;
}
