#pragma once

#include <optional>
#include <string>
#include <vector>

// Pages counted from 1 that a --pages option names, or every page when the option is
// empty. Nothing, with one line on standard error saying why, when the list is bad.
std::optional<std::vector<int>> ChoosePages(const std::string& option, int pageCount);
