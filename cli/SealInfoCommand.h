#pragma once

#include <string>
#include <vector>

// solvane-ofd sealinfo FILE [--json]
int RunSealInfoCommand(const std::vector<std::string>& args);
