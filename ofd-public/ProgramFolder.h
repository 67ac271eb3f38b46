#pragma once

#include <string>

namespace ofdPublic {

// Folder of the running program, whatever the working directory; empty when unknown.
// Libraries of this system are opened by their path from here ("../lib"), never by name.
std::string ProgramFolder();

}  // namespace ofdPublic
