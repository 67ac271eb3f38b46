#include "VerifyCommand.h"

#include "CertificateText.h"
#include "ExitCodes.h"
#include "FileArguments.h"
#include "JsonWriter.h"
#include "OFDReader.h"
#include "OFDStamper.h"
#include "OpenedPackage.h"
#include "TransformEntityMgr.h"

#include <iostream>

namespace {

struct SignatureLine {
    int index = 0;
    ofdBase::VerifyResult result;
    std::string signer;
    std::string time;
    std::string digest;
    std::string method;
    int page = 0;
};

SignatureLine Check(ofdBase::OFDReader& reader, int index)
{
    SignatureLine line;
    line.index = index;
    line.result = ofdBase::OFDStamper(&reader).VerifySignatureDetails(index);
    ofdAlg::Certificate certificate;
    if (!line.result.signerCertificate.empty()
        && ofdAlg::TransformEntityMgr().transformCertDataWithBin(certificate, line.result.signerCertificate))
        line.signer = ofdAlg::CommonName(certificate);
    const ofdBase::SignedInfo& info = reader.GetSignatureList()[static_cast<size_t>(index) - 1].GetSignedInfo();
    line.time = info.GetSignatureDateTime();
    line.digest = ofdAlg::AlgorithmName(info.GetReferences().GetCheckMethod());
    line.method = ofdAlg::AlgorithmName(info.GetSignatureMethod());
    if (!info.GetStampAnnots().empty())
        line.page = reader.GetPageIndex(info.GetStampAnnots().front().GetPageRef().ToString());
    return line;
}

void PrintText(const std::vector<SignatureLine>& lines)
{
    if (lines.empty())
        std::cout << "没有签章\n";
    for (const SignatureLine& l : lines) {
        std::cout << "签章 " << l.index << "：" << (l.result.valid ? "有效" : "无效") << "，" << l.result.layout
                  << "，签名者 " << l.signer << "，时间 " << l.time << "，摘要算法 " << l.digest << "，签名算法 "
                  << l.method << "，第 " << l.page << " 页\n";
    }
}

void PrintJson(const std::vector<SignatureLine>& lines)
{
    JsonWriter json;
    json.BeginObject().BeginArray("signatures");
    for (const SignatureLine& l : lines) {
        json.BeginObject()
            .Field("index", static_cast<long long>(l.index))
            .Field("valid", l.result.valid)
            .Field("layout", l.result.layout)
            .Field("signer", l.signer)
            .Field("time", l.time)
            .Field("digest", l.digest)
            .Field("method", l.method)
            .Field("page", static_cast<long long>(l.page))
            .Field("scheme", l.result.scheme)
            .EndObject();
    }
    json.EndArray().EndObject();
    std::cout << json.Text() << "\n";
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args)
{
    const std::optional<FileArguments> parsed = ParseFileArguments(args);
    if (!parsed)
        return ExitUsage;
    const std::string& file = parsed->file;
    const bool asJson = parsed->asJson;
    OpenedPackage package(file);
    if (!package.IsOpen()) {
        std::cerr << package.Error() << "\n";
        return ExitCannotOpen;
    }
    ofdBase::OFDReader& reader = package.Reader();
    std::vector<SignatureLine> lines;
    bool allValid = true;
    for (int i = 1; i <= reader.GetSignatureCount(); ++i) {
        lines.push_back(Check(reader, i));
        allValid = allValid && lines.back().result.valid;
    }
    asJson ? PrintJson(lines) : PrintText(lines);
    return allValid ? ExitOk : ExitFailure;
}
