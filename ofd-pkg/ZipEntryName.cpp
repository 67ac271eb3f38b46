/*
 * Checks zip entry names for ways out of the extraction folder, and folds names to ASCII lower
 * case so that parts can be looked up ignoring case.
 */
#include "ZipEntryName.h"

#include <algorithm>
#include <cctype>

namespace ofdZlib {

bool IsSafeEntryName(const std::string& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    // Checked in place: a long document's archive has hundreds of thousands of names.
    size_t start = 0;
    // Running to size() treats the end as a separator, so a trailing "a/.." is caught too; both
    // '/' and '\\' split segments, and "..." passes.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\')
            continue;
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return false;
        start = i + 1;
    }
    return true;
}

std::string LowerCaseName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace ofdZlib
