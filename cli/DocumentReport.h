/*
 * Plain data that MakeDocumentReport fills from an OFDReader and the info printers read. Lists
 * keep the reader's order, except annotations, which are sorted by page.
 */
#pragma once

#include "Diagnostics.h"
#include "ST_Box.h"

#include <string>
#include <utility>
#include <vector>

namespace ofdBase {
class OFDReader;
}

// What `info` tells about a loaded document.
struct DocumentReport {
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct FontEntry {
        std::string id;
        std::string family;
        // True only when the reader maps the font to an existing regular file.
        bool embedded = false;
    };
    struct AnnotationPage {
        int page = 0;  // counted from 1
        std::vector<std::string> types;
    };
    struct AttachmentEntry {
        std::string name;
        std::string format;
        std::string size;  // the size as the attachment list stores it
        // True only when the attachment's file exists as a regular file.
        bool present = false;
    };
    struct InvoiceEntry {
        Fields fields;  // field names without their namespace prefix
        // One Fields list per goods item, kept apart from the invoice fields.
        std::vector<Fields> goods;
    };
    struct SignatureEntry {
        std::string id;
        std::string type;
        // Empty when the signature has no stamp annotation.
        std::string pageId;
        ofdBase::ST_Box boundary;  // millimetres
        bool signedValuePresent = false;
    };

    std::vector<std::pair<double, double>> pageSizes;  // millimetres
    // The number of templates the reader lists.
    size_t templates = 0;
    std::vector<FontEntry> fonts;
    size_t media = 0;
    size_t outlineEntries = 0;
    int droppedObjects = 0;
    int pageErrors = 0;
    std::vector<AnnotationPage> annotations;
    std::vector<AttachmentEntry> attachments;
    std::vector<InvoiceEntry> invoices;
    std::vector<SignatureEntry> signatures;
    std::vector<ofdBase::Warning> warnings;

    // Sums the annotation types over every page.
    size_t AnnotationCount() const;
};

DocumentReport MakeDocumentReport(const ofdBase::OFDReader& reader);
