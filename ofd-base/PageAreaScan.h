#pragma once

#include <optional>
#include <string>

namespace ofdBase {

// What the start of a page's Content.xml says of the page's size, read without decoding the
// page's objects, so that a long document's page sizes are known before its pages are parsed.
struct PageAreaScan {
    bool complete = false;    // the start of the file could be read up to the page's content
    std::string physicalBox;  // the Area's PhysicalBox text; empty when the page has none
};

// Reads the file up to its Content element. Not complete when the file is missing, the
// Content element is not found near the start, or what precedes it is not well formed; the
// caller then decodes the whole page to learn its size.
PageAreaScan ScanPageArea(const std::string& contentFile);
// The same from the file's first bytes.
PageAreaScan ScanPageAreaIn(const std::string& start);

}  // namespace ofdBase
