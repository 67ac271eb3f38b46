#pragma once

#include <string>

// Writes a package of about 50 MB as an OFD package folder: many small page XML parts
// plus a few large incompressible images, as scanned contracts look. Returns its size in bytes.
long long WriteBenchPackage(const std::string& folder);
