#include "PageList.h"

#include "STBase.h"

#include <iostream>
#include <sstream>

namespace {

bool ParsePage(const std::string& text, int pageCount, int& page)
{
    try {
        page = ofdBase::STBase::ParseInt(text);
    } catch (const std::exception&) {
        return false;
    }
    return page >= 1 && page <= pageCount;
}

}  // namespace

std::optional<std::vector<int>> ParsePageList(const std::string& text, int pageCount)
{
    std::vector<int> pages;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        if (!ParsePage(item.substr(0, dash), pageCount, first))
            return std::nullopt;
        if (dash == std::string::npos)
            last = first;
        else if (!ParsePage(item.substr(dash + 1), pageCount, last) || last < first)
            return std::nullopt;
        for (int page = first; page <= last; ++page)
            pages.push_back(page);
    }
    if (pages.empty())
        return std::nullopt;
    return pages;
}

std::optional<std::vector<int>> ChoosePages(const std::string& option, int pageCount)
{
    if (option.empty()) {
        std::vector<int> pages;
        for (int page = 1; page <= pageCount; ++page)
            pages.push_back(page);
        return pages;
    }
    auto chosen = ParsePageList(option, pageCount);
    if (!chosen)
        std::cerr << "页码范围无效：" << option << "（共 " << pageCount << " 页）\n";
    return chosen;
}
