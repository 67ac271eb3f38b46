/*
 * Turns the bytes of a seal or signed-value file into a SealReport. ReadSealBytes tries four
 * parses in a fixed order; the first parser returning 0 wins. FromGbSeal or FromGmSeal copies that
 * reading's seal fields, and SetCertificate decodes the DER certificate that came with it.
 * FormatTime and FormatCertificateTime render times in UTC.
 */
#include "SealReport.h"

#include "Der.h"
#include "GMSealParser.h"
#include "TransformEntityMgr.h"

#include <ctime>

namespace {

using ofdAlg::Bytes;

void SetCertificate(const Bytes& der, SealReport& report)
{
    // The DER bytes are handed to the decoder as a std::string holding the same bytes.
    ofdAlg::TransformEntityMgr().transformCertDataWithBin(report.certificate, std::string(der.begin(), der.end()));
}

SealReport FromGmSeal(const ofdAlg::Struct_SES_SESEAL& seal, const char* kind)
{
    SealReport report;
    report.layout = "GMStamp";
    report.kind = kind;
    report.name = seal.name;
    report.esID = seal.esID;
    report.pictureType = seal.pictureType;
    report.width = seal.width;
    report.height = seal.height;
    report.validStart = seal.validStart;
    report.validEnd = seal.validEnd;
    return report;
}

SealReport FromGbSeal(const ofdAlg::GB_SESEAL& seal, const char* kind)
{
    const ofdAlg::GB_SES_SEALINFO& info = seal.sealInfo;
    SealReport report;
    report.layout = "GBStamp";
    report.kind = kind;
    report.name = info.property.name;
    report.esID = info.esID;
    report.pictureType = info.picture.type;
    report.width = info.picture.width;
    report.height = info.picture.height;
    report.validStart = info.property.validStart;
    report.validEnd = info.property.validEnd;
    return report;
}

}  // namespace

std::optional<SealReport> ReadSealFile(const std::string& path)
{
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // readFileData allocates the buffer. It is copied into a vector and released with delete[]
    // before parsing.
    if (!ofdAlg::TransformEntityMgr().readFileData(path, buffer, length))
        return std::nullopt;
    const Bytes bytes(buffer, buffer + length);
    delete[] buffer;
    return ReadSealBytes(bytes);
}

std::optional<SealReport> ReadSealBytes(const std::vector<unsigned char>& bytes)
{
    const ofdAlg::GMSealParser parser;

    // Signed values are tried before bare seals, and the GB layout before the GM layout within
    // each. Bytes that more than one parser accepts get the earliest reading, which fixes both the
    // report's layout and its kind.
    ofdAlg::GB_SES_SIGNATURE gbValue;
    if (parser.Func_AnalySESignature(bytes.data(), bytes.size(), &gbValue) == 0) {
        // Within a GB signed value, the seal sits under toSign.eseal. The certificate taken from
        // the value is the signer's, not the seal issuer's.
        SealReport report = FromGbSeal(gbValue.toSign.eseal, "signedValue");
        SetCertificate(gbValue.cert, report);
        return report;
    }
    ofdAlg::Struct_SES_SIGNATURE gmValue;
    if (parser.Func_AnalySESignature(bytes.data(), bytes.size(), &gmValue) == 0) {
        SealReport report = FromGmSeal(gmValue.eseal, "signedValue");
        SetCertificate(gmValue.cert, report);
        return report;
    }
    ofdAlg::GB_SESEAL gbSeal;
    if (parser.Func_AnalySESeal_GB(bytes.data(), bytes.size(), &gbSeal) == 0) {
        SealReport report = FromGbSeal(gbSeal, "seal");
        SetCertificate(gbSeal.cert, report);
        return report;
    }
    ofdAlg::Struct_SES_SESEAL gmSeal;
    if (parser.Func_AnalySESeal_GMT0031(bytes.data(), bytes.size(), &gmSeal) == 0) {
        SealReport report = FromGmSeal(gmSeal, "seal");
        SetCertificate(gmSeal.cert, report);
        return report;
    }
    return std::nullopt;
}

std::string FormatTime(long long secondsSinceEpoch)
{
    const std::time_t seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    // A time that gmtime_r cannot convert yields an empty string instead of a date.
    if (!gmtime_r(&seconds, &utc))
        return {};
    char text[32];
    // For example, 0 seconds formats as "1970-01-01 00:00:00", which is 19 characters and fits the
    // 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

std::string FormatCertificateTime(const ofdAlg::Asn1Data& time)
{
    int error = 0;
    // Any conversion error, such as an unset or malformed time, gives an empty string.
    const long long seconds = ofdAlg::Asn1TimeToSeconds(time.type, time.data, &error);
    return error == 0 ? FormatTime(seconds) : std::string();
}
