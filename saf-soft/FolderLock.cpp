/*
 * Opens or creates the lock file, then blocks in flock for an exclusive hold, retrying when a
 * signal interrupts.
 */
#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace softkey {

FolderLock::FolderLock(const TokenFolder& folder)
    : m_file(::open(folder.FilePath(kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
{
    if (!m_file.IsOpen())
        return;
    int result = 0;
    do
        result = ::flock(m_file.Get(), LOCK_EX);
    while (result != 0 && errno == EINTR);
    m_held = result == 0;
}

}  // namespace softkey
