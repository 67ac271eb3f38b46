#pragma once

#include <optional>
#include <string>
#include <vector>

// Page numbers from a list such as "1,3-5" (counted from 1), in the order given, each
// at most `pageCount`. Nothing when the text is malformed or names a page outside.
std::optional<std::vector<int>> ParsePageList(const std::string& text, int pageCount);

// Pages counted from 1 that a --pages option names, or every page when the option is
// empty. Nothing, with one line on standard error saying why, when the list is bad.
std::optional<std::vector<int>> ChoosePages(const std::string& option, int pageCount);
