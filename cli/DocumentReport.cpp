/*
 * Fills a DocumentReport from a loaded OFDReader, one helper per section. MakeDocumentReport calls
 * the helpers in a fixed order, so fonts from public resources come before fonts from document
 * resources, and the annotation list ends up sorted by page. Whether a font, attachment or signed
 * value is present is decided by checking that the path the reader gives is an existing regular
 * file.
 */
#include "DocumentReport.h"

#include "OFDReader.h"
#include "PackageLoc.h"

#include <algorithm>

namespace {

// Counts outline entries at every depth. For example, two top-level entries, one of them with
// three children, give 2 + 3 = 5.
size_t CountEntries(const std::vector<ofdBase::CT_OutlineElem>& entries)
{
    size_t count = entries.size();
    for (const ofdBase::CT_OutlineElem& entry : entries)
        count += CountEntries(entry.GetOutlineElems());
    return count;
}

// The family name is used when it is set, otherwise the font's Name. A font counts as embedded
// only when the reader maps its ID to a path that is a regular file.
void AddFonts(const ofdBase::OFDReader& reader, const ofdBase::CT_Res& res, DocumentReport& report)
{
    for (const ofdBase::Font& font : res.GetFontList()) {
        const std::string file = reader.GetFontFile(font.GetID().c_str());
        report.fonts.push_back({font.GetID(), font.GetFamilyName().empty() ? font.GetName() : font.GetFamilyName(),
                                !file.empty() && ofdBase::IsRegularFile(file)});
    }
}

// Drops a namespace prefix, so "ofd:Name" becomes "Name". A name without a colon is returned as it
// is.
std::string LocalName(const std::string& name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Leaf elements as (name, text); groups such as the buyer and seller are flattened.
void CollectFields(const ofdBase::Element& element, DocumentReport::Fields& fields)
{
    for (const ofdBase::Element& child : element.GetElements()) {
        if (child.GetElements().empty())
            fields.emplace_back(LocalName(child.GetName()), child.GetText());
        else
            CollectFields(child, fields);
    }
}

// GoodsInfos is skipped among the invoice's own children and listed separately instead, with one
// Fields list per goods item, so goods do not mix into the invoice fields.
DocumentReport::InvoiceEntry MakeInvoiceEntry(const ofdBase::OriginalInvoice& invoice)
{
    DocumentReport::InvoiceEntry entry;
    for (const ofdBase::Element& child : invoice.GetElements()) {
        if (LocalName(child.GetName()) == "GoodsInfos")
            continue;
        if (child.GetElements().empty())
            entry.fields.emplace_back(LocalName(child.GetName()), child.GetText());
        else
            CollectFields(child, entry.fields);
    }
    for (const ofdBase::FpGoodsInfo& goods : invoice.GetGoodsInfos()) {
        entry.goods.emplace_back();
        CollectFields(goods, entry.goods.back());
    }
    return entry;
}

// The page's number (from 1), 0 when no page has that ID.
int PageNumberOf(const ofdBase::OFDReader& reader, const std::string& pageId)
{
    return reader.FindPage(pageId) + 1;
}

// Index entries for pages the document does not have, or whose file holds nothing, are left out.
void AddAnnotations(const ofdBase::OFDReader& reader, DocumentReport& report)
{
    for (const ofdBase::AnnPage& entry : reader.GetAnnotations().GetPages()) {
        // Annotation files are looked up by the file location that the index entry names.
        const auto found = reader.GetPageAnnots().find(entry.GetFileLoc().GetLoc());
        DocumentReport::AnnotationPage page;
        page.page = PageNumberOf(reader, entry.GetPageID().ToString());
        // This also drops entries whose page number came out as 0, that is, a page ID the document
        // lacks.
        if (found == reader.GetPageAnnots().end() || page.page == 0)
            continue;
        for (const ofdBase::Annot& annot : found->second.GetAnnots())
            page.types.push_back(annot.GetAttribute("Type"));
        if (!page.types.empty())
            report.annotations.push_back(page);
    }
    // The sort is stable, so several index entries for the same page keep their index order.
    std::stable_sort(report.annotations.begin(), report.annotations.end(),
                     [](const auto& a, const auto& b) { return a.page < b.page; });
}

void AddAttachments(const ofdBase::OFDReader& reader, DocumentReport& report)
{
    for (const ofdBase::CT_Attachment& attachment : reader.GetAttachments().GetAttachments()) {
        const std::string file = reader.GetAttachmentFile(attachment);
        report.attachments.push_back({attachment.GetAttachmentName(), attachment.GetFormat(), attachment.GetAttribute("Size"),
                                      !file.empty() && ofdBase::IsRegularFile(file)});
    }
    for (const auto& [path, invoice] : reader.GetInvoices())
        report.invoices.push_back(MakeInvoiceEntry(invoice));
}

void AddSignatures(const ofdBase::OFDReader& reader, DocumentReport& report)
{
    const auto& nodes = reader.GetSignatures().GetSignatureNodes();
    const auto& signatures = reader.GetSignatureList();
    // Signature nodes and parsed signatures are paired by index. The loop stops at the shorter
    // list, so extra entries in either list are not reported.
    for (size_t i = 0; i < signatures.size() && i < nodes.size(); ++i) {
        const auto& annots = signatures[i].GetSignedInfo().GetStampAnnots();
        DocumentReport::SignatureEntry entry;
        entry.id = nodes[i].GetID();
        entry.type = nodes[i].GetType();
        // Only the first stamp annotation gives the page and boundary. Without one, pageId stays
        // empty and the boundary stays default.
        if (!annots.empty()) {
            entry.pageId = annots.front().GetPageRef().ToString();
            entry.boundary = annots.front().GetBoundary();
        }
        const std::string signedValue = signatures[i].GetSignedValuePath();
        entry.signedValuePresent = !signedValue.empty() && ofdBase::IsRegularFile(signedValue);
        report.signatures.push_back(entry);
    }
}

}  // namespace

size_t DocumentReport::AnnotationCount() const
{
    size_t count = 0;
    for (const AnnotationPage& page : annotations)
        count += page.types.size();
    return count;
}

DocumentReport MakeDocumentReport(const ofdBase::OFDReader& reader)
{
    DocumentReport report;
    // Entry i of pageSizes belongs to page i, counted from 0.
    for (int i = 0; i < reader.GetPageCount(); ++i) {
        const ofdBase::ST_Box box = reader.GetPageSize(static_cast<unsigned>(i));
        report.pageSizes.emplace_back(box.GetRawWidth(), box.GetRawHeight());
    }
    report.templates = reader.GetTemplateList().size();
    AddFonts(reader, reader.GetPublicRes(), report);
    AddFonts(reader, reader.GetDocRes(), report);
    // Media from both the document and the public resources are counted together.
    report.media = reader.GetDocRes().GetMediaList().size() + reader.GetPublicRes().GetMediaList().size();
    report.outlineEntries = CountEntries(reader.GetDocument().GetOutlines().GetOutlineElems());
    report.droppedObjects = reader.GetDroppedObjectCount();
    report.pageErrors = reader.GetPageErrorCount();
    AddAnnotations(reader, report);
    AddAttachments(reader, report);
    AddSignatures(reader, report);
    report.warnings = reader.GetDiagnostics().List();
    return report;
}
