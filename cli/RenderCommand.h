#pragma once

#include <string>
#include <vector>

// solvane-ofd render FILE.ofd -o DIR [--zoom R] [--pages LIST]
int RunRenderCommand(const std::vector<std::string>& args);
