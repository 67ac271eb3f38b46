#pragma once

#include <string>
#include <vector>

namespace ofdRender {

// Maps the font names documents use (宋体, SimSun, 黑体, KaiTi, 仿宋_GB2312, Times New
// Roman, Arial, ...) to families of similar look that the project installs.
class FontSubstitution {
public:
    // The installed families that stand in for `name`, best first; empty for an unknown name.
    static std::vector<std::string> Candidates(const std::string& name);
    // An installed family for `name`: the name itself when installed, else its first
    // installed stand-in, else the stand-in for "SimSun"; empty when none is installed.
    static std::string ResolveFamily(const std::string& name);
    static bool IsInstalled(const std::string& family);
    // Installed, or in the table.
    static bool IsKnown(const std::string& name) { return IsInstalled(name) || !Candidates(name).empty(); }
};

}  // namespace ofdRender
