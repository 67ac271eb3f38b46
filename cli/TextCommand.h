#pragma once

#include <string>
#include <vector>

// solvane-ofd text FILE.ofd [--pages LIST] [--json]
int RunTextCommand(const std::vector<std::string>& args);
