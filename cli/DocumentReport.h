#pragma once

#include <string>
#include <vector>

namespace ofdBase {
class OFDReader;
}

// What `info` tells about a loaded document.
struct DocumentReport {
    struct FontEntry {
        std::string id;
        std::string family;
        bool embedded = false;
    };
    std::vector<std::pair<double, double>> pageSizes;  // millimetres
    size_t templates = 0;
    std::vector<FontEntry> fonts;
    size_t media = 0;
    size_t outlineEntries = 0;
    int droppedObjects = 0;
    int pageErrors = 0;
};

DocumentReport MakeDocumentReport(const ofdBase::OFDReader& reader);
