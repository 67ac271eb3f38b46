#include "Attachments.h"
#include "STBase.h"
#include "XmlHelper.h"
#include "XmlNames.h"

#include <cstring>

namespace ofdBase {

namespace {

using tinyxml2::XMLElement;

CT_Attachment ReadAttachment(const XMLElement* element)
{
    CT_Attachment attachment;
    attachment.SetID(xml::AttrOr(element, "ID"));
    attachment.SetAttachmentName(xml::AttrOr(element, "Name"));
    attachment.SetFormat(xml::AttrOr(element, "Format"));
    attachment.SetCreationDate(xml::AttrOr(element, "CreationDate"));
    attachment.SetModDate(xml::AttrOr(element, "ModDate"));
    // A missing size is recorded as -1 so that it differs from a written zero.
    const char* size = xml::Attr(element, "Size");
    attachment.SetSize(size ? STBase::LeadingDouble(size) : -1.0);
    attachment.SetVisible(xml::AttrOr(element, "Visible"));
    attachment.SetUsage(xml::AttrOr(element, "Usage"));
    // Without a FileLoc element the attachment has no location; readers of the list decide.
    if (const XMLElement* loc = xml::FirstChild(element, "FileLoc"))
        attachment.SetFileLoc(ST_Loc(xml::Text(loc)));
    return attachment;
}

// The element's own text; null when it has none (an empty or nested-only element).
const char* OwnText(const XMLElement* element)
{
    return element ? element->GetText() : nullptr;
}

// The model names carry the writer's usual prefix; the file may use any other.
const XMLElement* FieldElement(const XMLElement* holder, const char* modelName)
{
    return xml::FirstChild(holder, xml::LocalName(modelName));
}

void ReadInvoiceFields(const XMLElement* root, OriginalInvoice& invoice)
{
    for (int i = 0; i < kInvoiceFieldCount; ++i) {
        const auto field = static_cast<InvoiceField>(i);
        const char* group = OriginalInvoice::GroupName(field);
        const XMLElement* holder = group ? FieldElement(root, group) : root;
        if (const char* text = OwnText(FieldElement(holder, OriginalInvoice::ElementName(field))))
            invoice.SetField(field, text);
    }
}

FpGoodsInfo ReadGoodsLine(const XMLElement* element)
{
    FpGoodsInfo goods;
    for (int i = 0; i < kGoodsFieldCount; ++i) {
        const auto field = static_cast<GoodsField>(i);
        if (const char* text = OwnText(FieldElement(element, FpGoodsInfo::ElementName(field))))
            goods.SetField(field, text);
    }
    return goods;
}

// An e-invoice file names itself by its root, "eInvoice" with any prefix, or by the
// e-invoice schema's namespace; other XML (a bank receipt, an order) is no invoice.
bool IsInvoiceRoot(const XMLElement* root)
{
    if (!root || xml::NameIs(root, "eInvoice"))
        return root != nullptr;
    for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a; a = a->Next()) {
        if (std::strncmp(a->Name(), "xmlns", 5) == 0 && std::strstr(a->Value(), "e-invoice"))
            return true;
    }
    return false;
}

}  // namespace

bool XmlHelper::DecodeAttachments(Attachments& attachments) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* root = doc.RootElement();
    for (const XMLElement* e = xml::FirstChild(root, "Attachment"); e; e = xml::NextSibling(e, "Attachment"))
        attachments.AddAttachment(ReadAttachment(e));
    return true;
}

bool XmlHelper::DecodeAttachmentFile(OriginalInvoice& invoice) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* root = doc.RootElement();
    if (!IsInvoiceRoot(root))
        return false;
    ReadInvoiceFields(root, invoice);
    const XMLElement* goodsList = xml::FirstChild(root, "GoodsInfos");
    for (const XMLElement* e = xml::FirstChild(goodsList, "GoodsInfo"); e; e = xml::NextSibling(e, "GoodsInfo"))
        invoice.AddGoodsInfo(ReadGoodsLine(e));
    return true;
}

}  // namespace ofdBase
