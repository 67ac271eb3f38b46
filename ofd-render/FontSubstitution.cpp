/*
 * Maps the font names documents use to font families installed on this system. A name is
 * normalised: each byte goes through std::tolower and a "_gb2312" ending is dropped. It is then
 * looked up by exact match in a fixed table of name rows, and failing that by a style hint found
 * inside the name. Installed families are read once from Qt's font database and shared by every
 * later call. ResolveFamily tries the name itself, then its table candidates, then the candidates
 * for "SimSun".
 */
#include "FontSubstitution.h"

#include <QFontDatabase>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

namespace ofdRender {

namespace {

const char* const kSong = "Noto Serif CJK SC";
const char* const kHei = "Noto Sans CJK SC";
const char* const kKai = "AR PL UKai CN";
const char* const kMing = "AR PL UMing CN";

struct Substitute {
    // Names are compared after Normalise, so every entry must already be in that form.
    std::vector<std::string> names;  // lower case, without a "_GB2312" ending
    std::vector<std::string> families;
};

const std::vector<Substitute>& Table()
{
    static const std::vector<Substitute> table = {
        {{"宋体", "simsun", "nsimsun", "新宋体", "songti", "stsong", "华文宋体", "宋体-方正超大字符集"}, {kSong, kMing}},
        {{"小标宋体", "方正小标宋简体", "方正小标宋_gbk", "标宋", "fzxiaobiaosong-b05s"}, {kSong, kMing}},
        {{"黑体", "simhei", "microsoft yahei", "微软雅黑", "等线", "dengxian", "stheiti", "华文黑体"}, {kHei}},
        {{"楷体", "kaiti", "stkaiti", "华文楷体", "楷体_gbk"}, {kKai, kSong}},
        {{"仿宋", "fangsong", "stfangsong", "华文仿宋", "仿宋_gbk"}, {kMing, kSong}},
        {{"times new roman", "times", "timesnewroman", "serif"}, {"Liberation Serif", "DejaVu Serif"}},
        {{"arial", "helvetica", "sans-serif", "verdana", "tahoma"}, {"Liberation Sans", "DejaVu Sans"}},
        {{"courier new", "courier", "couriernew", "monospace", "consolas"}, {"Liberation Mono", "DejaVu Sans Mono"}},
        {{"calibri"}, {"Carlito", "Liberation Sans"}},
        {{"cambria"}, {"Caladea", "Liberation Serif"}},
    };
    return table;
}

std::string Normalise(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string suffix = "_gb2312";
    // The strict ">" keeps a name that is exactly "_gb2312", so it never becomes empty;
    // "仿宋_GB2312" becomes "仿宋" and matches the fifth row.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

// Names that only hint at their style, such as "方正楷体" or "华文中宋".
const Substitute* ByHint(const std::string& name)
{
    // The numbers are row positions in Table(), so reordering the table breaks them. "仿宋" must
    // come before "宋", which it contains: "华文仿宋体" goes to row 4, while "华文中宋" falls through to row
    // 0.
    const std::pair<const char*, size_t> hints[] = {{"仿宋", 4}, {"楷", 3}, {"黑", 2}, {"宋", 0}};
    for (const auto& [hint, row] : hints) {
        if (name.find(hint) != std::string::npos)
            return &Table()[row];
    }
    return nullptr;
}

const std::set<std::string>& InstalledFamilies()
{
    // Filled only once, so a family installed after the first call is never seen.
    static std::set<std::string> families;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const QString& family : QFontDatabase().families())
            families.insert(family.toStdString());
    });
    return families;
}

}  // namespace

std::vector<std::string> FontSubstitution::Candidates(const std::string& name)
{
    const std::string key = Normalise(name);
    for (const Substitute& row : Table()) {
        if (std::find(row.names.begin(), row.names.end(), key) != row.names.end())
            return row.families;
    }
    const Substitute* hinted = ByHint(key);
    // An empty name finds no row and no hint, so it gets an empty list.
    return hinted ? hinted->families : std::vector<std::string>();
}

bool FontSubstitution::IsInstalled(const std::string& family)
{
    return InstalledFamilies().count(family) > 0;
}

std::string FontSubstitution::ResolveFamily(const std::string& name)
{
    // An empty name skips the installed check and goes straight to substitution.
    if (!name.empty() && IsInstalled(name))
        return name;
    // For example, "KaiTi" when not installed yields the first installed of AR PL UKai CN and Noto
    // Serif CJK SC. If neither is installed, the SimSun row is tried next.
    for (const std::string& lookup : {name, std::string("SimSun")}) {
        for (const std::string& family : Candidates(lookup)) {
            if (IsInstalled(family))
                return family;
        }
    }
    return {};
}

}  // namespace ofdRender
