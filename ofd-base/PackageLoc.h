#pragma once

#include <memory>
#include <string>

namespace ofdBase {

// Turns a location written in a package file into a full path: a location starting with
// "/" is taken from the package root, any other from `baseFolder`, the folder of the file
// that names it. "." and ".." segments are resolved; a location that would leave the
// package root gives an empty path. Packages made on case-blind systems name their parts
// in any letter case: when nothing exists at the exact path but an entry matches it
// ignoring case, that entry's path is returned.
std::string ResolveLoc(const std::string& packageRoot, const std::string& baseFolder, const std::string& loc);
// The same path without looking at the files: where the location points, letter for letter.
std::string LocPath(const std::string& packageRoot, const std::string& baseFolder, const std::string& loc);

// LocPath for many locations against one package root and base folder, which are taken
// apart once.
class LocBase {
public:
    LocBase(const std::string& packageRoot, const std::string& baseFolder);
    std::string Path(const std::string& loc) const;

private:
    struct Paths;
    std::shared_ptr<const Paths> m_paths;
    bool m_baseInside = false;
};

// The folder part of a full path (before the last "/"), or the whole path when it has none.
std::string ParentFolder(const std::string& path);

bool IsRegularFile(const std::string& path);

// The file below `packageRoot` whose path matches `path` letter for letter ignoring case,
// as packages made on case-blind systems expect; empty when there is none.
std::string FindIgnoringCase(const std::string& packageRoot, const std::string& path);

// `path` when something exists there, else the entry below `packageRoot` (file or folder)
// that matches it ignoring case, else `path` unchanged.
std::string ExistingIgnoringCase(const std::string& packageRoot, const std::string& path);

}  // namespace ofdBase
