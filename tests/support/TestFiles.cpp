/*
 * Small file helpers for tests: whole-file binary reads and writes, an existence test, and sorted
 * listings of a folder tree and of a corpus.
 */
#include "TestFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace ofdTest {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out << text);
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; an error gives
    // false.
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> TreeOf(const std::string& folder)
{
    std::vector<std::string> tree;
    std::error_code ec;
    // An error ends the walk, and what was found so far is still returned, sorted.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string relative = fs::relative(it->path(), folder).string();
        if (it->is_directory())
            relative += "/";
        tree.push_back(relative);
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

std::vector<std::string> CorpusFiles(const std::string& corpusDir)
{
    std::vector<std::string> files;
    std::error_code ec;
    // Only the ofd subfolder is searched, not recursively, and only for the exact extension .ofd.
    for (fs::directory_iterator it(corpusDir + "/ofd", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".ofd")
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ofdTest
