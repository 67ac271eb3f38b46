/*
 * An empty option gives pages 1 to the count; otherwise the list is parsed against the page count,
 * and a reason is printed when nothing comes back.
 */
#include "PageList.h"

#include "StampLayout.h"

#include <iostream>

std::optional<std::vector<int>> ChoosePages(const std::string& option, int pageCount)
{
    if (option.empty()) {
        std::vector<int> pages;
        for (int page = 1; page <= pageCount; ++page)
            pages.push_back(page);
        return pages;
    }
    auto chosen = ofdSession::ParsePageList(option, pageCount);
    if (!chosen)
        std::cerr << "页码范围无效：" << option << "（共 " << pageCount << " 页）\n";
    return chosen;
}
