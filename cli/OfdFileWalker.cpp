/*
 * Turns the command's inputs into file paths, one per Next call. Plain inputs come out as given.
 * Each folder input is walked depth first through a stack holding one sorted listing per level.
 * Enter reads a folder and pushes its listing. Next takes files from the top listing, descends
 * into its subfolders and pops listings it has finished. m_input and m_foundAny persist between
 * calls, so a folder that yields no file can be handed out itself once its walk ends.
 */
#include "OfdFileWalker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool IsOfdName(const fs::path& path)
{
    std::string extension = path.extension().string();
    // Lowercased so that ".OFD" or ".Ofd" also match; the cast to unsigned char keeps tolower
    // defined for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ofd";
}

}  // namespace

bool IsFolder(const std::string& path)
{
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return fs::is_directory(path, error);
}

OfdFileWalker::OfdFileWalker(std::vector<std::string> inputs) : m_inputs(std::move(inputs))
{
    // Reversed so that taking from the back hands out the inputs in the order they were given.
    std::reverse(m_inputs.begin(), m_inputs.end());
}

void OfdFileWalker::Enter(const std::string& folder)
{
    Folder listing;
    std::error_code error;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code statError;
        // Links to folders are skipped so the walk cannot loop back on itself.
        if (it->is_symlink(statError) && it->is_directory(statError))
            continue;
        if (it->is_directory(statError))
            listing.folders.push_back(it->path().string());
        else if (it->is_regular_file(statError) && IsOfdName(it->path()))
            listing.files.push_back(it->path().string());
    }
    // Sorted descending so that pop_back yields ascending name order.
    std::sort(listing.files.rbegin(), listing.files.rend());
    std::sort(listing.folders.rbegin(), listing.folders.rend());
    m_stack.push_back(std::move(listing));
}

bool OfdFileWalker::Next(std::string& file)
{
    while (true) {
        if (!m_stack.empty()) {
            Folder& top = m_stack.back();
            if (!top.files.empty()) {
                file = std::move(top.files.back());
                top.files.pop_back();
                m_foundAny = true;
                return true;
            }
            if (!top.folders.empty()) {
                const std::string folder = std::move(top.folders.back());
                top.folders.pop_back();
                Enter(folder);
            } else {
                m_stack.pop_back();
            }
            // A folder input whose walk ends with no file found is returned itself once, so that
            // opening it fails with a message.
            if (m_stack.empty() && !m_foundAny) {
                file = m_input;
                return true;
            }
            continue;
        }
        if (m_inputs.empty())
            return false;
        std::string input = std::move(m_inputs.back());
        m_inputs.pop_back();
        if (!IsFolder(input)) {
            file = std::move(input);
            return true;
        }
        m_input = input;
        m_foundAny = false;
        Enter(input);
    }
}
