#pragma once

#include <string>

namespace ofdZlib {

// False for a name that could reach outside the extraction folder: a ".." segment,
// a leading "/" or "\\", a drive prefix such as "C:", or an embedded NUL byte.
bool IsSafeEntryName(const std::string& name);

// A package part's name or path in ASCII lower case: parts are named ignoring letter case.
std::string LowerCaseName(std::string name);

}  // namespace ofdZlib
