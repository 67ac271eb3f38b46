#pragma once

#include <minizip/ioapi.h>

namespace ofdZlib {

// File functions for the unzip library that read an archive through a read-only memory map
// instead of many small buffered reads: an archive's directory is read a few bytes at a
// time, which costs little from memory. Writing is not supported.
zlib_filefunc64_def MappedReading();

}  // namespace ofdZlib
