#pragma once

#include <string>
#include <vector>

// solvane-ofd topdf FILE.ofd -o OUT.pdf [--pages LIST]
int RunPdfCommand(const std::vector<std::string>& args);
