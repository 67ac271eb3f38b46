/*
 * Makes a uniquely named folder with mkdtemp under the given base, else the process's temporary
 * root, $TMPDIR or /tmp, and deletes it with its contents on destruction. An empty path marks a
 * folder that could not be made.
 */
#include "TempFolder.h"

#include "TempRoot.h"
#include "zlibHelper.h"

#include <cstdlib>
#include <vector>

namespace ofdZlib {

namespace {

// Inside the process's own root when there is one.
std::string DefaultBase()
{
    const std::string root = TempRoot::Path();
    if (!root.empty())
        return root;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix, const std::string& base)
{
    const std::string pattern = (base.empty() ? DefaultBase() : base) + "/" + prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        m_path = buffer.data();
}

std::string TempFolder::Release()
{
    std::string path;
    // Swapping leaves m_path empty, so IsValid turns false and the destructor deletes nothing.
    path.swap(m_path);
    return path;
}

TempFolder::~TempFolder()
{
    if (IsValid())
        zlibHelper::DeleteFolder(m_path);
}

}  // namespace ofdZlib
