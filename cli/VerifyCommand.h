#pragma once

#include <string>
#include <vector>

// solvane-ofd verify FILE.ofd [--json]
int RunVerifyCommand(const std::vector<std::string>& args);
