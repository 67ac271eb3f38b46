#pragma once

#include <string>

namespace ofdZlib {

// The process's own private temporary root, "<prefix><pid>-XXXXXX" (mode 0700) under
// $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp. Everything a process extracts or makes lives in
// it, so removing it removes only this process's files. Create it once, before other threads
// start. It is removed, with the temporary files of writes under way (AtomicFile), at normal
// exit and when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends the
// process (the signal is then raised again with its default action). Creating it also removes
// the roots of the same prefix that processes no longer running left behind (a crash).
// Create blocks those signals in the calling thread and takes them on a thread of its own:
// call it first in main, before any other thread exists, so that every thread inherits that.
class TempRoot {
public:
    // The root's path; empty when it cannot be made. A second call returns the first root.
    static std::string Create(const std::string& prefix);
    // Empty until Create succeeded.
    static std::string Path();
};

}  // namespace ofdZlib
