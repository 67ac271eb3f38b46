/*
 * Implements the text command: it parses the arguments, opens the document and the chosen pages
 * through OpenDocumentPages, then prints each page's text. Output is either plain text with a form
 * feed after every page, or one JSON object in which every line carries its block index, box and
 * angle. Parsing comes first, so bad arguments give ExitUsage without touching the file. A
 * document that fails to open returns whatever failure code OpenDocumentPages reports.
 */
#include "TextCommand.h"

#include "ExitCodes.h"
#include "JsonWriter.h"
#include "OpenDocument.h"

#include <iostream>
#include <optional>

namespace {

struct TextOptions {
    std::string file;
    std::string pages;
    bool asJson = false;
};

// Options may come in any order, and the first bare argument is the file. A second bare argument,
// an unknown option or a trailing --pages with no value fails the whole parse. For example,
// ["a.ofd", "--pages", "2-3"] gives file a.ofd with pages "2-3", while ["a.ofd", "b.ofd"] gives
// nothing.
std::optional<TextOptions> ParseOptions(const std::vector<std::string>& args)
{
    TextOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json")
            options.asJson = true;
        else if (args[i] == "--pages" && i + 1 < args.size())
            options.pages = args[++i];
        else if (options.file.empty() && !args[i].empty() && args[i][0] != '-')
            options.file = args[i];
        else
            return std::nullopt;
    }
    // An empty pages string is passed on unchanged; only a missing file is a usage error here.
    return options.file.empty() ? std::nullopt : std::optional<TextOptions>(options);
}

// A box as [x, y, width, height] in millimetres from the page's top-left corner.
std::string BoxArray(const QRectF& box, const ofdBase::ST_Box& page)
{
    // Subtracts the page box's origin so the line is placed relative to the page. A line at x 25
    // on a page whose LX is 5 gives 20.
    return "[" + JsonWriter::Number(box.x() - page.GetRawLX()) + "," + JsonWriter::Number(box.y() - page.GetRawLY()) + ","
         + JsonWriter::Number(box.width()) + "," + JsonWriter::Number(box.height()) + "]";
}

// The page is numbered from 1, as the user gives it, so every session call uses page - 1.
void AddPage(JsonWriter& json, const ofdSession::DocumentSession& session, int page)
{
    const ofdBase::ST_Box box = session.PageBox(page - 1);
    json.BeginObject()
        .Field("page", static_cast<long long>(page))
        .RawField("size", "[" + JsonWriter::Number(box.GetRawWidth()) + "," + JsonWriter::Number(box.GetRawHeight()) + "]")
        .BeginArray("lines");
    const ofdRender::PageText text = session.Text(page - 1);
    // The lines of all blocks go into one flat array, and the index b lets a reader regroup them
    // by block.
    for (size_t b = 0; b < text.blocks.size(); ++b) {
        for (const ofdRender::TextLine& line : text.blocks[b].lines) {
            json.BeginObject()
                .Field("text", line.Text().toStdString())
                .RawField("box", BoxArray(line.box, box))
                .Field("block", static_cast<long long>(b))
                .RawField("angle", JsonWriter::Number(line.angle))
                .EndObject();
        }
    }
    json.EndArray().EndObject();
}

}  // namespace

int RunTextCommand(const std::vector<std::string>& args)
{
    const std::optional<TextOptions> options = ParseOptions(args);
    if (!options)
        return ExitUsage;
    const ChosenPages chosen = OpenDocumentPages(options->file, options->pages);
    if (!chosen.session)
        return chosen.failure;
    const auto& session = chosen.session;
    const std::vector<int>& pages = chosen.pages;
    if (options->asJson) {
        JsonWriter json;
        json.BeginObject().BeginArray("pages");
        for (int page : pages)
            AddPage(json, *session, page);
        json.EndArray().EndObject();
        std::cout << json.Text() << "\n";
        return ExitOk;
    }
    // Pages end with a form feed, as text tools that read documents page by page expect.
    for (int page : pages) {
        const QString text = session->Text(page - 1).Text();
        // An empty page writes only the form feed, so it still takes one page slot. A page with
        // text ends with a newline before its form feed.
        std::cout << text.toStdString() << (text.isEmpty() ? "" : "\n") << "\f";
    }
    std::cout << std::flush;
    return ExitOk;
}
