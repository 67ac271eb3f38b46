/*
 * Wraps an unpacked package's folders as VirtualContainer subclasses. Their constructors list the
 * folder, and accessors then pick from m_dirList and m_fileList. Page and signature folder lists
 * are stably reordered by the number after their "Page_" or "Sign_" marker. A missing or
 * out-of-range pick yields an empty string instead of failing.
 */
#include "PackageDirs.h"

#include <algorithm>
#include <climits>

namespace ofdPkg {

namespace {

std::string FirstOrEmpty(const std::vector<std::string>& list)
{
    return list.empty() ? std::string() : list.front();
}

std::string AtOrEmpty(const std::vector<std::string>& list, int index)
{
    // Negative indexes are rejected before the cast, which would otherwise turn them into huge
    // positions.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return {};
    return list[static_cast<size_t>(index)];
}

// The number after the last character of `path` that belongs to `prefix`:
// leading decimal digits, saturated at INT_MAX; 0 when there are none.
int NumberAfterPrefix(const std::string& path, const char* prefix)
{
    // find_last_of matches any single character of prefix. For "Pages/Page_12" that is the final
    // '_', and the digits after it give 12.
    const size_t at = path.find_last_of(prefix);
    if (at == std::string::npos)
        return 0;
    long long value = 0;
    for (size_t i = at + 1; i < path.size() && path[i] >= '0' && path[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (path[i] - '0'), INT_MAX);
    return static_cast<int>(value);
}

template <typename NumberOf>
void SortByNumber(std::vector<std::string>& dirs, NumberOf numberOf)
{
    // Stable, so folders with equal numbers keep their listed order, including every unnumbered
    // one (all 0). numberOf is recomputed on each comparison.
    std::stable_sort(dirs.begin(), dirs.end(), [&](const std::string& a, const std::string& b) {
        return numberOf(a) < numberOf(b);
    });
}

std::string LastSegment(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OFDDir::OFDDir(const std::string& root) : VirtualContainer(root)
{
    ListDirsAndFiles(root);
}

std::string OFDDir::GetXmlFile() const
{
    return FirstOrEmpty(m_fileList);
}

std::string OFDDir::GetDirPath() const
{
    return FirstOrEmpty(m_dirList);
}

DocDir::DocDir(const std::string& folder) : VirtualContainer(folder)
{
    ListDirsAndFiles(folder);
}

std::string DocDir::GetPagesDir() const
{
    // Matching the name, not the path: the working folder above may itself contain "Page".
    for (const std::string& dir : m_dirList) {
        // A folder named "Pages" matches, since only containing "Page" is required.
        if (LastSegment(dir).find("Page") != std::string::npos)
            return dir;
    }
    return {};
}

PagesDir::PagesDir(const std::string& folder) : VirtualContainer(folder)
{
    ListDirsAndFiles(folder);
    SortPageDir();
}

std::string PagesDir::GetPageDir(int index) const
{
    return AtOrEmpty(m_dirList, index);
}

void PagesDir::SortPageDir()
{
    // GetPageNum is static, so its address serves directly as the key function.
    SortByNumber(m_dirList, &PagesDir::GetPageNum);
}

int PagesDir::GetPageNum(const std::string& path)
{
    return NumberAfterPrefix(path, "Page_");
}

PageDir::PageDir(const std::string& folder) : VirtualContainer(folder)
{
    ListDirsAndFiles(folder);
}

SignsDir::SignsDir(const std::string& folder) : VirtualContainer(folder)
{
    ListDirsAndFiles(folder);
    SortSignDir();
}

std::string SignsDir::GetSignDir(int index) const
{
    return AtOrEmpty(m_dirList, index);
}

std::string SignsDir::GetSignaturesXml() const
{
    return FirstOrEmpty(m_fileList);
}

void SignsDir::SortSignDir()
{
    SortByNumber(m_dirList, &SignsDir::GetPageNum);
}

int SignsDir::GetPageNum(const std::string& path)
{
    return NumberAfterPrefix(path, "Sign_");
}

// Never lists its folder, so m_dirList and m_fileList stay as the base leaves them.
SignDir::SignDir(const std::string& folder) : VirtualContainer(folder) {}

}  // namespace ofdPkg
