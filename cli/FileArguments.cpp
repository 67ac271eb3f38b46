/*
 * Treats --json as a flag that may appear anywhere and any number of times, and takes the first
 * non-empty argument without a leading dash as the file. A second file, or any other dash
 * argument, rejects the whole list.
 */
#include "FileArguments.h"

std::optional<FileArguments> ParseFileArguments(const std::vector<std::string>& args)
{
    FileArguments parsed;
    for (const std::string& arg : args) {
        if (arg == "--json")
            parsed.asJson = true;
        else if (parsed.file.empty() && !arg.empty() && arg[0] != '-')
            parsed.file = arg;
        else
            return std::nullopt;
    }
    return parsed.file.empty() ? std::nullopt : std::optional<FileArguments>(parsed);
}
