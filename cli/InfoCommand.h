#pragma once

#include <string>
#include <vector>

// solvane-ofd info FILE.ofd [--json]
int RunInfoCommand(const std::vector<std::string>& args);
