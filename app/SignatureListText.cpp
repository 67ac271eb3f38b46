/*
 * Builds the tab-separated text the signature tree is filled from. Reports are walked in their
 * given order, and each picks its signature by its number counted from 1. Every stamp of that
 * signature becomes a group of five lines from StampGroup.
 */
#include "SignatureListText.h"

#include "Ofd_Global.h"
#include "SignatureVerdict.h"

namespace {

QString StampGroup(const ofdBase::OFDReader& reader, const ofdSession::SignatureReport& report,
                   const ofdBase::StampAnnot& stamp)
{
    const std::string pageId = stamp.GetPageRef().ToString();
    const QString fields = QString("\tSeal\t%1\t%2\n")
                               .arg(QString::fromStdString(pageId))
                               .arg(static_cast<double>(stamp.GetBoundary().GetRawLY()), 0, 'g', 6);
    const SignatureVerdict::Status status = SignatureVerdict::StatusOf(report);
    const QString indent = "   ";
    // Each of the five lines ends with the same fields. The page is shown counting from 1, one
    // more than the index FindPage gives.
    return QString::fromStdString(report.signer) + SignatureVerdict::Marker(status) + fields
         + indent + SignatureVerdict::ListText(status) + fields
         + indent + "类型：签章" + fields
         + indent + "时间：" + Ofd_Global::UTCTimeToDateString(QString::fromStdString(report.time)) + fields
         + indent + QString("域：位于第%1页").arg(reader.FindPage(pageId) + 1) + fields;
}

}  // namespace

QString SignatureListText(const ofdBase::OFDReader& reader, const std::vector<ofdSession::SignatureReport>& reports)
{
    QString text;
    const auto& signatures = reader.GetSignatureList();
    for (const ofdSession::SignatureReport& report : reports) {
        // A report numbered outside 1..signature count adds nothing: with two signatures, report 3
        // is skipped.
        if (report.index < 1 || report.index > static_cast<int>(signatures.size()))
            continue;
        const ofdBase::SignedInfo& info = signatures[static_cast<size_t>(report.index) - 1].GetSignedInfo();
        for (const ofdBase::StampAnnot& stamp : info.GetStampAnnots())
            text += StampGroup(reader, report, stamp);
    }
    return text;
}
