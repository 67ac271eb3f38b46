#pragma once

#include <string>

namespace ofdZlib {

// False for a name that could reach outside the extraction folder: a ".." segment,
// a leading "/" or "\\", a drive prefix such as "C:", or an embedded NUL byte.
bool IsSafeEntryName(const std::string& name);

}  // namespace ofdZlib
