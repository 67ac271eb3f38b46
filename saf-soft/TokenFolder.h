#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace softkey {

// Files of a token folder.
constexpr char kTokenFile[] = "token.dat";
constexpr char kUserDataFile[] = "userdata.34";
constexpr char kFailuresFile[] = "failures";
constexpr char kLockFile[] = "lock";
constexpr char kConfigFile[] = "saf_cfg_watch.dat";
// The folder of the files an SKF application shows: the seals, one DER file each.
constexpr char kFilesFolder[] = "files";

// No file of a token comes near this; a larger one is not read.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

enum class ReadResult { Read, Missing, Failed };
enum class FolderState { Readable, Missing, Unreadable };

// The folder holding one token. Whatever it creates is readable by the owner only.
class TokenFolder {
public:
    explicit TokenFolder(std::string path) : m_path(std::move(path)) {}

    std::string FilePath(const std::string& name) const { return m_path + "/" + name; }

    // Creates the folder and its missing parents (mode 0700); true when it exists afterwards.
    bool Create() const;
    // Unreadable: not a folder, or one whose files cannot be listed or opened.
    FolderState State() const;
    // True when the folder holds a token or the user data file of one.
    bool HoldsToken() const;
    // The whole regular file `name`, of at most kMaxFileSize bytes.
    ReadResult Read(const std::string& name, std::string& bytes) const;
    // Names of the regular files, in name order; none when the folder cannot be listed.
    std::vector<std::string> Names() const;
    // Replaces the file `name` at once: readers see either the old or the new content.
    bool Replace(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

}  // namespace softkey
