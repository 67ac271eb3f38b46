#include "ZipEntryName.h"

#include <algorithm>
#include <cctype>

namespace ofdZlib {

std::vector<std::string> SplitEntryName(const std::string& name)
{
    std::vector<std::string> segments(1);
    for (char c : name) {
        if (c == '/' || c == '\\')
            segments.emplace_back();
        else
            segments.back() += c;
    }
    return segments;
}

bool IsSafeEntryName(const std::string& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    const auto segments = SplitEntryName(name);
    return std::none_of(segments.begin(), segments.end(),
                        [](const std::string& s) { return s == ".."; });
}

std::string LowerCaseName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace ofdZlib
