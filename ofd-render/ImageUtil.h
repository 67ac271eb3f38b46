#pragma once

#include <string>

namespace jbig {

// JBIG2 pictures, which Qt cannot read, are converted to PNG by the ImageTool library,
// loaded at run time from lib/ beside the folder of the running program.
class ImageUtil {
public:
    // 1 when the PNG was written. 0 when the library or its entry point cannot be loaded.
    // Otherwise the library's failure code: -1 a missing argument, or a source that is
    // unreadable, empty, not a regular file or over 256 MB; -2 data that does not decode to a
    // page; -3 a page over 2^28 pixels; -4 the PNG cannot be written; -5 out of memory.
    // The destination is replaced only on success; on failure nothing is written.
    static int JbigToPng(const std::string& source, const std::string& destination);

    // Whether a multimedia resource is a JBIG2 picture, by its format or its file name.
    static bool IsJbig2(const std::string& format, const std::string& path);
};

}  // namespace jbig
