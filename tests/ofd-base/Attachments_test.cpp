/*
 * Tests the attachment and e-invoice models and the XmlHelper decoders that fill them. Dump
 * flattens any Element into one line, so each expectation is a plain string fixing names,
 * attributes, text and child order. Model tests pin which attribute or child element each setter
 * writes and what getters read back. Decoder tests run the same XML under several namespace
 * prefixes via WithPrefix and expect identical models, then probe bad and unreadable files. Corpus
 * tests read real packages extracted into temporary folders and skip when the corpus is missing.
 */
#include "Attachments.h"
#include "OFDReader.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "XmlHelper.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ofdBase;

namespace {

using Attributes = std::map<std::string, std::string>;

// One line per element: name, attributes, 'text' when not empty, {children}.
std::string Dump(const Element& element)
{
    std::string out = element.GetName();
    // Attributes come out in the order GetAttributes yields them, which the expected strings below
    // show as alphabetical.
    for (const auto& [name, value] : element.GetAttributes())
        out += " " + name + "=" + value;
    if (!element.GetText().empty())
        out += " '" + element.GetText() + "'";
    // A childless element ends without braces, so a bare "Attachments" means an empty list.
    if (element.GetElements().empty())
        return out;
    out += " {";
    // Every child, the last one included, ends with "; ", and the expected strings repeat that.
    for (const Element& child : element.GetElements())
        out += Dump(child) + "; ";
    return out + "}";
}

// Works for any view Dump accepts, such as CT_Attachment or FpGoodsInfo.
template <typename View>
std::vector<std::string> Dumps(const std::vector<View>& views)
{
    std::vector<std::string> dumps;
    for (const View& view : views)
        dumps.push_back(Dump(view));
    return dumps;
}

// "$" stands for the element prefix of each namespace flavour, "NS" for its declaration.
std::string WithPrefix(std::string xml, const std::string& prefix, const std::string& ns)
{
    // Replaces every '$', then the first "NS". The prefix must not contain '$', or the loop never
    // ends. The text must hold "NS": otherwise find gives npos and replace throws
    // std::out_of_range.
    for (size_t at; (at = xml.find('$')) != std::string::npos;)
        xml.replace(at, 1, prefix);
    return xml.replace(xml.find("NS"), 2, ns);
}

struct Flavour {
    std::string prefix;
    std::string ns;
};

// Kept with its quotes so it can follow xmlns= or xmlns:prefix= directly.
const std::string kOfdNs = "\"http://www.ofdspec.org/2016\"";
const std::string kInvoiceNs = "\"http://www.edrm.org.cn/schema/e-invoice/2019\"";

// ---- CT_Attachment

TEST(CT_AttachmentTest, TextAttributesAreWrittenOnlyWhenNotEmpty)
{
    // Pointer-to-member pairs let one loop check every setter and getter against its attribute
    // name.
    struct Accessor {
        void (CT_Attachment::*set)(const std::string&);
        std::string (CT_Attachment::*get)() const;
        const char* attribute;
    };
    const Accessor accessors[] = {
        {&CT_Attachment::SetID, &CT_Attachment::GetID, "ID"},
        {&CT_Attachment::SetAttachmentName, &CT_Attachment::GetAttachmentName, "Name"},
        {&CT_Attachment::SetFormat, &CT_Attachment::GetFormat, "Format"},
        {&CT_Attachment::SetCreationDate, &CT_Attachment::GetCreationDate, "CreationDate"},
        {&CT_Attachment::SetModDate, &CT_Attachment::GetModDate, "ModDate"},
        {&CT_Attachment::SetUsage, &CT_Attachment::GetUsage, "Usage"},
    };
    for (const Accessor& a : accessors) {
        SCOPED_TRACE(a.attribute);
        CT_Attachment attachment;
        // A fresh attachment reads every text attribute as empty.
        EXPECT_EQ("", (attachment.*a.get)());
        (attachment.*a.set)("");
        // An empty value on a fresh attachment writes no attribute at all.
        EXPECT_EQ("Attachment", Dump(attachment));
        (attachment.*a.set)("v");
        (attachment.*a.set)("");
        // Setting "" after "v" leaves "v" in place, so an empty value never clears an attribute.
        EXPECT_EQ((Attributes{{a.attribute, "v"}}), attachment.GetAttributes());
        EXPECT_EQ("v", (attachment.*a.get)());
    }
}

// Makes the default stream locale write a decimal comma while it lives.
class CommaDecimalLocale {
public:
    // std::locale::global returns the locale it replaces, which is kept so the destructor can
    // restore it. The new locale takes ownership of the Comma facet.
    CommaDecimalLocale() : m_previous(std::locale::global(std::locale(std::locale::classic(), new Comma))) {}
    ~CommaDecimalLocale() { std::locale::global(m_previous); }

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale m_previous;
};

TEST(CT_AttachmentTest, SizeHasSixDecimalsWithAPointWhateverTheLocale)
{
    // Lives for the whole test, so every SetSize below runs under the comma locale.
    const CommaDecimalLocale comma;
    CT_Attachment attachment;
    EXPECT_EQ(0.0, attachment.GetSize());
    // 35.638671875 rounds at the sixth decimal to 35.638672. It is written with a point even
    // though the global locale uses a comma, and reading back gives the rounded value.
    attachment.SetSize(35.638671875);
    EXPECT_EQ("35.638672", attachment.GetAttribute("Size"));
    EXPECT_DOUBLE_EQ(35.638672, attachment.GetSize());
    attachment.SetSize(-1);
    EXPECT_EQ("-1.000000", attachment.GetAttribute("Size"));
}

TEST(CT_AttachmentTest, VisibleIsTrueOnlyForTheExactTextTrue)
{
    struct Case {
        const char* given;
        const char* stored;
        bool visible;
    };
    // Anything but the exact "true", "TRUE" included, is stored as "false". An empty string stores
    // nothing and reads as false.
    const Case cases[] = {{"true", "true", true}, {"yes", "false", false}, {"TRUE", "false", false}, {"", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CT_Attachment attachment;
        attachment.SetVisible(c.given);
        EXPECT_EQ(c.stored, attachment.GetAttribute("Visible"));
        EXPECT_EQ(c.visible, attachment.GetVisible());
    }
    CT_Attachment attachment;
    attachment.SetVisible(true);
    // The empty string leaves the earlier true in place.
    attachment.SetVisible(std::string());
    EXPECT_TRUE(attachment.GetVisible());
    attachment.SetVisible(false);
    EXPECT_EQ("false", attachment.GetAttribute("Visible"));
}

TEST(CT_AttachmentTest, FileLocIsTheFirstFileLocChildAndRequired)
{
    CT_Attachment attachment;
    // A missing FileLoc throws instead of giving an empty location.
    EXPECT_THROW(attachment.GetFileLoc(), std::invalid_argument);
    attachment.SetFileLoc(ST_Loc("invoice.xml"));
    // The second SetFileLoc appends another FileLoc child, and the getter keeps returning the
    // first.
    attachment.SetFileLoc(ST_Loc("second.xml"));
    EXPECT_EQ("invoice.xml", attachment.GetFileLoc().ToString());
    EXPECT_EQ("Attachment {FileLoc 'invoice.xml'; FileLoc 'second.xml'; }", Dump(attachment));
}

TEST(AttachmentsTest, ListsTheAttachmentChildrenInOrder)
{
    Element element("Attachments", "");
    element.AddElement("Attachment", "a");
    element.AddElement("Other", "");
    // Built from an element, the list keeps only Attachment children and skips Other. An added
    // attachment follows the ones read.
    Attachments attachments(element);
    CT_Attachment added;
    added.SetID("b");
    attachments.AddAttachment(added);
    EXPECT_EQ((std::vector<std::string>{"Attachment 'a'", "Attachment ID=b"}), Dumps(attachments.GetAttachments()));
    EXPECT_TRUE(Attachments().GetAttachments().empty());
}

// ---- OriginalInvoice and FpGoodsInfo

TEST(OriginalInvoiceTest, EachAccessorPairUsesItsElementAndGroup)
{
    struct Accessor {
        void (OriginalInvoice::*set)(const std::string&);
        std::string (OriginalInvoice::*get)() const;
        const char* group;
        const char* element;
    };
    using I = OriginalInvoice;
    const char* const buyer = "fp:Buyer";
    const char* const seller = "fp:Seller";
    // Element names do not always follow the method names: SetIssuDate writes fp:IssueDate and
    // SetSellerIssuea1 writes fp:Issuea1. The table pins each pair, and buyer and seller fields
    // sit inside their group element.
    const Accessor accessors[] = {
        {&I::SetDocID, &I::GetDocID, nullptr, "fp:DocID"},
        {&I::SetInvoiceCode, &I::GetInvoiceCode, nullptr, "fp:InvoiceCode"},
        {&I::SetInvoiceNo, &I::GetInvoiceNO, nullptr, "fp:InvoiceNo"},
        {&I::SetTypeCode, &I::GetTypeCode, nullptr, "fp:TypeCode"},
        {&I::SetIssuDate, &I::GetIssuDate, nullptr, "fp:IssueDate"},
        {&I::SetInvoiceCheckCode, &I::GetInvoiceCheckCode, nullptr, "fp:InvoiceCheckCode"},
        {&I::SetMachineNo, &I::GetMachineNo, nullptr, "fp:MachineNo"},
        {&I::SetTaxControlCode, &I::GetTaxControlCode, nullptr, "fp:TaxControlCode"},
        {&I::SetBuyerName, &I::GetBuyerName, buyer, "fp:BuyerName"},
        {&I::SetBuyerTaxID, &I::GetBuyerTaxID, buyer, "fp:BuyerTaxID"},
        {&I::SetBuyerAddrTel, &I::GetBuyerAddrTel, buyer, "fp:BuyerAddrTel"},
        {&I::SetBuyerFinancialAccount, &I::GetBuyerFinancialAccount, buyer, "fp:BuyerFinancialAccount"},
        {&I::SetTpvn, &I::GetTpvn, nullptr, "fp:Tpvn"},
        {&I::SetSellerName, &I::GetSellerName, seller, "fp:SellerName"},
        {&I::SetSellerTaxID, &I::GetSellerTaxID, seller, "fp:SellerTaxID"},
        {&I::SetSellerAddrTel, &I::GetSellerAddTel, seller, "fp:SellerAddrTel"},
        {&I::SetSellerFinancialAccount, &I::GetSellerFinancialAccount, seller, "fp:SellerFinancialAccount"},
        {&I::SetSellerIssuea1, &I::GetSellerIssueal1, seller, "fp:Issuea1"},
        {&I::SetSellerIssuea2, &I::GetSellerIssuea2, seller, "fp:Issuea2"},
        {&I::SetTaxInclusiveTotalAmount, &I::GetTaxInclusiveTotalAmount, nullptr, "fp:TaxInclusiveTotalAmount"},
        {&I::SetNote, &I::GetNote, nullptr, "fp:Note"},
        {&I::SetInvoiceClerk, &I::GetInvoiceClerk, nullptr, "fp:InvoiceClerk"},
        {&I::SetPayee, &I::GetPayee, nullptr, "fp:Payee"},
        {&I::SetChecher, &I::GetChecker, nullptr, "fp:Checker"},
        {&I::SetTaxTotalAmount, &I::GetTaxTotalAmount, nullptr, "fp:TaxTotalAmount"},
        {&I::SetTaxExclusiveTotalAmount, &I::GetTaxExclusiveTotalAmount, nullptr, "fp:TaxExclusiveTotalAmount"},
        {&I::SetGraphCode, &I::GetGraphCode, nullptr, "fp:GraphCode"},
        {&I::SetInvoiceSIA1, &I::GetInvoiceSIA1, nullptr, "fp:InvoiceSIA1"},
        {&I::SetInvoiceSIA2, &I::GetInvoiceSIA2, nullptr, "fp:InvoiceSIA2"},
        {&I::SetSignature, &I::GetSignature, nullptr, "fp:Signature"},
    };
    for (const Accessor& a : accessors) {
        SCOPED_TRACE(a.element);
        OriginalInvoice invoice;
        EXPECT_EQ("", (invoice.*a.get)());
        (invoice.*a.set)("v");
        const std::string field = std::string(a.element) + " 'v'";
        // For fp:BuyerName the expectation reads eInvoice {fp:Buyer {fp:BuyerName 'v'; }; }.
        EXPECT_EQ("eInvoice {" + (a.group ? std::string(a.group) + " {" + field + "; }" : field) + "; }", Dump(invoice));
        EXPECT_EQ("v", (invoice.*a.get)());
    }
}

TEST(OriginalInvoiceTest, SettersReplaceTheFieldAndWriteEmptyValues)
{
    OriginalInvoice invoice;
    invoice.SetNote("a");
    invoice.SetNote("b");
    EXPECT_EQ("eInvoice {fp:Note 'b'; }", Dump(invoice));
    // An empty value still writes the element, just without text.
    invoice.SetNote("");
    EXPECT_EQ("eInvoice {fp:Note; }", Dump(invoice));
}

TEST(OriginalInvoiceTest, GroupFieldsGoIntoTheFirstGroup)
{
    OriginalInvoice invoice;
    invoice.SetBuyerName("x");
    invoice.SetBuyerTaxID("y");
    // Replacing a group field removes the old element and appends the new one at the end of the
    // group, so BuyerName moves after BuyerTaxID.
    invoice.SetBuyerName("z");
    EXPECT_EQ("eInvoice {fp:Buyer {fp:BuyerTaxID 'y'; fp:BuyerName 'z'; }; }", Dump(invoice));

    Element twoGroups("eInvoice", "");
    twoGroups.AddElement("fp:Seller", "");
    Element second("fp:Seller", "");
    second.AddElement("fp:SellerName", "ignored");
    twoGroups.AddElement(second);
    // With two fp:Seller groups, getters read only the first. It is empty here, so the name in the
    // second group is never seen, and the setter also writes into the first.
    OriginalInvoice fromFile(twoGroups);
    EXPECT_EQ("", fromFile.GetSellerName());
    fromFile.SetSellerName("s");
    EXPECT_EQ("s", fromFile.GetSellerName());
    EXPECT_EQ("eInvoice {fp:Seller {fp:SellerName 's'; }; fp:Seller {fp:SellerName 'ignored'; }; }", Dump(fromFile));
}

TEST(OriginalInvoiceTest, GoodsLinesGoIntoOneGoodsList)
{
    OriginalInvoice invoice;
    EXPECT_TRUE(invoice.GetGoodsInfos().empty());
    FpGoodsInfo first;
    first.SetItem("a");
    FpGoodsInfo second;
    second.SetItem("b");
    invoice.AddGoodsInfo(first);
    invoice.SetNote("n");
    // fp:GoodsInfos is made by the first AddGoodsInfo and keeps its place, so the second line
    // joins it ahead of fp:Note.
    invoice.AddGoodsInfo(second);
    EXPECT_EQ("eInvoice {fp:GoodsInfos {fp:GoodsInfo {fp:Item 'a'; }; fp:GoodsInfo {fp:Item 'b'; }; }; fp:Note 'n'; }",
              Dump(invoice));
    EXPECT_EQ((std::vector<std::string>{"fp:GoodsInfo {fp:Item 'a'; }", "fp:GoodsInfo {fp:Item 'b'; }"}),
              Dumps(invoice.GetGoodsInfos()));
}

TEST(FpGoodsInfoTest, SettersAppendAndGettersReadTheFirst)
{
    struct Accessor {
        void (FpGoodsInfo::*set)(const std::string&);
        std::string (FpGoodsInfo::*get)() const;
        const char* element;
    };
    using G = FpGoodsInfo;
    const Accessor accessors[] = {
        {&G::SetItem, &G::GetItem, "fp:Item"},
        {&G::SetSpecification, &G::GetSpecification, "fp:Specification"},
        {&G::SetMeasurementDimension, &G::GetMeasurementDimension, "fp:MeasurementDimension"},
        {&G::SetPrice, &G::GetPrice, "fp:Price"},
        {&G::SetQuantity, &G::GetQuantity, "fp:Quantity"},
        {&G::SetAmount, &G::GetAmount, "fp:Amount"},
        {&G::SetTaxScheme, &G::GetTaxScheme, "fp:TaxScheme"},
        {&G::SetTaxAmount, &G::GetTaxAmount, "fp:TaxAmount"},
    };
    for (const Accessor& a : accessors) {
        SCOPED_TRACE(a.element);
        FpGoodsInfo goods;
        EXPECT_EQ("", (goods.*a.get)());
        (goods.*a.set)("a");
        (goods.*a.set)("b");
        const std::string name = a.element;
        EXPECT_EQ("fp:GoodsInfo {" + name + " 'a'; " + name + " 'b'; }", Dump(goods));
        EXPECT_EQ("a", (goods.*a.get)());
    }
}

// ---- Decoders

class XmlFileTest : public ::testing::Test {
protected:
    XmlHelper HelperFor(const std::string& xml)
    {
        // Every call writes the same file.xml, so each helper must be used before the next call
        // overwrites it.
        const std::string path = m_folder.Path() + "/file.xml";
        EXPECT_TRUE(ofdTest::WriteText(path, xml));
        return XmlHelper(path);
    }

    ofdZlib::TempFolder m_folder;
};

// WithPrefix fills in $ and NS. The later Attachment elements probe missing and bad attributes,
// and Extension must be skipped.
const char* const kAttachmentsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<$Attachments NS>
  <$Attachment ID="1" Name="发票" Format="xml" CreationDate="2020-10-04T15:30:05" ModDate="2020-10-05"
               Size="2.4824" Visible="true" Usage="none">
    <$FileLoc>invoice.xml</$FileLoc>
  </$Attachment>
  <$Extension Name="skipped"/>
  <$Attachment/>
  <$Attachment Format="xml" Visible="yes"><$FileLoc/></$Attachment>
  <$Attachment Size="abc"/>
</$Attachments>)";

TEST_F(XmlFileTest, AttachmentListDecodesTheSameUnderAnyPrefix)
{
    // Decoding writes unprefixed model names and formats Size to six decimals. An absent Size
    // becomes -1 and the unparsable "abc" becomes 0. Visible "yes" becomes false, and Extension
    // leaves no entry.
    const std::vector<std::string> expected = {
        "Attachment CreationDate=2020-10-04T15:30:05 Format=xml ID=1 ModDate=2020-10-05 Name=发票 Size=2.482400 "
        "Usage=none Visible=true {FileLoc 'invoice.xml'; }",
        "Attachment Size=-1.000000",
        "Attachment Format=xml Size=-1.000000 Visible=false {FileLoc; }",
        "Attachment Size=0.000000",
    };
    const Flavour flavours[] = {
        {"ofd:", "xmlns:ofd=" + kOfdNs}, {"x:", "xmlns:x=" + kOfdNs}, {"", "xmlns=" + kOfdNs}};
    for (const Flavour& f : flavours) {
        SCOPED_TRACE(f.ns);
        Attachments attachments;
        ASSERT_TRUE(HelperFor(WithPrefix(kAttachmentsXml, f.prefix, f.ns)).DecodeAttachments(attachments));
        const std::vector<CT_Attachment> list = attachments.GetAttachments();
        EXPECT_EQ(expected, Dumps(list));
        EXPECT_EQ("invoice.xml", list[0].GetFileLoc().ToString());
        // The stored text reads 2.482400, yet GetSize still returns 2.4824.
        EXPECT_DOUBLE_EQ(2.4824, list[0].GetSize());
        // An empty FileLoc element gives an empty location instead of throwing.
        EXPECT_EQ("", list[2].GetFileLoc().ToString());
    }
}

TEST_F(XmlFileTest, XmlAttachmentWithoutFileLocDecodesAndOnlyItsLocationThrows)
{
    Attachments attachments;
    ASSERT_TRUE(HelperFor(R"(<Attachments><Attachment ID="1" Format="xml"/></Attachments>)")
                    .DecodeAttachments(attachments));
    ASSERT_EQ(1u, attachments.GetAttachments().size());
    // Only the absent FileLoc throws; the rest of the attachment still decodes.
    EXPECT_THROW(attachments.GetAttachments()[0].GetFileLoc(), std::invalid_argument);
}

// The order within Seller and GoodsInfo differs from the model's order. A second Buyer group and a
// Remark sit among the data, and the Note holds an escaped ampersand.
const char* const kInvoiceXml = R"(<?xml version="1.0" encoding="utf-8"?>
<$eInvoice NS Version="1.0">
  <$DocID>01</$DocID>
  <$InvoiceNo>31471858</$InvoiceNo>
  <$IssueDate>2020年10月04日</$IssueDate>
  <$Buyer><$BuyerName>买方</$BuyerName><$BuyerTaxID>91320404MA22FHG7XX</$BuyerTaxID></$Buyer>
  <$Buyer><$BuyerAddrTel>second group</$BuyerAddrTel></$Buyer>
  <$Seller><$Issuea1>a1</$Issuea1><$SellerAddrTel>地址 电话</$SellerAddrTel></$Seller>
  <$Note>a &amp; b</$Note>
  <$Checker>复核人</$Checker>
  <$GoodsInfos>
    <$GoodsInfo><$Price>198.04</$Price><$Item>*印刷品*</$Item><$Quantity>1</$Quantity></$GoodsInfo>
    <$Remark>skipped</$Remark>
    <$GoodsInfo><$Item>second</$Item><$Amount>1.96</$Amount></$GoodsInfo>
  </$GoodsInfos>
</$eInvoice>)";

TEST_F(XmlFileTest, InvoiceDecodesTheSameUnderAnyPrefixWithTheModelsNames)
{
    // The decoded invoice uses fp: whatever the file's prefix. It writes group and goods fields in
    // the model's order, unescapes &amp;, and drops the second Buyer group and the Remark.
    const std::string expected =
        "eInvoice {fp:DocID '01'; fp:InvoiceNo '31471858'; fp:IssueDate '2020年10月04日'; "
        "fp:Buyer {fp:BuyerName '买方'; fp:BuyerTaxID '91320404MA22FHG7XX'; }; "
        "fp:Seller {fp:SellerAddrTel '地址 电话'; fp:Issuea1 'a1'; }; fp:Note 'a & b'; fp:Checker '复核人'; "
        "fp:GoodsInfos {fp:GoodsInfo {fp:Item '*印刷品*'; fp:Price '198.04'; fp:Quantity '1'; }; "
        "fp:GoodsInfo {fp:Item 'second'; fp:Amount '1.96'; }; }; }";
    const Flavour flavours[] = {
        {"fp:", "xmlns:fp=" + kInvoiceNs}, {"inv:", "xmlns:inv=" + kInvoiceNs}, {"", "xmlns=" + kInvoiceNs}};
    for (const Flavour& f : flavours) {
        SCOPED_TRACE(f.ns);
        OriginalInvoice invoice;
        ASSERT_TRUE(HelperFor(WithPrefix(kInvoiceXml, f.prefix, f.ns)).DecodeAttachmentFile(invoice));
        EXPECT_EQ(expected, Dump(invoice));
        // BuyerAddrTel lived only in the second Buyer group, which decoding drops.
        EXPECT_EQ("", invoice.GetBuyerAddrTel());
        const std::vector<FpGoodsInfo> goods = invoice.GetGoodsInfos();
        ASSERT_EQ(2u, goods.size());
        EXPECT_EQ("", goods[1].GetPrice());
    }
}

TEST_F(XmlFileTest, InvoiceWithoutBuyerOrTextsKeepsTheOtherFields)
{
    // Any namespace works when the root is eInvoice. Note and Payee carry no text, and Checker
    // holds only a child element.
    const char* const xml = R"(<fp:eInvoice xmlns:fp="urn:x">
  <fp:InvoiceNo>1</fp:InvoiceNo>
  <fp:Note/>
  <fp:Payee></fp:Payee>
  <fp:Checker><fp:ObjectRef>6</fp:ObjectRef></fp:Checker>
  <fp:Seller><fp:SellerName>S</fp:SellerName></fp:Seller>
</fp:eInvoice>)";
    OriginalInvoice invoice;
    ASSERT_TRUE(HelperFor(xml).DecodeAttachmentFile(invoice));
    // Unlike SetNote(""), decoding writes no element for a field without text.
    EXPECT_EQ("eInvoice {fp:InvoiceNo '1'; fp:Seller {fp:SellerName 'S'; }; }", Dump(invoice));
    EXPECT_EQ("", invoice.GetBuyerName());
    EXPECT_EQ("", invoice.GetChecker());
    EXPECT_TRUE(invoice.GetGoodsInfos().empty());
}

// Recognised by the root or the e-invoice namespace, not by being XML.
TEST_F(XmlFileTest, OnlyInvoicesAreReadAsInvoices)
{
    // A prefixed InvoiceNo in another namespace is not enough, while a foreign root is accepted
    // once the e-invoice namespace is declared. A failed decode leaves InvoiceNo unset.
    const struct {
        const char* xml;
        bool invoice;
    } cases[] = {
        {R"(<Receipt xmlns:bk="urn:bank"><bk:InvoiceNo>7</bk:InvoiceNo></Receipt>)", false},
        {R"(<Order><InvoiceNo>7</InvoiceNo></Order>)", false},
        {R"(<Data xmlns:fp="http://www.edrm.org.cn/schema/e-invoice/2019"><fp:InvoiceNo>7</fp:InvoiceNo></Data>)", true},
        {R"(<eInvoice><InvoiceNo>7</InvoiceNo></eInvoice>)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        OriginalInvoice invoice;
        EXPECT_EQ(c.invoice, HelperFor(c.xml).DecodeAttachmentFile(invoice));
        EXPECT_EQ(c.invoice ? "7" : "", invoice.GetInvoiceNO());
    }
}

TEST_F(XmlFileTest, UnreadableFilesFailBothDecodersAndAddNothing)
{
    // nullptr marks the file that is never written, so its helper points at a path that does not
    // exist.
    const std::map<std::string, const char*> files = {
        {"missing", nullptr}, {"empty", ""}, {"malformed", "<a><Attachment></a>"}, {"declaration only", "<?xml version=\"1.0\"?>"}};
    for (const auto& [what, content] : files) {
        SCOPED_TRACE(what);
        XmlHelper helper = content ? HelperFor(content) : XmlHelper(m_folder.Path() + "/missing.xml");
        Attachments attachments;
        OriginalInvoice invoice;
        EXPECT_FALSE(helper.DecodeAttachments(attachments));
        EXPECT_FALSE(helper.DecodeAttachmentFile(invoice));
        // A failed decode adds nothing, so both models still dump as just their root names.
        EXPECT_EQ("Attachments", Dump(attachments));
        EXPECT_EQ("eInvoice", Dump(invoice));
    }
}

// ---- Real files of other vendors

class CorpusTest : public ::testing::Test {
protected:
    // The folder the corpus file was extracted into; empty when the corpus is absent.
    std::string Extract(const std::string& name)
    {
        // Returns "" when the corpus file is absent so the caller can skip. Each package gets its
        // own subfolder named after the file.
        const std::string file = std::string(SOLVANE_CORPUS_DIR) + "/ofd/" + name;
        if (!ofdTest::Exists(file))
            return "";
        const std::string folder = m_folder.Path() + "/" + name;
        EXPECT_TRUE(OFDReader::UnZip(file, folder));
        return folder;
    }

    ofdZlib::TempFolder m_folder;
};

TEST_F(CorpusTest, AttachmentListsDecodeAsWritten)
{
    struct Case {
        const char* file;
        const char* list;
        const char* attachment;
    };
    const Case cases[] = {
        {"AddAttachment.ofd", "Doc_0/Attachments.xml",
         "Attachment CreationDate=2020-05-20 ID=1 Name=Gao Size=35.638672 {FileLoc '/Doc_0/Res/eg_tulip.jpg'; }"},
        {"keyword2.ofd", "Doc_0/Attachs/Attachments.xml",
         "Attachment CreationDate=2020-10-04T15:30:05 Format=xml ID=101 Name=original_invoice Size=2.482400 "
         "Visible=false {FileLoc 'original_invoice.xml'; }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string folder = Extract(c.file);
        // GTEST_SKIP leaves the whole test, so a missing first file also skips the second case.
        if (folder.empty())
            GTEST_SKIP() << "corpus not present";
        Attachments attachments;
        ASSERT_TRUE(XmlHelper(folder + "/" + c.list).DecodeAttachments(attachments));
        // Each list holds exactly one attachment, dumped as the file wrote it, with Size rewritten
        // to six decimals.
        EXPECT_EQ(std::vector<std::string>{c.attachment}, Dumps(attachments.GetAttachments()));
    }
}

TEST_F(CorpusTest, InvoiceDataDecodesAsWritten)
{
    const std::string folder = Extract("keyword2.ofd");
    if (folder.empty())
        GTEST_SKIP() << "corpus not present";
    OriginalInvoice invoice;
    ASSERT_TRUE(XmlHelper(folder + "/Doc_0/Attachs/original_invoice.xml").DecodeAttachmentFile(invoice));
    EXPECT_EQ("032001600511", invoice.GetInvoiceCode());
    EXPECT_EQ("31471858", invoice.GetInvoiceNO());
    EXPECT_EQ("2020年10月04日", invoice.GetIssuDate());
    // The tax control code spans several lines. find returning 0 checks that it starts with this
    // text.
    EXPECT_EQ(0u, invoice.GetTaxControlCode().find("0051/+5358/9/1/9>5258<>-4-6/\n46*7-*/*9+2+9>*8<38565*0/959\n"));
    EXPECT_EQ("上海后衍品牌管理有限公司钟楼分公司", invoice.GetBuyerName());
    EXPECT_EQ("", invoice.GetBuyerFinancialAccount());
    EXPECT_EQ("新北区河海街道时代商务广场3幢1910室18015826027", invoice.GetSellerAddTel());
    EXPECT_EQ("200.00", invoice.GetTaxInclusiveTotalAmount());
    EXPECT_EQ("差额征税：2.00。", invoice.GetNote());
    EXPECT_EQ("蔡海霞", invoice.GetChecker());
    const std::vector<FpGoodsInfo> goods = invoice.GetGoodsInfos();
    ASSERT_EQ(1u, goods.size());
    EXPECT_EQ("*印刷品*POP制作费", goods[0].GetItem());
    EXPECT_EQ("", goods[0].GetSpecification());
    EXPECT_EQ("组", goods[0].GetMeasurementDimension());
    EXPECT_EQ("198.04", goods[0].GetPrice());
    EXPECT_EQ("1.96", goods[0].GetTaxAmount());
}

}  // namespace
