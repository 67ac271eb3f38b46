#pragma once

#include "OFDReader.h"
#include "PackageExtraction.h"

#include <memory>
#include <string>

namespace ofdSession {

// Extracts an .ofd file into a folder and loads it; the pages' content files are extracted
// by `extraction` when first read, or all at once when the whole folder is needed, and the
// pages are measured from the archive meanwhile. Returns
// the loaded document, or null with `reason` set to why the file is not an openable OFD
// package, in a few Chinese words.
std::shared_ptr<ofdBase::OFDReader> OpenPackage(const std::string& file, const std::string& folder,
                                                const std::shared_ptr<ofdZlib::PackageExtraction>& extraction,
                                                std::string& reason);

}  // namespace ofdSession
