#include "SignatureReport.h"

#include "CertificateText.h"
#include "TransformEntityMgr.h"

namespace ofdSession {

SignatureReport MakeSignatureReport(const ofdBase::OFDReader& reader, int index, ofdBase::DigestCache& digests)
{
    return MakeSignatureReport(reader, index, digests, ofdBase::VerifyOptions());
}

SignatureReport MakeSignatureReport(const ofdBase::OFDReader& reader, int index, ofdBase::DigestCache& digests,
                                    const ofdBase::VerifyOptions& options)
{
    SignatureReport report;
    report.index = index;
    if (index < 1 || index > reader.GetSignatureCount())
        return report;
    report.result = ofdBase::OFDStamper(&reader).VerifySignatureDetails(index, options, &digests);
    ofdAlg::Certificate certificate;
    if (!report.result.signerCertificate.empty()
        && ofdAlg::TransformEntityMgr().transformCertDataWithBin(certificate, report.result.signerCertificate))
        report.signer = ofdAlg::CommonName(certificate);
    const ofdBase::SignedInfo& info = reader.GetSignatureList()[static_cast<size_t>(index) - 1].GetSignedInfo();
    report.time = info.GetSignatureDateTime();
    report.digest = ofdAlg::AlgorithmName(info.GetReferences().GetCheckMethod());
    report.method = ofdAlg::AlgorithmName(info.GetSignatureMethod());
    if (!info.GetStampAnnots().empty())
        report.page = reader.FindPage(info.GetStampAnnots().front().GetPageRef().ToString()) + 1;
    return report;
}

}  // namespace ofdSession
