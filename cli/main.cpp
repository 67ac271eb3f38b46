#include "ExitCodes.h"
#include "InfoCommand.h"

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

using Command = int (*)(const std::vector<std::string>&);

const std::map<std::string, Command>& Commands()
{
    static const std::map<std::string, Command> commands = {
        {"info", &RunInfoCommand},
    };
    return commands;
}

void PrintUsage()
{
    std::cerr << "用法：solvane-ofd info 文件.ofd [--json]\n"
                 "  info    列出OFD文件中的文档、页面和签章目录\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage();
        return ExitUsage;
    }
    const auto found = Commands().find(argv[1]);
    if (found == Commands().end()) {
        std::cerr << "未知命令：" << argv[1] << "\n";
        PrintUsage();
        return ExitUsage;
    }
    const int status = found->second(std::vector<std::string>(argv + 2, argv + argc));
    if (status == ExitUsage)
        PrintUsage();
    return status;
}
