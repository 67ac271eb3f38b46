/*
 * Lists a folder's immediate entries into sorted subfolder and file names through std::filesystem
 * error codes, so failures return false instead of throwing.
 */
#include "FolderListing.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace ofdZlib {

bool ListFolder(const std::string& folder, FolderListing& out, HiddenNames hidden)
{
    // Cleared first so that nothing from an earlier listing remains in the result.
    out = FolderListing{};
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        std::string name = it->path().filename().string();
        if (name.empty() || (name[0] == '.' && hidden == HiddenNames::Skip))
            continue;
        // A symlink counts as a file even when it points at a folder. An error from either check
        // also files the entry under files.
        const bool isDir = !it->is_symlink(ec) && it->is_directory(ec);
        (isDir ? out.dirs : out.files).push_back(std::move(name));
    }
    std::sort(out.dirs.begin(), out.dirs.end());
    std::sort(out.files.begin(), out.files.end());
    return true;
}

bool FolderExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // ("a/", "b") and ("a", "b") both give "a/b"; an empty folder gives "/b".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace ofdZlib
