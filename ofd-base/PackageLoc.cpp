#include "PackageLoc.h"

#include <sys/stat.h>

#include <vector>

#include "FolderListing.h"
#include "ZipEntryName.h"

namespace ofdBase {

namespace {

// Appends the segments of `path` to `segments`, resolving "." and "..". False when ".."
// would climb above the first `floor` segments.
bool AppendSegments(const std::string& path, size_t floor, std::vector<std::string>& segments)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (segments.size() <= floor)
                return false;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    return true;
}

std::string Join(const std::vector<std::string>& segments, bool absolute)
{
    std::string path;
    for (const std::string& segment : segments)
        path += (path.empty() && !absolute ? "" : "/") + segment;
    return path;
}

// The package root as LocPath writes paths below it ("." and ".." resolved).
std::string RootPath(const std::string& packageRoot)
{
    std::vector<std::string> segments;
    AppendSegments(packageRoot, 0, segments);
    return Join(segments, !packageRoot.empty() && packageRoot[0] == '/');
}

}  // namespace

std::string ResolveLoc(const std::string& packageRoot, const std::string& baseFolder, const std::string& loc)
{
    const std::string path = LocPath(packageRoot, baseFolder, loc);
    return path.empty() || packageRoot.empty() ? path : ExistingIgnoringCase(RootPath(packageRoot), path);
}

std::string LocPath(const std::string& packageRoot, const std::string& baseFolder, const std::string& loc)
{
    if (loc.empty())
        return {};
    std::vector<std::string> segments;
    AppendSegments(packageRoot, 0, segments);
    const size_t floor = segments.size();
    const bool fromRoot = loc[0] == '/';
    if (!fromRoot) {
        const bool insideRoot = baseFolder.compare(0, packageRoot.size(), packageRoot) == 0;
        if (!insideRoot || !AppendSegments(baseFolder.substr(packageRoot.size()), floor, segments))
            return {};
    }
    if (!AppendSegments(loc, floor, segments))
        return {};
    const std::string& anchor = packageRoot.empty() ? baseFolder : packageRoot;
    return Join(segments, !anchor.empty() && anchor[0] == '/');
}

std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

namespace {

// The entry of `folder` named `name` ignoring case; empty when none.
std::string MatchInFolder(const std::string& folder, const std::string& name)
{
    ofdZlib::FolderListing listing;
    if (!ofdZlib::ListFolder(folder, listing))
        return {};
    const std::string wanted = ofdZlib::LowerCaseName(name);
    for (const auto* names : {&listing.dirs, &listing.files}) {
        for (const std::string& entry : *names) {
            if (ofdZlib::LowerCaseName(entry) == wanted)
                return entry;
        }
    }
    return {};
}

// The entry below `packageRoot` matching `path` segment by segment ignoring case; empty when none.
std::string MatchIgnoringCase(const std::string& packageRoot, const std::string& path)
{
    if (packageRoot.empty() || path.compare(0, packageRoot.size(), packageRoot) != 0)
        return {};
    std::vector<std::string> segments;
    if (!AppendSegments(path.substr(packageRoot.size()), 0, segments))
        return {};
    std::string found = packageRoot;
    for (const std::string& segment : segments) {
        const std::string entry = MatchInFolder(found, segment);
        if (entry.empty())
            return {};
        found += "/" + entry;
    }
    return found;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FindIgnoringCase(const std::string& packageRoot, const std::string& path)
{
    const std::string found = MatchIgnoringCase(packageRoot, path);
    return IsRegularFile(found) ? found : std::string();
}

std::string ExistingIgnoringCase(const std::string& packageRoot, const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    const std::string found = MatchIgnoringCase(packageRoot, path);
    return found.empty() ? path : found;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace ofdBase
