/*
 * Writes a document report as one JSON object. It holds the file name, the page count and sizes,
 * the fonts and other counts, then annotations, attachments, invoices with their goods, signatures
 * and warnings, in a fixed key order. Every helper appends to the same JsonWriter, so each Begin
 * needs its matching End.
 */
#include "JsonWriter.h"
#include "ReportPrinters.h"

#include "STBase.h"

#include <charconv>
#include <cmath>

namespace {

using ofdBase::STBase;

void AddFields(JsonWriter& json, const DocumentReport::Fields& fields)
{
    // Invoice and goods keys come from the data, not from the code.
    for (const auto& [name, value] : fields)
        json.Field(name, value);
}

std::string BoxArray(const ofdBase::ST_Box& box)
{
    // The box is written as a four-number array: x, y, width, height.
    return "[" + JsonWriter::Number(box.GetRawLX()) + "," + JsonWriter::Number(box.GetRawLY()) + ","
         + JsonWriter::Number(box.GetRawWidth()) + "," + JsonWriter::Number(box.GetRawHeight()) + "]";
}

// The attachment size as a number, every digit kept; null when the list does not hold one.
std::string SizeNumber(const std::string& text)
{
    double size = 0;
    try {
        // A parse exception gives null, and so does an infinite or NaN value, because JSON has no
        // such numbers.
        size = STBase::ParseDouble(text);
    } catch (const std::exception&) {
        return "null";
    }
    if (!std::isfinite(size))
        return "null";
    char digits[32];
    // to_chars without a precision gives the shortest text that reads back to the same double, so
    // "0.1" stays 0.1 with no rounding digits; 32 characters hold any double.
    const auto written = std::to_chars(digits, digits + sizeof digits, size);
    return std::string(digits, written.ptr);
}

void AddPages(JsonWriter& json, const DocumentReport& report)
{
    // The page count is the number of page sizes, and each size is written as a [width, height]
    // pair.
    json.Field("pages", static_cast<long long>(report.pageSizes.size())).BeginArray("pageSizes");
    for (const auto& [width, height] : report.pageSizes)
        json.Raw("[" + JsonWriter::Number(width) + "," + JsonWriter::Number(height) + "]");
    json.EndArray().Field("templates", static_cast<long long>(report.templates)).BeginArray("fonts");
    for (const DocumentReport::FontEntry& font : report.fonts)
        json.BeginObject().Field("id", font.id).Field("family", font.family).Field("embedded", font.embedded).EndObject();
    json.EndArray()
        .Field("media", static_cast<long long>(report.media))
        .Field("outline", static_cast<long long>(report.outlineEntries))
        .Field("dropped", static_cast<long long>(report.droppedObjects))
        .Field("pageErrors", static_cast<long long>(report.pageErrors));
}

void AddExtras(JsonWriter& json, const DocumentReport& report)
{
    json.Field("annotations", static_cast<long long>(report.AnnotationCount())).BeginArray("attachments");
    for (const DocumentReport::AttachmentEntry& a : report.attachments) {
        json.BeginObject().Field("name", a.name).Field("format", a.format);
        json.RawField("size", SizeNumber(a.size)).EndObject();
    }
    json.EndArray().BeginArray("invoices");
    for (const DocumentReport::InvoiceEntry& invoice : report.invoices) {
        json.BeginObject();
        AddFields(json, invoice.fields);
        json.BeginArray("goods");
        for (const DocumentReport::Fields& goods : invoice.goods) {
            json.BeginObject();
            AddFields(json, goods);
            json.EndObject();
        }
        json.EndArray().EndObject();
    }
    json.EndArray().BeginArray("signatures");
    for (const DocumentReport::SignatureEntry& s : report.signatures) {
        json.BeginObject().Field("id", s.id).Field("type", s.type).Field("pageId", s.pageId);
        json.RawField("boundary", BoxArray(s.boundary)).EndObject();
    }
    json.EndArray().BeginArray("warnings");
    for (const ofdBase::Warning& w : report.warnings) {
        // The warning kind is written by its name, not its numeric value.
        json.BeginObject().Field("kind", std::string(ofdBase::WarningKindName(w.kind)));
        json.Field("page", static_cast<long long>(w.page)).Field("message", w.message).EndObject();
    }
    json.EndArray();
}

}  // namespace

void PrintReportJson(const std::string& file, const DocumentReport& report, std::ostream& out)
{
    JsonWriter json;
    json.BeginObject().Field("file", file);
    AddPages(json, report);
    AddExtras(json, report);
    json.EndObject();
    out << json.Text() << "\n";
}
