/*
 * Builds a SignatureReport for one signature. The two shorter overloads make a SignatureVerifier
 * from default or given options and the caller's digest cache, then hand it to the third. The
 * third runs the verifier and adds what identifies the signature to a person: the signer's common
 * name, signing time, algorithm names and the pages of its stamps.
 */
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
    return MakeSignatureReport(reader, ofdBase::SignatureVerifier(reader, options, digests), index);
}

SignatureReport MakeSignatureReport(const ofdBase::OFDReader& reader, const ofdBase::SignatureVerifier& verifier,
                                    int index)
{
    SignatureReport report;
    report.index = index;
    // The list is counted from 1, so entry index-1 is read below. An index outside the list
    // returns a report with only its index set and a default result.
    if (index < 1 || index > reader.GetSignatureCount())
        return report;
    report.result = verifier.Verify(index);
    ofdAlg::Certificate certificate;
    // The signer stays empty when verification gave no certificate or its bytes do not parse.
    if (!report.result.signerCertificate.empty()
        && ofdAlg::TransformEntityMgr().transformCertDataWithBin(certificate, report.result.signerCertificate))
        report.signer = ofdAlg::CommonName(certificate);
    const ofdBase::SignedInfo& info = reader.GetSignatureList()[static_cast<size_t>(index) - 1].GetSignedInfo();
    report.time = info.GetSignatureDateTime();
    report.digest = ofdAlg::AlgorithmName(info.GetReferences().GetCheckMethod());
    report.method = ofdAlg::AlgorithmName(info.GetSignatureMethod());
    for (const ofdBase::StampAnnot& stamp : info.GetStampAnnots()) {
        // FindPage counts from 0, so adding one gives the page counted from 1. A stamp whose page
        // reference is not found gives 0 or less and is skipped, so pages can be shorter than the
        // stamp annotations.
        const int page = reader.FindPage(stamp.GetPageRef().ToString()) + 1;
        if (page > 0)
            report.pages.push_back(page);
    }
    if (!report.pages.empty())
        report.page = report.pages.front();
    return report;
}

}  // namespace ofdSession
