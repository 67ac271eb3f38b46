/*
 * Builds the tab-separated text of the signature tree. Each report whose number names one of the
 * reader's signatures gives one five-line group per stamp annotation, or a single group of type
 * Signature when the signature has no stamp. Group writes the lines and ends every line of a group
 * with the same field suffix, so all five lead to the same target. StampGroup builds that suffix
 * from the stamp's page ID and box top, and names the page by its position counted from 1.
 */
#include "SignatureListText.h"

#include "Ofd_Global.h"
#include "SignatureVerdict.h"

namespace {

// The five lines of one seal, or of a signature shown on no page, each ending in `fields`.
QString Group(const ofdSession::SignatureReport& report, const QString& fields, const QString& type,
              const QString& place)
{
    // The verdict chooses both the marker after the signer and the wording of the second line.
    const SignatureVerdict::Status status = SignatureVerdict::StatusOf(report);
    // A signature whose certificate cannot be read has no name; its row still says so.
    const QString signer = report.signer.empty() ? QString("（签名者未知）") : QString::fromStdString(report.signer);
    const QString indent = "   ";
    return signer + SignatureVerdict::Marker(status) + fields
         + indent + SignatureVerdict::ListText(status) + fields
         + indent + "类型：" + type + fields
         + indent + "时间：" + Ofd_Global::UTCTimeToDateString(QString::fromStdString(report.time)) + fields
         + indent + "域：" + place + fields;
}

QString StampGroup(const ofdBase::OFDReader& reader, const ofdSession::SignatureReport& report,
                   const ofdBase::StampAnnot& stamp)
{
    const std::string pageId = stamp.GetPageRef().ToString();
    // Tabs keep the display text in front of the first tab. The second field is the raw top edge
    // of the stamp's boundary with up to 6 significant digits, so 12.5 is written as "12.5".
    const QString fields = QString("\tSeal\t%1\t%2\n")
                               .arg(QString::fromStdString(pageId))
                               .arg(static_cast<double>(stamp.GetBoundary().GetRawLY()), 0, 'g', 6);
    // FindPage gives an index counted from 0, and adding one gives the page number people read:
    // index 0 shows as 第1页.
    return Group(report, fields, "签章", QString("位于第%1页").arg(reader.FindPage(pageId) + 1));
}

}  // namespace

QString SignatureListText(const ofdBase::OFDReader& reader, const std::vector<ofdSession::SignatureReport>& reports)
{
    QString text;
    const auto& signatures = reader.GetSignatureList();
    for (const ofdSession::SignatureReport& report : reports) {
        // Reports are numbered from 1, so a number outside 1..size is skipped instead of being
        // used as an index. Index 0, or size+1, is skipped.
        if (report.index < 1 || report.index > static_cast<int>(signatures.size()))
            continue;
        const ofdBase::SignedInfo& info = signatures[static_cast<size_t>(report.index) - 1].GetSignedInfo();
        for (const ofdBase::StampAnnot& stamp : info.GetStampAnnots())
            text += StampGroup(reader, report, stamp);
        // Without this, a signature with no stamp would write no line at all. Its fields carry 0
        // and 0 where a seal has its page and position.
        if (info.GetStampAnnots().empty())
            text += Group(report, "\tSignature\t0\t0\n", "数字签名", "不在页面上显示");
    }
    return text;
}
