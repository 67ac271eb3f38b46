#pragma once

#include <minizip/ioapi.h>

namespace ofdZlib {

// File functions for the unzip library that read an archive through one descriptor and a
// read-ahead window: an archive's directory is read a few bytes at a time, which costs
// little from the window. A file that shrinks or vanishes while it is read gives short
// reads, which the unzip library reports as a damaged archive. Writing is not supported.
zlib_filefunc64_def BufferedReading();

}  // namespace ofdZlib
