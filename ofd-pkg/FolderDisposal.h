#pragma once

#include <string>

namespace ofdZlib {

// Removes folders on a thread of its own, one after another, so that closing a document does
// not wait while the disk deletes the many files of its working folder. Folders still waiting
// when the process exits normally are removed before it ends; after a crash, the process's
// temporary root is removed by the next start (TempRoot).
//
// Thread safety: both members may be called from any thread, but not from the destructors
// of static objects.
class FolderDisposal {
public:
    // Hands the folder over for removal; an empty path is ignored.
    static void Dispose(const std::string& folder);
    // Returns once every folder handed over so far is removed.
    static void Wait();
};

}  // namespace ofdZlib
