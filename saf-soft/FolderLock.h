#pragma once

#include "TokenFolder.h"
#include "UniqueFd.h"

namespace softkey {

// Exclusive hold of a token folder, across processes, for as long as the object lives.
// Whoever reads and then rewrites a file of the folder holds it in between.
class FolderLock {
public:
    // Waits until the lock is free; creates the lock file (mode 0600) when missing.
    explicit FolderLock(const TokenFolder& folder);

    bool IsHeld() const { return m_held; }

private:
    UniqueFd m_file;
    bool m_held = false;
};

}  // namespace softkey
