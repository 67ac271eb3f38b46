#pragma once

#include <string>
#include <vector>

namespace ofdZlib {

// The names directly inside a folder: subfolders and files, each group in ordinal
// byte order. Symbolic links to folders are not followed, so a listing never loops.
struct FolderListing {
    std::vector<std::string> dirs;
    std::vector<std::string> files;
};

// Hidden names (starting with ".") are left out of what the package model looks at, but
// belong to the package all the same when it is written or signed.
enum class HiddenNames { Skip, Keep };

// Lists `folder`; false when it is not a readable folder (the listing is then empty).
bool ListFolder(const std::string& folder, FolderListing& out, HiddenNames hidden = HiddenNames::Skip);

bool FolderExists(const std::string& path);

// folder + "/" + name, without doubling a trailing "/".
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace ofdZlib
