/*
 * Wraps one token folder path with POSIX calls: creating the folder with its parents, classifying
 * it, checking for token files, reading whole bounded regular files, listing regular file names
 * and replacing files through AtomicFile. Each method works from the path alone and keeps no other
 * state, so calls may come in any order.
 */
#include "TokenFolder.h"

#include "AtomicFile.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace softkey {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool ReadAll(int fd, size_t size, std::string& bytes)
{
    // The buffer is sized up front from fstat. Reads are retried on EINTR, and a zero-byte read
    // before `size` bytes have arrived means the file shrank, which counts as failure.
    bytes.assign(size, '\0');
    size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, &bytes[done], size - done);
        if (count == 0 || (count < 0 && errno != EINTR))
            return false;
        if (count > 0)
            done += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace

bool TokenFolder::Create() const
{
    if (m_path.empty())
        return false;
    // Each prefix ending before a slash is made first. The search starts at 1 so that a leading
    // "/" yields no empty prefix. Errors such as an already existing folder are ignored, because
    // only the final IsFolder check decides the result: "/a/b/c" tries "/a", then "/a/b", then
    // "/a/b/c".
    for (size_t slash = m_path.find('/', 1); slash != std::string::npos; slash = m_path.find('/', slash + 1))
        ::mkdir(m_path.substr(0, slash).c_str(), 0700);
    ::mkdir(m_path.c_str(), 0700);
    return IsFolder(m_path);
}

FolderState TokenFolder::State() const
{
    struct stat status {};
    // errno is consulted only when stat actually failed; an empty path counts as Missing without
    // looking at it.
    if (m_path.empty() || ::stat(m_path.c_str(), &status) != 0)
        return errno == ENOENT || m_path.empty() ? FolderState::Missing : FolderState::Unreadable;
    return S_ISDIR(status.st_mode) && ::access(m_path.c_str(), R_OK | X_OK) == 0 ? FolderState::Readable
                                                                                 : FolderState::Unreadable;
}

bool TokenFolder::HoldsToken() const
{
    struct stat status {};
    // lstat is used, so a symbolic link under either name counts as present even when its target
    // is gone.
    return ::lstat(FilePath(kTokenFile).c_str(), &status) == 0 || ::lstat(FilePath(kUserDataFile).c_str(), &status) == 0;
}

ReadResult TokenFolder::Read(const std::string& name, std::string& bytes) const
{
    const UniqueFd file(::open(FilePath(name).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat status {};
    // Type and size come from the opened descriptor, so the file checked is the one read.
    // Non-regular files and files over kMaxFileSize fail rather than being read.
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<unsigned long long>(status.st_size) > kMaxFileSize)
        return ReadResult::Failed;
    return ReadAll(file.Get(), static_cast<size_t>(status.st_size), bytes) ? ReadResult::Read : ReadResult::Failed;
}

std::vector<std::string> TokenFolder::Names() const
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads keep an unlistable folder, or an entry whose type cannot be found,
    // from throwing; such a folder or entry simply contributes no names.
    for (const auto& entry : std::filesystem::directory_iterator(m_path, error)) {
        if (entry.is_regular_file(error))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool TokenFolder::Replace(const std::string& name, const std::string& bytes) const
{
    return ofdPublic::AtomicFile::Write(FilePath(name), bytes, nullptr, 0600);
}

}  // namespace softkey
