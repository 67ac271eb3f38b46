/*
 * Implements the attachment list and the electronic-invoice data model on top of Element.
 * CT_Attachment keeps its metadata as attributes and its file location as a child; Attachments
 * wraps its "Attachment" children. Invoice and goods-line fields are addressed by enum through two
 * tables indexed by the enum value. Goods fields map to a child name; invoice fields map to a
 * child name plus an optional group element, fp:Buyer or fp:Seller, that holds them. Reads go
 * through FindChild and ChildText, which return empty text instead of throwing when a child or
 * group is missing, and writes create a missing group on demand.
 */
#include "Attachments.h"

#include "STBase.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>

namespace ofdBase {

namespace {

const char* const kGoodsInfos = "fp:GoodsInfos";
const char* const kGoodsInfo = "fp:GoodsInfo";
const char* const kBuyer = "fp:Buyer";
const char* const kSeller = "fp:Seller";

// A null group means the field is a direct child of the invoice element.
struct FieldPlace {
    const char* group;
    const char* name;
};

// Indexed by InvoiceField.
const FieldPlace kInvoiceFields[kInvoiceFieldCount] = {
    {nullptr, "fp:DocID"},
    {nullptr, "fp:InvoiceCode"},
    {nullptr, "fp:InvoiceNo"},
    {nullptr, "fp:TypeCode"},
    {nullptr, "fp:IssueDate"},
    {nullptr, "fp:InvoiceCheckCode"},
    {nullptr, "fp:MachineNo"},
    {nullptr, "fp:TaxControlCode"},
    {kBuyer, "fp:BuyerName"},
    {kBuyer, "fp:BuyerTaxID"},
    {kBuyer, "fp:BuyerAddrTel"},
    {kBuyer, "fp:BuyerFinancialAccount"},
    {nullptr, "fp:Tpvn"},
    {kSeller, "fp:SellerName"},
    {kSeller, "fp:SellerTaxID"},
    {kSeller, "fp:SellerAddrTel"},
    {kSeller, "fp:SellerFinancialAccount"},
    {kSeller, "fp:Issuea1"},
    {kSeller, "fp:Issuea2"},
    {nullptr, "fp:TaxInclusiveTotalAmount"},
    {nullptr, "fp:Note"},
    {nullptr, "fp:InvoiceClerk"},
    {nullptr, "fp:Payee"},
    {nullptr, "fp:Checker"},
    {nullptr, "fp:TaxTotalAmount"},
    {nullptr, "fp:TaxExclusiveTotalAmount"},
    {nullptr, "fp:GraphCode"},
    {nullptr, "fp:InvoiceSIA1"},
    {nullptr, "fp:InvoiceSIA2"},
    {nullptr, "fp:Signature"},
};

// Indexed by GoodsField.
const char* const kGoodsFields[kGoodsFieldCount] = {
    "fp:Item", "fp:Specification", "fp:MeasurementDimension", "fp:Price",
    "fp:Quantity", "fp:Amount", "fp:TaxScheme", "fp:TaxAmount",
};

// Has no range check: field must be one of InvoiceField's named values, because the table has
// exactly kInvoiceFieldCount rows.
const FieldPlace& PlaceOf(InvoiceField field)
{
    return kInvoiceFields[static_cast<int>(field)];
}

// Finds the first child whose name matches exactly, or returns null; unlike GetElement, it does
// not throw.
const Element* FindChild(const Element& parent, const std::string& name)
{
    const auto& children = parent.GetElements();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&name](const Element& child) { return child.GetName() == name; });
    return found == children.end() ? nullptr : &*found;
}

// A null parent and a missing child both give an empty string, so GetField can pass through an
// absent group without further checks.
std::string ChildText(const Element* parent, const std::string& name)
{
    const Element* child = parent ? FindChild(*parent, name) : nullptr;
    return child ? child->GetText() : std::string();
}

}  // namespace

CT_Attachment::CT_Attachment() : Element("Attachment", "") {}

CT_Attachment::CT_Attachment(const Element& element) : Element(element) {}

void CT_Attachment::SetTextAttribute(const std::string& attribute, const std::string& value)
{
    // An empty value is ignored, so an attribute that is already set keeps its old text when "" is
    // passed.
    if (!value.empty())
        AddAttribute(attribute, value);
}

void CT_Attachment::SetSize(double size)
{
    std::ostringstream out;
    // The classic locale fixes the decimal point: 1024 is written "1024.000000" even where the
    // process locale uses a comma.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6) << size;
    AddAttribute("Size", out.str());
}

double CT_Attachment::GetSize() const
{
    return STBase::LeadingDouble(GetAttribute("Size"));
}

void CT_Attachment::SetVisible(bool visible)
{
    AddAttribute("Visible", visible ? "true" : "false");
}

void CT_Attachment::SetVisible(const std::string& visible)
{
    if (!visible.empty())
        SetVisible(visible == "true");
}

bool CT_Attachment::GetVisible() const
{
    return GetAttribute("Visible") == "true";
}

void CT_Attachment::SetFileLoc(const ST_Loc& loc)
{
    AddElement("FileLoc", loc.ToString());
}

ST_Loc CT_Attachment::GetFileLoc() const
{
    return ST_Loc(GetElement("FileLoc").GetText());
}

Attachments::Attachments() : Element("Attachments", "") {}

Attachments::Attachments(const Element& element) : Element(element) {}

void Attachments::AddAttachment(const CT_Attachment& attachment)
{
    AddElement(attachment);
}

std::vector<CT_Attachment> Attachments::GetAttachments() const
{
    const std::list<Element> attachments = GetElements("Attachment");
    // Each "Attachment" child is converted to a CT_Attachment; children with other names are left
    // out.
    return std::vector<CT_Attachment>(attachments.begin(), attachments.end());
}

FpGoodsInfo::FpGoodsInfo() : Element(kGoodsInfo, "") {}

FpGoodsInfo::FpGoodsInfo(const Element& element) : Element(element) {}

const char* FpGoodsInfo::ElementName(GoodsField field)
{
    return kGoodsFields[static_cast<int>(field)];
}

void FpGoodsInfo::SetField(GoodsField field, const std::string& value)
{
    // Appends on every call, so SetPrice("1") followed by SetPrice("2") still reads back "1".
    AddElement(ElementName(field), value);
}

std::string FpGoodsInfo::GetField(GoodsField field) const
{
    // A missing field reads as empty text instead of throwing.
    return ChildText(this, ElementName(field));
}

OriginalInvoice::OriginalInvoice() : Element("eInvoice", "") {}

OriginalInvoice::OriginalInvoice(const Element& element) : Element(element) {}

const char* OriginalInvoice::ElementName(InvoiceField field)
{
    return PlaceOf(field).name;
}

const char* OriginalInvoice::GroupName(InvoiceField field)
{
    return PlaceOf(field).group;
}

void OriginalInvoice::SetField(InvoiceField field, const std::string& value)
{
    const FieldPlace& place = PlaceOf(field);
    const Element element(place.name, value);
    if (!place.group) {
        SetElement(element);
    } else if (IsElementExist(place.group)) {
        // Edits the existing group in place, so the other fields already in the group are kept.
        GetElementRef(place.group).SetElement(element);
    } else {
        // The first field written into a group creates the group, holding just that field, and
        // appends it to the invoice.
        Element group(place.group, "");
        group.AddElement(element);
        AddElement(group);
    }
}

std::string OriginalInvoice::GetField(InvoiceField field) const
{
    const FieldPlace& place = PlaceOf(field);
    // A grouped field is looked up in the first group of that name only; an absent group gives
    // null, which ChildText turns into "".
    const Element* holder = place.group ? FindChild(*this, place.group) : this;
    return ChildText(holder, place.name);
}

void OriginalInvoice::AddGoodsInfo(const FpGoodsInfo& goods)
{
    // The list must exist before GetElementRef is called, so it is created empty on the first
    // goods line.
    if (!IsElementExist(kGoodsInfos))
        AddElement(kGoodsInfos, "");
    GetElementRef(kGoodsInfos).AddElement(goods);
}

std::vector<FpGoodsInfo> OriginalInvoice::GetGoodsInfos() const
{
    // With no goods list, the result is an empty vector rather than an exception.
    const Element* list = FindChild(*this, kGoodsInfos);
    if (!list)
        return {};
    // Only "fp:GoodsInfo" children count as goods lines; other children of the list are ignored.
    const std::list<Element> lines = list->GetElements(kGoodsInfo);
    return std::vector<FpGoodsInfo>(lines.begin(), lines.end());
}

}  // namespace ofdBase
