// make-document OUT.ofd PAGES: an A4 document of PAGES pages, each with a bar near its top
// as long as its page number, so that every page can be told from the others on screen.
#include "PackageBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const int pages = argc == 3 ? std::atoi(argv[2]) : 0;
    if (pages < 1 || pages > 100) {
        std::fprintf(stderr, "usage: make-document OUT.ofd PAGES (1 to 100)\n");
        return 64;
    }
    std::vector<std::string> objects;
    for (int page = 1; page <= pages; ++page) {
        const std::string length = std::to_string(20 * page);
        objects.push_back(R"(<ofd:PathObject ID="1" Boundary="20 20 )" + length + R"( 10" Fill="true" Stroke="false">)"
                          R"(<ofd:FillColor Value="30 60 160"/><ofd:AbbreviatedData>M 0 0 L )" + length + " 0 L " + length
                          + R"( 10 L 0 10 C</ofd:AbbreviatedData></ofd:PathObject>)");
    }
    ofdTest::PackageBuilder builder;
    builder.AddStandardDocument(objects);
    return builder.WriteZip(argv[1]) ? 0 : 1;
}
