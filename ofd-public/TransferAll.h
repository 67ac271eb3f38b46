#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

namespace ofdPublic {

// Repeats `step(done)` — a read or write of what is left from `done` on, returning what
// read/write return — until `count` bytes have passed, again after an interrupted call;
// false on an error or at the file's end.
template <typename Step>
bool TransferAll(size_t count, Step step)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace ofdPublic
