#include "DocumentReport.h"

#include "OFDReader.h"
#include "PackageLoc.h"

namespace {

size_t CountEntries(const std::vector<ofdBase::CT_OutlineElem>& entries)
{
    size_t count = entries.size();
    for (const ofdBase::CT_OutlineElem& entry : entries)
        count += CountEntries(entry.GetOutlineElems());
    return count;
}

void AddFonts(const ofdBase::OFDReader& reader, const ofdBase::CT_Res& res, DocumentReport& report)
{
    for (const ofdBase::Font& font : res.GetFontList()) {
        const std::string file = reader.GetFontFile(font.GetID().c_str());
        report.fonts.push_back({font.GetID(), font.GetFamilyName().empty() ? font.GetName() : font.GetFamilyName(),
                                !file.empty() && ofdBase::IsRegularFile(file)});
    }
}

}  // namespace

DocumentReport MakeDocumentReport(const ofdBase::OFDReader& reader)
{
    DocumentReport report;
    for (int i = 0; i < reader.GetPageCount(); ++i) {
        const ofdBase::ST_Box box = reader.GetPageInfo(static_cast<unsigned>(i)).GetPageArea().GetPhysicalBox();
        report.pageSizes.emplace_back(box.GetRawWidth(), box.GetRawHeight());
    }
    report.templates = reader.GetTemplateList().size();
    AddFonts(reader, reader.GetPublicRes(), report);
    AddFonts(reader, reader.GetDocRes(), report);
    report.media = reader.GetDocRes().GetMediaList().size() + reader.GetPublicRes().GetMediaList().size();
    report.outlineEntries = CountEntries(reader.GetDocument().GetOutlines().GetOutlineElems());
    report.droppedObjects = reader.GetDroppedObjectCount();
    report.pageErrors = reader.GetPageErrorCount();
    return report;
}
