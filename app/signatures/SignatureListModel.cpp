/*
 * Presents verified signatures as a two-level tree for a list view: one row per signature, with
 * four detail lines beneath it. Each entry is built once from the report and from the signed info
 * of the same signature, which also gives the page and seal box to jump to. Internal ids of the
 * indexes tell the two levels apart, and data() serves the text, icons, jump target and signature
 * number by role.
 */
#include "SignatureListModel.h"

#include "Ctm.h"
#include "Ofd_Global.h"
#include "SignatureVerdict.h"

#include <QIcon>

#include <algorithm>

namespace {

// Child rows carry the row of their signature plus one; signature rows carry 0.
constexpr quintptr kSignatureRow = 0;

// "位于第1页", "位于第1、2、3页", or that it is shown on no page.
QString PlaceText(const std::vector<int>& pages)
{
    if (pages.empty())
        return "不在页面上显示";
    QStringList numbers;
    for (int page : pages)
        numbers.append(QString::number(page + 1));
    return QString("位于第%1页").arg(numbers.join("、"));
}

}  // namespace

SignatureListModel::SignatureListModel(const ofdBase::OFDReader& document,
                                       const std::vector<ofdSession::SignatureReport>& reports, QObject* parent)
    : QAbstractItemModel(parent)
{
    // Reports whose number is outside the document's signatures are skipped, so every row has
    // signed info to read.
    for (const ofdSession::SignatureReport& report : reports)
        if (report.index >= 1 && report.index <= document.GetSignatureCount())
            m_entries.push_back(EntryOf(document, report));
}

SignatureListModel::Entry SignatureListModel::EntryOf(const ofdBase::OFDReader& document,
                                                      const ofdSession::SignatureReport& report)
{
    Entry entry;
    entry.report = report;
    // A signature whose certificate cannot be read has no name; its row still says so.
    entry.signer = report.signer.empty() ? QString("（签名者未知）") : QString::fromStdString(report.signer);
    // Report numbers count from 1, so report 1 reads the first signature of the list.
    const ofdBase::SignedInfo& info = document.GetSignatureList()[static_cast<size_t>(report.index) - 1].GetSignedInfo();
    std::vector<int> pages;
    for (const ofdBase::StampAnnot& stamp : info.GetStampAnnots()) {
        const int page = document.FindPage(stamp.GetPageRef().ToString());
        // Stamps on pages that cannot be found, and further stamps on a page already listed, are
        // skipped; stamps on pages 0, 0 and 2 give pages 0 and 2.
        if (page < 0 || std::find(pages.begin(), pages.end(), page) != pages.end())
            continue;
        // The first stamp found on a page sets where a click on the row leads.
        if (pages.empty()) {
            entry.target.pageIndex = page;
            entry.target.sealBoxMm = ofdRender::BoxRect(stamp.GetBoundary());
        }
        pages.push_back(page);
    }
    // The signature counts as a seal when it has any stamp annotation, even one on no page that
    // was found.
    const bool sealed = !info.GetStampAnnots().empty();
    entry.lines = QStringList{SignatureVerdict::ListText(report),
                              QString("类型：") + (sealed ? "签章" : "数字签名"),
                              "时间：" + Ofd_Global::UTCTimeToDateString(QString::fromStdString(report.time)),
                              "域：" + PlaceText(pages)};
    return entry;
}

QModelIndex SignatureListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // Child rows store their signature's row plus one, so the lines of signature row 2 get id 3,
    // and 0 stays free for signature rows.
    return createIndex(row, column, parent.isValid() ? static_cast<quintptr>(parent.row()) + 1 : kSignatureRow);
}

QModelIndex SignatureListModel::parent(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == kSignatureRow)
        return QModelIndex();
    // Turns the id back into the signature row: id 3 gives row 2.
    return createIndex(static_cast<int>(index.internalId() - 1), 0, kSignatureRow);
}

int SignatureListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_entries.size());
    // Only column 0 of a signature row has children; detail lines have none, which keeps the tree
    // two levels deep.
    if (parent.column() > 0 || parent.internalId() != kSignatureRow)
        return 0;
    return m_entries[static_cast<size_t>(parent.row())].lines.size();
}

int SignatureListModel::columnCount(const QModelIndex&) const { return 1; }

QVariant SignatureListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool signatureRow = index.internalId() == kSignatureRow;
    // Detail lines find their entry through the id, and signature rows through their own row.
    const Entry& entry = m_entries[static_cast<size_t>(signatureRow ? index.row() : index.internalId() - 1)];
    const SignatureVerdict::Status status = SignatureVerdict::StatusOf(entry.report);
    switch (role) {
    case Qt::DisplayRole:
        return signatureRow ? entry.signer : entry.lines.value(index.row());
    case Qt::ToolTipRole:
        return signatureRow ? entry.signer + "\n" + SignatureVerdict::ListText(entry.report)
                            : entry.lines.value(index.row());
    case Qt::DecorationRole:
        return QIcon(signatureRow ? SignatureVerdict::IconOf(status) : QString(":/images/res/signature.png"));
    case TargetRole:
        return QVariant::fromValue(entry.target);
    // The signature's number from 1, as the report carries it.
    case SignatureNumberRole:
        return entry.report.index;
    default:
        return QVariant();
    }
}
