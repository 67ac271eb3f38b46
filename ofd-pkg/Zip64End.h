#pragma once

#include <string>

namespace ofdZlib {

// The zip library counts a closed archive's entries only in the 16-bit field of the end
// record, which then says 65,535 for any larger count; strict zip tools refuse such an
// archive. This adds the zip64 end record and its locator before the end record of an
// archive written by the zip library (no archive comment) that has more entries than that.
// True when the archive needs no zip64 end or now has one; false when it cannot be read as
// such an archive or writing fails.
bool AddZip64End(const std::string& archive);

}  // namespace ofdZlib
