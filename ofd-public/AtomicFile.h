#pragma once

#include <functional>
#include <string>

namespace ofdPublic {

// Replaces a file so that it holds either its old or its complete new contents, whatever
// happens meanwhile (a full disk, a crash, another reader): the new contents go into a
// uniquely named temporary file beside the target, are forced to disk, get the target's
// mode, and the temporary file is renamed over the target; the folder entry is then forced
// to disk as well (both unless the caller asks for an unsynced write). On failure the target is untouched and no temporary file remains.
//
// A symbolic link is followed: the file it points to is replaced in its own folder and the
// link stays a link. A target that exists and is not a regular file (a device, a folder, a
// pipe) is refused. The process umask is never changed.
class AtomicFile {
public:
    // Mode of a target that does not exist yet when the caller gives none: what creating it
    // directly would give (0666 less the umask).
    static constexpr int kDefaultMode = -1;

    // Whether the write waits until the new contents and the folder entry are on disk. A file
    // that can simply be made again (a page drawn to a picture) is still replaced atomically,
    // but is left for the system to write out: after a power cut it may be missing or empty.
    enum class Durability { Synced, Unsynced };

    static bool Write(const std::string& path, const std::string& bytes, std::string* error = nullptr,
                      int newFileMode = kDefaultMode, Durability durability = Durability::Synced);
    // `fill` writes the new contents into the temporary file, through the open descriptor or
    // by its path, and returns whether it succeeded.
    using Filler = std::function<bool(int fd, const std::string& temporaryPath)>;
    static bool WriteWith(const std::string& path, const Filler& fill, std::string* error = nullptr,
                          int newFileMode = kDefaultMode, Durability durability = Durability::Synced);

    // The path of the file that `path` finally names (symbolic links followed); empty, with
    // `error` set, when that is something other than a regular file or a missing file.
    static std::string ResolveTarget(const std::string& path, std::string* error = nullptr);

    // Removes the temporary files of writes still under way, for a process that is being
    // ended by a signal; the targets stay as they were, and no write starts afterwards.
    static void RemoveUnfinished();
};

}  // namespace ofdPublic
