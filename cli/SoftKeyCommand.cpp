#include "SoftKeyCommand.h"

#include "Base64Coder.h"
#include "CertificateDer.h"
#include "CertificateMaker.h"
#include "ExitCodes.h"
#include "GMSealParser.h"
#include "SealMaker.h"
#include "SoftToken.h"
#include "TrustFolder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

namespace {

constexpr char kLoginContainer[] = "SM2_LOGIN";
constexpr char kSigningContainer[] = "SM2_SIGN";
constexpr char kSealSeparator[] = "@@@@";
// Nothing a user would hand over as a seal, certificate or key comes near this.
constexpr std::uintmax_t kLongestInputFile = 1024 * 1024;

constexpr char kDemoSealName[] = "演示专用章";
constexpr char kDemoHolder[] = "演示用户";
constexpr char kDemoIssuer[] = "SolvaneOFD 演示CA";
constexpr int kDemoPictureSize = 240;
constexpr long kDemoValidDays = 3650;

struct SoftKeyOptions {
    std::string action;
    std::string folder;
    std::string seal;
    std::string cert;
    std::string key;
    std::string pin;
    std::string layout;  // of the demo seal: "gb" (GB/T 38540) or "gm" (GM/T 0031)
    bool force = false;  // replace a key the folder holds
};

// What the token is made of: the signer's certificate and key and the seal text.
struct TokenContent {
    std::string certificateDer;
    std::string makerCertificateDer;  // the demo issuer's, which made the seal; empty otherwise
    ofdSign::PKey key;
    std::string sealText;
};

std::optional<SoftKeyOptions> ParseOptions(const std::vector<std::string>& args)
{
    if (args.empty() || (args[0] != "create" && args[0] != "demo"))
        return std::nullopt;
    SoftKeyOptions o;
    o.action = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool value = i + 1 < args.size();
        if (a == "--seal" && value)
            o.seal = args[++i];
        else if (a == "--cert" && value)
            o.cert = args[++i];
        else if (a == "--key" && value)
            o.key = args[++i];
        else if (a == "--pin" && value)
            o.pin = args[++i];
        else if (a == "--layout" && value && o.action == "demo" && o.layout.empty())
            o.layout = args[++i];
        else if (a == "--force")
            o.force = true;
        else if (o.folder.empty() && !a.empty() && a[0] != '-')
            o.folder = a;
        else
            return std::nullopt;
    }
    const bool files = !o.seal.empty() && !o.cert.empty() && !o.key.empty();
    const bool noFiles = o.seal.empty() && o.cert.empty() && o.key.empty();
    if (o.layout.empty())
        o.layout = "gb";
    const bool complete = !o.folder.empty() && !o.pin.empty() && (o.action == "create" ? files : noFiles)
                          && (o.layout == "gb" || o.layout == "gm");
    return complete ? std::optional<SoftKeyOptions>(o) : std::nullopt;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > kLongestInputFile)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

Bio MemoryOf(const std::string& bytes)
{
    return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())), &BIO_free);
}

// The SM2 private key of a PEM text; null when it holds none.
ofdSign::PKey Sm2PrivateKey(const std::string& pem)
{
    const Bio in = MemoryOf(pem);
    EVP_PKEY* key = in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr;
    const ofdSign::PKey owned(key, &EVP_PKEY_free);
    return key && EVP_PKEY_is_a(key, "SM2") ? owned : nullptr;
}

bool KeyMatches(const std::string& certificateDer, EVP_PKEY* key)
{
    const auto* p = reinterpret_cast<const unsigned char*>(certificateDer.data());
    const std::unique_ptr<X509, decltype(&X509_free)> cert(
        d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())), &X509_free);
    return cert && X509_check_private_key(cert.get(), key) == 1;
}

std::string SealText(const std::string& seal)
{
    const std::unique_ptr<char[]> base64(ofdPublic::Base64Coder::Encode(
        reinterpret_cast<const unsigned char*>(seal.data()), 0, static_cast<int>(seal.size())));
    return base64 ? std::string(base64.get()) + kSealSeparator : "";
}

// A seal in the GB/T 38540 or the GM/T 0031 layout.
bool IsSeal(const std::string& seal)
{
    return ofdAlg::GMSealParser().LayoutOfSeal(ofdAlg::Bytes(seal.begin(), seal.end())) != ofdAlg::SealLayout::Unknown;
}

// The seal, certificate and key files of `softkey create`; a message when one is not usable.
std::string ReadContent(const SoftKeyOptions& o, TokenContent& content)
{
    std::string seal;
    std::string cert;
    std::string key;
    if (!ReadFile(o.seal, seal))
        return "无法读取印章文件 " + o.seal;
    if (!ReadFile(o.cert, cert))
        return "无法读取证书文件 " + o.cert;
    if (!ReadFile(o.key, key))
        return "无法读取私钥文件 " + o.key;
    if (!IsSeal(seal))
        return o.seal + " 不是GB/T 38540或GM/T 0031格式的印章";
    content.certificateDer = CertificateDer(cert);
    if (content.certificateDer.empty())
        return o.cert + " 不是PEM或DER格式的证书";
    content.key = Sm2PrivateKey(key);
    if (!content.key)
        return o.key + " 不是PEM格式的SM2私钥";
    if (!KeyMatches(content.certificateDer, content.key.get()))
        return "私钥与证书不匹配";
    content.sealText = SealText(seal);
    return "";
}

// Points of a five-pointed star around `center`, one point upwards.
QPolygonF Star(const QPointF& center, qreal outer)
{
    const qreal inner = outer * 0.382;
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        star << center + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return star;
}

// The characters of `text` upright along the upper arc of a circle of `radius` around the centre.
void DrawArcText(QPainter& painter, const QString& text, qreal radius, qreal spanDegrees)
{
    const qreal step = text.size() > 1 ? spanDegrees / (text.size() - 1) : 0;
    for (int i = 0; i < text.size(); ++i) {
        painter.save();
        painter.rotate(-spanDegrees / 2 + step * i);
        const QRectF cell(-radius / 4, -radius, radius / 2, radius / 3);
        painter.drawText(cell, Qt::AlignCenter, text.mid(i, 1));
        painter.restore();
    }
}

// How much of each pixel the seal covers: a ring, a star in the middle and the seal name along the top.
QImage DemoSealCoverage()
{
    QImage coverage(kDemoPictureSize, kDemoPictureSize, QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = kDemoPictureSize / 2.0;
    painter.translate(half, half);
    painter.setPen(QPen(Qt::black, kDemoPictureSize / 30.0));
    painter.drawEllipse(QPointF(0, 0), half * 0.92, half * 0.92);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(Star(QPointF(0, 0), half * 0.3));
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(half * 0.26));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    DrawArcText(painter, QString::fromUtf8(kDemoSealName), half * 0.8, 180);
    painter.end();
    return coverage;
}

// The seal red at every coverage level. One colour in a palette keeps the PNG small.
QImage InSealRed(const QImage& coverage)
{
    QImage picture(coverage.size(), QImage::Format_Indexed8);
    QVector<QRgb> palette;
    for (int alpha = 0; alpha < 256; ++alpha)
        palette << qRgba(0xD7, 0x1A, 0x1A, alpha);
    picture.setColorTable(palette);
    for (int y = 0; y < coverage.height(); ++y)
        std::memcpy(picture.scanLine(y), coverage.constScanLine(y), static_cast<size_t>(coverage.width()));
    return picture;
}

std::string PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// "YYMMDDhhmmssZ", `days` from now.
std::string UtcTimeText(long days)
{
    const std::time_t when = std::time(nullptr) + days * 24 * 60 * 60;
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%y%m%d%H%M%SZ", &utc);
    return text;
}

// A fresh issuer, a holder certified by it and a demonstration seal the issuer signed, in the
// layout asked for, naming the holder's certificate.
TokenContent DemoContent(const std::string& layout)
{
    const ofdSign::PKey issuerKey = ofdSign::MakeSm2Key();
    ofdSign::CertSpec issuer;
    issuer.subject = {{"C", "CN"}, {"O", "SolvaneOFD"}, {"CN", kDemoIssuer}};
    issuer.validDays = kDemoValidDays;
    const std::string issuerCert = ofdSign::MakeCertificate(issuer, issuerKey.get());

    TokenContent content;
    content.makerCertificateDer = issuerCert;
    content.key = ofdSign::MakeSm2Key();
    ofdSign::CertSpec holder;
    holder.subject = {{"C", "CN"}, {"O", "SolvaneOFD"}, {"CN", kDemoHolder}};
    holder.serial = 2;
    holder.validDays = kDemoValidDays;
    content.certificateDer = ofdSign::MakeCertificate(holder, content.key.get(), issuerKey.get(), &issuer);

    ofdSign::SealSpec sealSpec;
    sealSpec.name = kDemoSealName;
    // Valid from now for as long as the certificates, so its stamps pass every check.
    sealSpec.createDate = UtcTimeText(0);
    sealSpec.validStart = sealSpec.createDate;
    sealSpec.validEnd = UtcTimeText(kDemoValidDays);
    sealSpec.certList = {content.certificateDer};
    sealSpec.picture = PngOf(InSealRed(DemoSealCoverage()));
    content.sealText = SealText(layout == "gm" ? ofdSign::MakeGmSeal(sealSpec, issuerCert, issuerKey.get())
                                               : ofdSign::MakeGbSeal(sealSpec, issuerCert, issuerKey.get()));
    return content;
}

std::string AlreadyHoldsAKey(const std::string& folder)
{
    return folder + " 中已有软件UKey，未作改动；如要替换它，请加 --force";
}

// The login container and, right after it, the signing container; both hold the signer's key.
std::string WriteToken(const SoftKeyOptions& o, const TokenContent& content)
{
    const std::string keyPem = ofdSign::PrivateKeyPem(content.key.get());
    const std::vector<softkey::Container> containers = {
        {kLoginContainer, content.certificateDer, keyPem},
        {kSigningContainer, content.certificateDer, keyPem},
    };
    const softkey::CreateResult result = keyPem.empty()
        ? softkey::CreateResult::Unusable
        : softkey::CreateToken(o.folder, containers, content.sealText, o.pin, o.force);
    switch (result) {
    case softkey::CreateResult::Created:
        return "";
    case softkey::CreateResult::KeyExists:
        return AlreadyHoldsAKey(o.folder);
    case softkey::CreateResult::Unusable:
    case softkey::CreateResult::NotWritten:
        break;
    }
    return "无法在 " + o.folder + " 创建软件UKey";
}

// Stamps made with the demo key verify as valid on this user's machine only: its issuer goes
// into the user's trust folder, and nowhere else.
int TrustDemoMaker(const std::string& makerDer)
{
    const std::string folder = ofdSession::DefaultTrustFolder();
    std::string error;
    if (!ofdSession::AddTrusted(folder, std::vector<unsigned char>(makerDer.begin(), makerDer.end()), &error)) {
        std::cerr << "无法把演示制章者证书加入信任库：" << error << "\n";
        return ExitFailure;
    }
    std::cout << "已把演示制章者证书（" << kDemoIssuer << "）加入信任库：" << folder << "\n";
    return ExitOk;
}

}  // namespace

int RunSoftKeyCommand(const std::vector<std::string>& args)
{
    const std::optional<SoftKeyOptions> options = ParseOptions(args);
    if (!options)
        return ExitUsage;
    TokenContent content;
    std::string message;
    // Checked first so that nothing is made in vain; the key library checks again as it writes.
    if (!options->force && softkey::HoldsKey(options->folder))
        message = AlreadyHoldsAKey(options->folder);
    else if (options->action == "demo")
        content = DemoContent(options->layout);
    else
        message = ReadContent(*options, content);
    if (message.empty())
        message = WriteToken(*options, content);
    if (!message.empty()) {
        std::cerr << message << "\n";
        return ExitCannotOpen;
    }
    std::cout << "已创建软件UKey：" << options->folder << "（容器 " << kLoginContainer << "、" << kSigningContainer
              << "）\n";
    return content.makerCertificateDer.empty() ? ExitOk : TrustDemoMaker(content.makerCertificateDer);
}
