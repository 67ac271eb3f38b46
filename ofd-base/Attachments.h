/*
 * Declares Element wrappers for an attachment list and for electronic-invoice data. CT_Attachment
 * and Attachments describe attached files. FpGoodsInfo and OriginalInvoice expose fixed sets of
 * text fields, each reached through an enum (GoodsField or InvoiceField) whose value indexes the
 * name tables in the implementation. Every named setter and getter only forwards to SetField or
 * GetField with its enum value. The count constants come from the last enumerator, so each enum
 * and its table must keep the same order and length.
 */
#pragma once

#include "Element.h"
#include "ST_Loc.h"

#include <string>
#include <vector>

namespace ofdBase {

// One attachment of the list: its attributes and the location of its file.
class CT_Attachment : public Element {
public:
    // Starts an empty element tagged "Attachment".
    CT_Attachment();
    // Copies the element as it is, tag included; no renaming takes place.
    explicit CT_Attachment(const Element& element);

    // The text setters leave the element unchanged for an empty text.
    void SetID(const std::string& id) { SetTextAttribute("ID", id); }
    // Writes the "Name" attribute; Element::SetName, by contrast, changes the tag itself.
    void SetAttachmentName(const std::string& name) { SetTextAttribute("Name", name); }
    // Each of these setters stores its text unchanged; no check is made of format or date syntax.
    void SetFormat(const std::string& format) { SetTextAttribute("Format", format); }
    void SetCreationDate(const std::string& date) { SetTextAttribute("CreationDate", date); }
    void SetModDate(const std::string& date) { SetTextAttribute("ModDate", date); }
    void SetUsage(const std::string& usage) { SetTextAttribute("Usage", usage); }
    // The getters return the attribute text unparsed.
    std::string GetID() const { return GetAttribute("ID"); }
    std::string GetAttachmentName() const { return GetAttribute("Name"); }
    std::string GetFormat() const { return GetAttribute("Format"); }
    std::string GetCreationDate() const { return GetAttribute("CreationDate"); }
    std::string GetModDate() const { return GetAttribute("ModDate"); }
    std::string GetUsage() const { return GetAttribute("Usage"); }

    // Six decimals with a point, whatever the process locale; an absent size reads 0.
    void SetSize(double size);
    double GetSize() const;

    // Always writes either "true" or "false"; it never removes the attribute.
    void SetVisible(bool visible);
    // Empty text: unchanged; "true": visible; any other text: not visible.
    void SetVisible(const std::string& visible);
    // Keeps a literal from binding to the bool overload.
    void SetVisible(const char* visible) { SetVisible(std::string(visible)); }
    // Only the exact text "true" counts, so "TRUE" or "1" reads as not visible.
    bool GetVisible() const;

    // Writes the location's ToString text as a "FileLoc" child.
    void SetFileLoc(const ST_Loc& loc);
    // The first "FileLoc" child; throws as Element::GetElement when there is none.
    ST_Loc GetFileLoc() const;

private:
    // Shared by all six text setters; it writes the attribute only for a non-empty value.
    void SetTextAttribute(const std::string& attribute, const std::string& value);
};

// The list element "Attachments", whose "Attachment" children are the entries.
class Attachments : public Element {
public:
    Attachments();
    explicit Attachments(const Element& element);
    // Appends the entry; duplicate IDs are not checked.
    void AddAttachment(const CT_Attachment& attachment);
    std::vector<CT_Attachment> GetAttachments() const;
};

// One goods line of an invoice. Each setter appends a child; the getters read the first.
enum class GoodsField { Item, ItemSpecification, MeasurementDimension, Price, Quantity, Amount, TaxScheme, TaxAmount };
// Evaluates to 8. A field added after TaxAmount is included automatically, but kGoodsFields must
// gain a matching name, or ElementName reads past the end of the table.
constexpr int kGoodsFieldCount = static_cast<int>(GoodsField::TaxAmount) + 1;

// A goods line, tagged "fp:GoodsInfo", whose fields are its children.
class FpGoodsInfo : public Element {
public:
    FpGoodsInfo();
    explicit FpGoodsInfo(const Element& element);

    // Gives the child name for a field; note that ItemSpecification maps to "fp:Specification".
    static const char* ElementName(GoodsField field);
    // Appends a new child each time; it never replaces an earlier one.
    void SetField(GoodsField field, const std::string& value);
    // Returns the text of the first child with the field's name, or "" when there is none.
    std::string GetField(GoodsField field) const;

    // The named setters below only forward their enum value to SetField.
    void SetItem(const std::string& v) { SetField(GoodsField::Item, v); }
    void SetSpecification(const std::string& v) { SetField(GoodsField::ItemSpecification, v); }
    void SetMeasurementDimension(const std::string& v) { SetField(GoodsField::MeasurementDimension, v); }
    void SetPrice(const std::string& v) { SetField(GoodsField::Price, v); }
    void SetQuantity(const std::string& v) { SetField(GoodsField::Quantity, v); }
    void SetAmount(const std::string& v) { SetField(GoodsField::Amount, v); }
    void SetTaxScheme(const std::string& v) { SetField(GoodsField::TaxScheme, v); }
    void SetTaxAmount(const std::string& v) { SetField(GoodsField::TaxAmount, v); }
    // The named getters below only forward their enum value to GetField.
    std::string GetItem() const { return GetField(GoodsField::Item); }
    std::string GetSpecification() const { return GetField(GoodsField::ItemSpecification); }
    std::string GetMeasurementDimension() const { return GetField(GoodsField::MeasurementDimension); }
    std::string GetPrice() const { return GetField(GoodsField::Price); }
    std::string GetQuantity() const { return GetField(GoodsField::Quantity); }
    std::string GetAmount() const { return GetField(GoodsField::Amount); }
    std::string GetTaxScheme() const { return GetField(GoodsField::TaxScheme); }
    std::string GetTaxAmount() const { return GetField(GoodsField::TaxAmount); }
};

// The text fields of an invoice in file order. Buyer and seller fields sit in their
// group element ("fp:Buyer", "fp:Seller"), the others directly in the invoice.
enum class InvoiceField {
    // The enumerators follow the row order of kInvoiceFields: DocID is 0 and Signature is 29.
    DocID, InvoiceCode, InvoiceNo, TypeCode, IssueDate, InvoiceCheckCode, MachineNo, TaxControlCode,
    // Tpvn sits between the buyer and seller fields but belongs to the invoice itself, not to
    // "fp:Buyer".
    BuyerName, BuyerTaxID, BuyerAddrTel, BuyerFinancialAccount, Tpvn,
    // SellerIssuea1 and SellerIssuea2 are written as "fp:Issuea1" and "fp:Issuea2" inside
    // "fp:Seller".
    SellerName, SellerTaxID, SellerAddrTel, SellerFinancialAccount, SellerIssuea1, SellerIssuea2,
    TaxInclusiveTotalAmount, Note, InvoiceClerk, Payee, Checker, TaxTotalAmount, TaxExclusiveTotalAmount,
    GraphCode, InvoiceSIA1, InvoiceSIA2, Signature,
};
// Evaluates to 30; kInvoiceFields is declared with this size, so a new field needs a new table row
// in the same position.
constexpr int kInvoiceFieldCount = static_cast<int>(InvoiceField::Signature) + 1;

// Electronic invoice data: "eInvoice" with its fields, groups and goods list.
class OriginalInvoice : public Element {
public:
    // Starts an empty element tagged "eInvoice".
    OriginalInvoice();
    // Copies the element as it is, tag included.
    explicit OriginalInvoice(const Element& element);

    // The child name for a field; for example, BuyerTaxID gives "fp:BuyerTaxID".
    static const char* ElementName(InvoiceField field);
    // The group element holding the field, or null for an invoice-level field.
    static const char* GroupName(InvoiceField field);
    // Replaces the field's element (inside the first group element, which is created when
    // missing); an empty value is written too.
    void SetField(InvoiceField field, const std::string& value);
    // The field's text; empty when it or its group is absent.
    std::string GetField(InvoiceField field) const;

    void SetDocID(const std::string& v) { SetField(InvoiceField::DocID, v); }
    void SetInvoiceCode(const std::string& v) { SetField(InvoiceField::InvoiceCode, v); }
    void SetInvoiceNo(const std::string& v) { SetField(InvoiceField::InvoiceNo, v); }
    void SetTypeCode(const std::string& v) { SetField(InvoiceField::TypeCode, v); }
    // Writes the "fp:IssueDate" field.
    void SetIssuDate(const std::string& v) { SetField(InvoiceField::IssueDate, v); }
    void SetInvoiceCheckCode(const std::string& v) { SetField(InvoiceField::InvoiceCheckCode, v); }
    void SetMachineNo(const std::string& v) { SetField(InvoiceField::MachineNo, v); }
    void SetTaxControlCode(const std::string& v) { SetField(InvoiceField::TaxControlCode, v); }
    void SetBuyerName(const std::string& v) { SetField(InvoiceField::BuyerName, v); }
    void SetBuyerTaxID(const std::string& v) { SetField(InvoiceField::BuyerTaxID, v); }
    void SetBuyerAddrTel(const std::string& v) { SetField(InvoiceField::BuyerAddrTel, v); }
    void SetBuyerFinancialAccount(const std::string& v) { SetField(InvoiceField::BuyerFinancialAccount, v); }
    void SetTpvn(const std::string& v) { SetField(InvoiceField::Tpvn, v); }
    void SetSellerName(const std::string& v) { SetField(InvoiceField::SellerName, v); }
    void SetSellerTaxID(const std::string& v) { SetField(InvoiceField::SellerTaxID, v); }
    void SetSellerAddrTel(const std::string& v) { SetField(InvoiceField::SellerAddrTel, v); }
    void SetSellerFinancialAccount(const std::string& v) { SetField(InvoiceField::SellerFinancialAccount, v); }
    void SetSellerIssuea1(const std::string& v) { SetField(InvoiceField::SellerIssuea1, v); }
    void SetSellerIssuea2(const std::string& v) { SetField(InvoiceField::SellerIssuea2, v); }
    void SetTaxInclusiveTotalAmount(const std::string& v) { SetField(InvoiceField::TaxInclusiveTotalAmount, v); }
    void SetNote(const std::string& v) { SetField(InvoiceField::Note, v); }
    void SetInvoiceClerk(const std::string& v) { SetField(InvoiceField::InvoiceClerk, v); }
    void SetPayee(const std::string& v) { SetField(InvoiceField::Payee, v); }
    void SetChecher(const std::string& v) { SetField(InvoiceField::Checker, v); }
    void SetTaxTotalAmount(const std::string& v) { SetField(InvoiceField::TaxTotalAmount, v); }
    void SetTaxExclusiveTotalAmount(const std::string& v) { SetField(InvoiceField::TaxExclusiveTotalAmount, v); }
    void SetGraphCode(const std::string& v) { SetField(InvoiceField::GraphCode, v); }
    void SetInvoiceSIA1(const std::string& v) { SetField(InvoiceField::InvoiceSIA1, v); }
    void SetInvoiceSIA2(const std::string& v) { SetField(InvoiceField::InvoiceSIA2, v); }
    void SetSignature(const std::string& v) { SetField(InvoiceField::Signature, v); }

    // An absent field reads "", so the getters cannot tell a missing field from one set to "".
    std::string GetDocID() const { return GetField(InvoiceField::DocID); }
    std::string GetInvoiceCode() const { return GetField(InvoiceField::InvoiceCode); }
    std::string GetInvoiceNO() const { return GetField(InvoiceField::InvoiceNo); }
    std::string GetTypeCode() const { return GetField(InvoiceField::TypeCode); }
    std::string GetIssuDate() const { return GetField(InvoiceField::IssueDate); }
    std::string GetInvoiceCheckCode() const { return GetField(InvoiceField::InvoiceCheckCode); }
    std::string GetMachineNo() const { return GetField(InvoiceField::MachineNo); }
    std::string GetTaxControlCode() const { return GetField(InvoiceField::TaxControlCode); }
    std::string GetBuyerName() const { return GetField(InvoiceField::BuyerName); }
    std::string GetBuyerTaxID() const { return GetField(InvoiceField::BuyerTaxID); }
    std::string GetBuyerAddrTel() const { return GetField(InvoiceField::BuyerAddrTel); }
    std::string GetBuyerFinancialAccount() const { return GetField(InvoiceField::BuyerFinancialAccount); }
    std::string GetTpvn() const { return GetField(InvoiceField::Tpvn); }
    std::string GetSellerName() const { return GetField(InvoiceField::SellerName); }
    std::string GetSellerTaxID() const { return GetField(InvoiceField::SellerTaxID); }
    std::string GetSellerAddTel() const { return GetField(InvoiceField::SellerAddrTel); }
    std::string GetSellerFinancialAccount() const { return GetField(InvoiceField::SellerFinancialAccount); }
    std::string GetSellerIssueal1() const { return GetField(InvoiceField::SellerIssuea1); }
    std::string GetSellerIssuea2() const { return GetField(InvoiceField::SellerIssuea2); }
    std::string GetTaxInclusiveTotalAmount() const { return GetField(InvoiceField::TaxInclusiveTotalAmount); }
    std::string GetNote() const { return GetField(InvoiceField::Note); }
    std::string GetInvoiceClerk() const { return GetField(InvoiceField::InvoiceClerk); }
    std::string GetPayee() const { return GetField(InvoiceField::Payee); }
    std::string GetChecker() const { return GetField(InvoiceField::Checker); }
    std::string GetTaxTotalAmount() const { return GetField(InvoiceField::TaxTotalAmount); }
    std::string GetTaxExclusiveTotalAmount() const { return GetField(InvoiceField::TaxExclusiveTotalAmount); }
    std::string GetGraphCode() const { return GetField(InvoiceField::GraphCode); }
    std::string GetInvoiceSIA1() const { return GetField(InvoiceField::InvoiceSIA1); }
    std::string GetInvoiceSIA2() const { return GetField(InvoiceField::InvoiceSIA2); }
    std::string GetSignature() const { return GetField(InvoiceField::Signature); }

    // Appends to the first "fp:GoodsInfos", which is created when missing.
    void AddGoodsInfo(const FpGoodsInfo& goods);
    // Reads only the first "fp:GoodsInfos" list and returns an empty vector when there is none.
    std::vector<FpGoodsInfo> GetGoodsInfos() const;
};

}  // namespace ofdBase
