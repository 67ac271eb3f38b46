/*
 * Gathers what the document properties dialog shows from an open DocumentSession and turns it into
 * label/value rows. Of reads the file size, page count and page sizes, version, identifiers,
 * creator, creation date, fonts and signature count in one pass. Rows formats the general ones;
 * the font list is left for the caller to show.
 */
#include "DocumentProperties.h"

#include "AttachmentFiles.h"
#include "DocumentSession.h"
#include "Ofd_Global.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Pages compared with the first for "sizes vary"; enough to tell without reading them all.
constexpr int kComparedPages = 2000;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Empty values show the placeholder text instead of a blank cell.
QString Or(const QString& text) { return text.isEmpty() ? "未注明" : text; }

QSizeF SizeOf(const ofdBase::ST_Box& box) { return QSizeF(box.GetRawWidth(), box.GetRawHeight()); }

}  // namespace

DocumentProperties DocumentProperties::Of(const ofdSession::DocumentSession& session)
{
    DocumentProperties properties;
    const auto document = session.Document();
    properties.file = QString::fromStdString(session.FilePath());
    properties.bytes = QFileInfo(properties.file).size();
    properties.pages = session.PageCount();
    properties.firstPageMm = SizeOf(session.PageBox(0));
    // Starts at page 1 because page 0 is the reference. It stops at the first page whose size
    // differs or at kComparedPages, so pages that differ only after page 2000 are not noticed.
    for (int page = 1; page < std::min(properties.pages, kComparedPages) && !properties.pageSizesVary; ++page)
        properties.pageSizesVary = SizeOf(session.PageBox(page)) != properties.firstPageMm;
    const ofdBase::OFD& ofd = document->GetOFD();
    const ofdBase::CT_DocInfo& info = ofd.GetDocBody().GetDocInfo();
    properties.version = FromUtf8(ofd.GetVersion());
    properties.docId = FromUtf8(info.GetDocID());
    // Trimming drops the space when either part is missing; both missing leaves an empty string,
    // which Rows shows as the placeholder.
    properties.creator = (FromUtf8(info.GetOFDElementText("Creator")) + " " +
                          FromUtf8(info.GetOFDElementText("CreatorVersion"))).trimmed();
    properties.creationDate = Ofd_Global::UTCTimeToDateString(FromUtf8(info.GetOFDElementText("CreationDate")));
    // Fonts from the public resources come before those of the document resources; both are walked
    // through their common CT_Res base.
    for (const auto* resources : {static_cast<const ofdBase::CT_Res*>(&document->GetPublicRes()),
                                  static_cast<const ofdBase::CT_Res*>(&document->GetDocRes())}) {
        for (const ofdBase::Font& font : resources->GetFontList())
            properties.fonts.push_back({FromUtf8(font.GetName()), FromUtf8(font.GetFamilyName()),
                                        !font.GetFontFileText().empty()});
    }
    properties.signatures = document->GetSignatureCount();
    return properties;
}

std::vector<std::pair<QString, QString>> DocumentProperties::Rows() const
{
    // Both dimensions get one decimal, e.g. 210 × 297 gives "210.0 × 297.0 毫米".
    const QString size = QString("%1 × %2 毫米").arg(firstPageMm.width(), 0, 'f', 1).arg(firstPageMm.height(), 0, 'f', 1);
    return {
        {"文件", file},
        {"文件大小", AttachmentFiles::SizeText(bytes)},
        {"页数", QString::number(pages)},
        {"页面大小", pageSizesVary ? size + "（各页大小不同）" : size},
        {"OFD版本", Or(version)},
        {"生成软件", Or(creator)},
        {"创建时间", Or(creationDate)},
        {"文档标识", Or(docId)},
        {"签章数量", QString::number(signatures)},
    };
}
