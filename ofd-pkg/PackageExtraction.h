#pragma once

#include "zlibHelper.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ofdZlib {

// An archive extracted into a folder in two steps: every entry at once except those the
// caller defers, and each deferred entry when it is first needed (Ensure) or, for all that
// remain, when the whole folder is needed (Finish). A long document's pages are deferred so
// that its first page can be shown at once, and the start of a page still in the archive can
// be read without extracting it (Peek), so that the pages' sizes are known without writing
// (and later deleting) a file per page. The archive stays open until every entry is out, so
// replacing the file on disk meanwhile changes nothing. Every entry passes the same checks
// and limits as in ZipExtract.
//
// Thread safety: Ensure, Peek, Finish and Stop may be called from any thread; entries are
// read one at a time.
class PackageExtraction {
public:
    // Whether an entry (by its name in the archive, a folder's ending in "/") is extracted
    // only when needed.
    using Defer = std::function<bool(const std::string& entryName)>;

    explicit PackageExtraction(const ExtractLimits& limits = {});
    ~PackageExtraction();
    PackageExtraction(const PackageExtraction&) = delete;
    PackageExtraction& operator=(const PackageExtraction&) = delete;

    // The codes of ZipExtract. The deferred entries' names are checked here already.
    int Extract(const std::string& archive, const std::string& destination, const Defer& defer = nullptr);
    // Extracts now the deferred entry whose file or folder is `path` (compared ignoring letter
    // case, as package parts are named), when it is not out yet. False when extracting it fails
    // (the file is then absent); true for any other path. An empty path asks for every
    // deferred entry (Finish).
    bool Ensure(const std::string& path);
    // The first `count` bytes (fewer for a shorter entry) of the deferred file entry at `path`
    // (ignoring letter case) while it is still in the archive, read without writing anything.
    // False when no such entry waits, or it cannot be read; the caller then reads the file.
    bool Peek(const std::string& path, size_t count, std::string& start);
    // Ends all extraction for good (the destination is about to go): waiting entries are no
    // longer extracted.
    void Stop();
    // Extracts every deferred entry still waiting; false when one of them failed.
    bool Finish();
    // An entry that repeats an earlier entry's name (each replaces the one before it).
    struct RepeatedEntry {
        std::string name;  // as the archive gives it
        std::string path;  // the file it was extracted to
    };
    // In archive order; set by Extract.
    const std::vector<RepeatedEntry>& RepeatedEntries() const { return m_repeated; }

private:
    // Where an entry's header lies in the archive's directory.
    struct EntryPosition {
        unsigned long long directoryOffset = 0;
        unsigned long long index = 0;
    };
    struct Deferred {
        EntryPosition position;  // the last entry of this name
        enum class State { Waiting, Done, Failed } state = State::Waiting;
    };
    int ExtractAll(const std::string& destination, const Defer& defer);
    // Under the lock: the deferred entry at `path`, null when there is none.
    std::pair<const std::string, Deferred>* FindDeferred(const std::string& path);
    bool ExtractDeferred(const std::string& path, Deferred& entry);
    std::string FolderPath(const std::string& entryName) const;
    void Close();

    const ExtractLimits m_limits;
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    std::mutex m_mutex;
    std::map<std::string, Deferred> m_deferred;  // by output path
    std::map<std::string, std::string> m_deferredByLowerCase;  // output path in lower case → key
    size_t m_waiting = 0;
    std::vector<RepeatedEntry> m_repeated;
    bool m_stop = false;  // under the lock
};

}  // namespace ofdZlib
