#pragma once

#include "OFDRender.h"

#include <QByteArray>
#include <QIODevice>

#include <atomic>
#include <functional>
#include <vector>

namespace ofdRender {

// Writes pages of a document as a PDF: one PDF page per page, of the same physical size,
// drawn by the same painters onto Qt's PDF writer. Paths stay vector, pictures keep their
// resolution, seals and annotations are drawn; text in installed fonts stays text with
// the font embedded, and text in fonts embedded in the document (which the PDF writer can
// only draw as outlines) is written once more as invisible text, so the PDF is searchable.
class PdfExport {
public:
    struct Options {
        std::vector<int> pages;  // counted from 0, in this order; empty for every page
        std::string title;
        const std::atomic<bool>* cancel = nullptr;
        std::function<void(int done, int total)> progress;
    };

    // Writes the PDF onto `out` (open for writing) as its pages are drawn, holding no more
    // than a page and the writer's own tables; false, with `error` set to one line, when a
    // page cannot be drawn, `out` fails or the export was cancelled (`cancelled` set). What
    // was written until then is left to the caller to drop.
    static bool Write(OFDRender& render, const Options& options, QIODevice& out, std::string& error,
                      bool* cancelled = nullptr);

    // The writer maps a glyph that a font shares between a CJK radical or stroke and the
    // ideograph it looks like to the radical (the lower code point), so "文" would be read as
    // "⽂" and "一" as "㇐". Maps such radicals in the PDF's ToUnicode tables back to their
    // ideographs, keeping every byte offset.
    static void MapRadicalsToIdeographs(QByteArray& pdf);
};

}  // namespace ofdRender
