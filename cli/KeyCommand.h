#pragma once

#include <string>
#include <vector>

// `key info [--json] [--key-library PATH]`: the key library chosen and what the key shows
// without a PIN.
int RunKeyCommand(const std::vector<std::string>& args);
