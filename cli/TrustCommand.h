#pragma once

#include <string>
#include <vector>

// solvane-ofd trust add CERT | list [--json] | remove CERT|FINGERPRINT, each [--trust DIR]
int RunTrustCommand(const std::vector<std::string>& args);
