#include "PageAreaScan.h"

#include "XmlNames.h"

#include <tinyxml2.h>

#include <cctype>
#include <fstream>

namespace ofdBase {

namespace {

using namespace xml;

// The page's Area comes before its Content; a start this long without it is not scanned.
constexpr size_t kMaxPrefix = 1 << 20;
constexpr size_t kChunk = 16 * 1024;

bool NameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Position of the first start tag whose local name is `local`, or npos.
size_t FindStartTag(const std::string& text, const std::string& local, size_t from = 0)
{
    for (size_t lt = text.find('<', from); lt != std::string::npos; lt = text.find('<', lt + 1)) {
        size_t end = lt + 1;
        while (end < text.size() && NameChar(text[end]))
            ++end;
        const std::string name = text.substr(lt + 1, end - lt - 1);
        if (end < text.size() && !name.empty() && LocalName(name.c_str()) == local)
            return lt;
    }
    return std::string::npos;
}

// The qualified name of the root element: the first start tag that is not a declaration,
// comment or processing instruction.
std::string RootName(const std::string& text)
{
    for (size_t lt = text.find('<'); lt != std::string::npos; lt = text.find('<', lt + 1)) {
        if (lt + 1 < text.size() && (text[lt + 1] == '?' || text[lt + 1] == '!'))
            continue;
        size_t end = lt + 1;
        while (end < text.size() && NameChar(text[end]))
            ++end;
        return text.substr(lt + 1, end - lt - 1);
    }
    return {};
}

// The page's area from the text before its Content element (at `content`).
PageAreaScan AreaBefore(const std::string& prefix, size_t content)
{
    if (content == std::string::npos)
        return {};
    const std::string root = RootName(prefix);
    if (root.empty())
        return {};
    const std::string closed = prefix.substr(0, content) + "</" + root + ">";
    tinyxml2::XMLDocument doc;
    if (doc.Parse(closed.data(), closed.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return {};
    return {true, ChildText(FirstChild(doc.RootElement(), "Area"), "PhysicalBox")};
}

}  // namespace

PageAreaScan ScanPageArea(const std::string& contentFile)
{
    std::ifstream in(contentFile, std::ios::binary);
    std::string prefix;
    size_t content = std::string::npos;
    std::string chunk(kChunk, '\0');
    while (in && prefix.size() < kMaxPrefix && content == std::string::npos) {
        in.read(&chunk[0], static_cast<std::streamsize>(chunk.size()));
        // Look again a little before the new bytes: a tag may straddle two chunks.
        const size_t from = prefix.size() > 64 ? prefix.size() - 64 : 0;
        prefix.append(chunk, 0, static_cast<size_t>(in.gcount()));
        content = FindStartTag(prefix, "Content", from);
    }
    return AreaBefore(prefix, content);
}

PageAreaScan ScanPageAreaIn(const std::string& start)
{
    return AreaBefore(start, FindStartTag(start, "Content"));
}

}  // namespace ofdBase
