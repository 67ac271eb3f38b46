#pragma once

#include <string>
#include <vector>

// solvane-ofd stamp FILE.ofd -o OUT.ofd --page N --x MM --y MM [--width MM] [--pin PIN]
int RunStampCommand(const std::vector<std::string>& args);
