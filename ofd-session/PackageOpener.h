#pragma once

#include "OFDReader.h"

#include <memory>
#include <string>

namespace ofdSession {

// Extracts an .ofd file into a folder and loads it. Returns the loaded document, or null
// with `reason` set to why the file is not an openable OFD package, in a few Chinese words.
std::shared_ptr<ofdBase::OFDReader> OpenPackage(const std::string& file, const std::string& folder,
                                                std::string& reason);

}  // namespace ofdSession
