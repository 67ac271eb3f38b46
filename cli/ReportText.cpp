/*
 * Writes the human-readable `info` report. PrintReportText prints the file name, then five
 * sections in a fixed order to the same stream: page sizes with the template, font, media,
 * outline, dropped-object and unreadable-page counts; annotations and attachments; invoices;
 * signatures; warnings. Invoice and goods values are looked up by name in key/value lists through
 * fixed label tables, so the tables set both which fields appear and their order. Sizes and boxes
 * go through STBase::Fmt.
 */
#include "ReportPrinters.h"

#include "STBase.h"

#include <utility>

namespace {

using ofdBase::STBase;

// Each invoice prints exactly these fields, in this order. A field missing from the report prints
// as an empty value, and report fields not listed here are not printed.
const std::pair<const char*, const char*> kInvoiceLabels[] = {
    {"InvoiceCode", "发票代码"}, {"InvoiceNo", "发票号码"},       {"IssueDate", "开票日期"},
    {"BuyerName", "购买方名称"}, {"BuyerTaxID", "购买方税号"},   {"SellerName", "销售方名称"},
    {"SellerTaxID", "销售方税号"}, {"TaxInclusiveTotalAmount", "价税合计"},
};
const std::pair<const char*, const char*> kGoodsLabels[] = {
    {"Item", "项目"}, {"Quantity", "数量"}, {"Price", "单价"}, {"Amount", "金额"},
};

// Scans the list in order and returns the first matching value. Later duplicates are ignored, and
// an absent name gives an empty string, so a missing field prints like an empty one.
std::string ValueOf(const DocumentReport::Fields& fields, const std::string& name)
{
    for (const auto& [key, value] : fields) {
        if (key == name)
            return value;
    }
    return {};
}

std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    // The separator goes before every item but the first, so {"Text", "Link"} gives "Text, Link"
    // and an empty list gives "".
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string Box(const ofdBase::ST_Box& box)
{
    // Prints the raw lower-left x, lower-left y, width and height, separated by single spaces.
    return STBase::Fmt(box.GetRawLX()) + " " + STBase::Fmt(box.GetRawLY()) + " " + STBase::Fmt(box.GetRawWidth()) + " "
         + STBase::Fmt(box.GetRawHeight());
}

void PrintPages(const DocumentReport& report, std::ostream& out)
{
    out << "页数：" << report.pageSizes.size() << "\n";
    for (size_t i = 0; i < report.pageSizes.size(); ++i) {
        // Pages are shown counted from 1, printing each pair's first and second values as the two
        // sides.
        out << "  第" << i + 1 << "页：" << STBase::Fmt(report.pageSizes[i].first) << " × "
            << STBase::Fmt(report.pageSizes[i].second) << " 毫米\n";
    }
    out << "模板数：" << report.templates << "\n字体数：" << report.fonts.size() << "\n";
    for (const DocumentReport::FontEntry& font : report.fonts)
        out << "  " << font.id << " " << font.family << (font.embedded ? "（内嵌）" : "（未内嵌）") << "\n";
    out << "多媒体数：" << report.media << "\n目录条目数：" << report.outlineEntries << "\n丢弃的对象数："
        << report.droppedObjects << "\n无法读取的页面数：" << report.pageErrors << "\n";
}

void PrintAnnotationsAndAttachments(const DocumentReport& report, std::ostream& out)
{
    // The total comes from AnnotationCount() rather than annotations.size(), because each
    // annotations entry is one page holding its own list of types.
    out << "注释数：" << report.AnnotationCount() << "\n";
    for (const DocumentReport::AnnotationPage& page : report.annotations)
        out << "  第" << page.page << "页：" << page.types.size() << " 个（" << Join(page.types) << "）\n";
    out << "附件数：" << report.attachments.size() << "\n";
    for (const DocumentReport::AttachmentEntry& a : report.attachments) {
        out << "  " << a.name << "（格式 " << a.format << "，大小 " << a.size << "，"
            << (a.present ? "文件存在" : "文件缺失") << "）\n";
    }
}

void PrintInvoices(const DocumentReport& report, std::ostream& out)
{
    out << "发票数：" << report.invoices.size() << "\n";
    for (size_t i = 0; i < report.invoices.size(); ++i) {
        const DocumentReport::InvoiceEntry& invoice = report.invoices[i];
        out << "  发票 " << i + 1 << "\n";
        for (const auto& [name, label] : kInvoiceLabels)
            out << "    " << label << "：" << ValueOf(invoice.fields, name) << "\n";
        // Each goods row goes on one line, numbered from 1. Every kGoodsLabels label is followed
        // by its value and a full-width semicolon.
        for (size_t g = 0; g < invoice.goods.size(); ++g) {
            out << "    商品 " << g + 1 << "：";
            for (const auto& [name, label] : kGoodsLabels)
                out << label << " " << ValueOf(invoice.goods[g], name) << "；";
            out << "\n";
        }
    }
}

void PrintSignatures(const DocumentReport& report, std::ostream& out)
{
    out << "签章数：" << report.signatures.size() << "\n";
    for (const DocumentReport::SignatureEntry& s : report.signatures) {
        out << "  ID " << s.id << "，类型 " << s.type << "，页面ID " << s.pageId << "，位置 " << Box(s.boundary)
            << " 毫米，" << (s.signedValuePresent ? "签名值文件存在" : "签名值文件缺失") << "\n";
    }
}

void PrintWarnings(const DocumentReport& report, std::ostream& out)
{
    out << "警告数：" << report.warnings.size() << "\n";
    for (const ofdBase::Warning& w : report.warnings) {
        out << "  ";
        // A page of 0 or less marks a warning that is not tied to a page, so no page prefix is
        // printed.
        if (w.page > 0)
            out << "第" << w.page << "页：";
        out << w.message << "\n";
    }
}

}  // namespace

void PrintReportText(const std::string& file, const DocumentReport& report, std::ostream& out)
{
    out << "文件：" << file << "\n";
    PrintPages(report, out);
    PrintAnnotationsAndAttachments(report, out);
    PrintInvoices(report, out);
    PrintSignatures(report, out);
    PrintWarnings(report, out);
}
