#pragma once

#include <string>
#include <vector>

// solvane-ofd verify FILE... [--json] [--cert FILE] [--trust DIR] [--jobs N]
int RunVerifyCommand(const std::vector<std::string>& args);
