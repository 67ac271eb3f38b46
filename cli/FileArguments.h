#pragma once

#include <optional>
#include <string>
#include <vector>

// The arguments "FILE [--json]" that several commands take.
struct FileArguments {
    std::string file;
    bool asJson = false;
};

// Nothing when the arguments are not exactly one file and an optional --json.
std::optional<FileArguments> ParseFileArguments(const std::vector<std::string>& args);
