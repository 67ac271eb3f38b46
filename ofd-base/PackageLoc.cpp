#include "PackageLoc.h"

#include <sys/stat.h>

#include <vector>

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

}  // namespace

std::string ResolveLoc(const std::string& packageRoot, const std::string& baseFolder, const std::string& loc)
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

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace ofdBase
