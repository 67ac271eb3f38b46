#include "ExitCodes.h"
#include "InfoCommand.h"
#include "RenderCommand.h"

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
        {"render", &RunRenderCommand},
    };
    return commands;
}

void PrintUsage()
{
    std::cerr << "用法：solvane-ofd info 文件.ofd [--json]\n"
                 "      solvane-ofd render 文件.ofd -o 目录 [--zoom 比例] [--pages 页码如1,3-5]\n"
                 "  info    列出文档的页面、资源、注释、附件、发票和签章\n"
                 "  render  把页面渲染为PNG图片（目录/page-N.png）\n";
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
