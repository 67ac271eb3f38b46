#pragma once

#include "zlibHelper.h"

#include <atomic>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
        std::string path;  // the output path, without a final "/" for a folder
        EntryPosition position;  // the last entry of this path
        bool file = false;  // some entry of this path is a file
        enum class State { Waiting, Done, Failed } state = State::Waiting;
    };
    // Output paths compared ignoring letter case.
    struct CaseBlindHash {
        size_t operator()(std::string_view path) const;
    };
    struct CaseBlindEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    int ExtractAll(const std::string& destination, const Defer& defer);
    // Defers or extracts the current entry; 0 or a code of ZipExtract.
    int TakeEntry(const std::string& name, const Defer& defer, std::unordered_set<std::string>& extracted);
    // True when a file entry of this path was deferred before.
    bool AddDeferred(const std::string& path, bool file, const EntryPosition& position);
    bool DeferredFile(const std::string& path) const;
    // Under the lock: the deferred entry at `path`, null when there is none.
    Deferred* FindDeferred(const std::string& path);
    bool ExtractDeferred(Deferred& entry);
    void Close();

    const ExtractLimits m_limits;
    struct Archive;
    std::unique_ptr<Archive> m_archive;
    class WantedLock;
    std::mutex m_mutex;
    std::atomic<int> m_wanted{0};  // callers for a single entry waiting for the lock
    // In archive order, one for each output path; a deque, as the indexes below view their paths.
    std::deque<Deferred> m_deferred;
    std::unordered_map<std::string_view, Deferred*> m_deferredByPath;
    // Of paths that differ only in letter case, the first; made when a path is first not found
    // as it is written, which for most packages is never.
    std::unordered_map<std::string_view, Deferred*, CaseBlindHash, CaseBlindEqual> m_deferredIgnoringCase;
    bool m_caseIndexed = false;
    size_t m_waiting = 0;
    std::vector<RepeatedEntry> m_repeated;
    bool m_stop = false;  // under the lock
};

}  // namespace ofdZlib
