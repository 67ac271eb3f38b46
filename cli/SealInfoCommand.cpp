/*
 * Runs the `sealinfo` command. It parses the file arguments, checks that the file exists, and
 * reads it as a seal or signed-value file through ReadSealFile. It then prints the result to
 * standard output, either as Chinese text lines or as one JSON object. Failures go to standard
 * error and map to ExitUsage or ExitCannotOpen.
 */
#include "SealInfoCommand.h"

#include "CertificateText.h"
#include "ExitCodes.h"
#include "FileArguments.h"
#include "JsonWriter.h"
#include "SealReport.h"

#include <sys/stat.h>

#include <iostream>

namespace {

void PrintText(const SealReport& r)
{
    const ofdAlg::Certificate& c = r.certificate;
    // Any kind other than "seal" is labelled as a signed value. The certificate heading likewise
    // switches between the issuer's certificate and the signer's.
    std::cout << "格式：" << r.layout << "（" << (r.kind == "seal" ? "印章" : "签名值") << "）\n"
              << "印章名称：" << r.name << "\n印章编码：" << r.esID << "\n图片类型：" << r.pictureType
              << "\n印章尺寸：" << r.width << " × " << r.height << " 毫米\n"
              << "印章有效期：" << FormatTime(r.validStart) << " 至 " << FormatTime(r.validEnd) << "\n"
              << (r.kind == "seal" ? "颁发者证书" : "签名者证书") << "：\n"
              << "  主题：" << ofdAlg::SubjectText(c) << "\n  颁发者：" << ofdAlg::IssuerText(c)
              << "\n  序列号：" << ofdAlg::HexString(c.tbsCertificate.serialNumber.data)
              << "\n  CN：" << ofdAlg::CommonName(c)
              << "\n  有效期：" << FormatCertificateTime(c.tbsCertificate.validity.notBefore) << " 至 "
              << FormatCertificateTime(c.tbsCertificate.validity.notAfter) << "\n";
}

void PrintJson(const SealReport& r)
{
    const ofdAlg::Certificate& c = r.certificate;
    JsonWriter json;
    // The JSON carries the certificate's validity times but not the seal's own validStart and
    // validEnd. The width and height are widened to long long for the writer.
    json.BeginObject()
        .Field("layout", r.layout)
        .Field("kind", r.kind)
        .Field("name", r.name)
        .Field("esID", r.esID)
        .Field("pictureType", r.pictureType)
        .Field("width", static_cast<long long>(r.width))
        .Field("height", static_cast<long long>(r.height))
        .Field("subject", ofdAlg::SubjectText(c))
        .Field("issuer", ofdAlg::IssuerText(c))
        .Field("serial", ofdAlg::HexString(c.tbsCertificate.serialNumber.data))
        .Field("cn", ofdAlg::CommonName(c))
        .Field("notBefore", FormatCertificateTime(c.tbsCertificate.validity.notBefore))
        .Field("notAfter", FormatCertificateTime(c.tbsCertificate.validity.notAfter))
        .EndObject();
    std::cout << json.Text() << "\n";
}

}  // namespace

int RunSealInfoCommand(const std::vector<std::string>& args)
{
    const std::optional<FileArguments> parsed = ParseFileArguments(args);
    if (!parsed)
        return ExitUsage;
    const std::string& file = parsed->file;
    const bool asJson = parsed->asJson;
    struct stat st;
    // The existence check runs before parsing so that a missing file gets its own message,
    // separate from a file that is not a seal. Both cases return ExitCannotOpen.
    if (::stat(file.c_str(), &st) != 0) {
        std::cerr << "无法读取 " << file << "：文件不存在\n";
        return ExitCannotOpen;
    }
    const std::optional<SealReport> report = ReadSealFile(file);
    if (!report) {
        std::cerr << "无法读取 " << file << "：不是印章文件或签名值文件\n";
        return ExitCannotOpen;
    }
    asJson ? PrintJson(*report) : PrintText(*report);
    return ExitOk;
}
