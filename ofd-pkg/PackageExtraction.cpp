#include "PackageExtraction.h"

#include "ArchiveReading.h"
#include "FileHandle.h"
#include "ZipEntryName.h"

#include <minizip/unzip.h>


#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace ofdZlib {

namespace {

constexpr ZPOS64_T kOverflowedCount = 0xFFFF;

// What one extraction has written, held against its limits.
class WriteBudget {
public:
    WriteBudget(const ExtractLimits& limits, unsigned long long archiveBytes)
        : m_limits(limits), m_archiveBytes(archiveBytes)
    {
    }

    // A compressed size claimed beyond the archive's own size is not believed.
    void StartEntry(unsigned long long compressedBytes)
    {
        m_entryCompressed = std::max(1ULL, std::min(compressedBytes, m_archiveBytes));
        m_entryWritten = 0;
    }

    // Counts `n` more bytes of the current entry; false, counting nothing, when they
    // would pass a limit.
    bool Take(size_t n)
    {
        const unsigned long long entry = m_entryWritten + n;
        const bool ratioExceeded =
            entry > m_limits.ratioFreeBytes && entry / m_entryCompressed > m_limits.compressionRatio;
        if (m_totalWritten + n > m_limits.totalBytes || ratioExceeded)
            return false;
        m_entryWritten = entry;
        m_totalWritten += n;
        return true;
    }

private:
    const ExtractLimits m_limits;
    const unsigned long long m_archiveBytes;
    unsigned long long m_totalWritten = 0;
    unsigned long long m_entryWritten = 0;
    unsigned long long m_entryCompressed = 1;
};

unsigned long long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
}

// The entry's name, read whole whatever its length, and its sizes. Names of usual length
// take one read of the entry's header.
bool CurrentEntry(unzFile handle, std::string& name, unz_file_info64& info)
{
    char usual[256];
    if (unzGetCurrentFileInfo64(handle, &info, usual, sizeof usual, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (info.size_filename <= sizeof usual) {
        name.assign(usual, info.size_filename);
        return true;
    }
    std::vector<char> buffer(info.size_filename);
    if (unzGetCurrentFileInfo64(handle, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name.assign(buffer.data(), info.size_filename);
    return true;
}

bool IsFolderEntry(const std::string& entryName)
{
    return entryName.empty() || entryName.back() == '/' || entryName.back() == '\\';
}

// The entry's output path below `destination` (which ends in "/"): its name with "\\" made
// "/"; empty for a directory entry.
std::string OutputPath(const std::string& destination, const std::string& entryName)
{
    if (IsFolderEntry(entryName))
        return {};
    std::string path = destination + entryName;
    std::replace(path.begin() + static_cast<long>(destination.size()), path.end(), '\\', '/');
    return path;
}

// Makes the folders on the way to the entry's output path.
void CreateFolders(const std::string& destination, const std::string& entryName)
{
    std::string path = destination + entryName;
    std::replace(path.begin() + static_cast<long>(destination.size()), path.end(), '\\', '/');
    for (size_t slash = path.find('/', destination.size()); slash != std::string::npos; slash = path.find('/', slash + 1))
        zlibHelper::CreateDir(path.substr(0, slash + 1).c_str());
}

// An entry's path below the destination with empty segments left out, without a final "/".
std::string FolderPath(const std::string& destination, const std::string& entryName)
{
    std::string path = destination;
    for (char c : entryName) {
        if (c != '/' && c != '\\')
            path += c;
        else if (!path.empty() && path.back() != '/')
            path += '/';
    }
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

int CopyEntryData(unzFile handle, const std::string& outputPath, WriteBudget& budget)
{
    // Of several entries of one name the last one wins, as zip tools have it.
    FilePtr out = OpenFile(outputPath, "wb");
    if (!out)
        return -3;
    std::vector<char> chunk(kChunk);
    for (;;) {
        const int n = unzReadCurrentFile(handle, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (n < 0)
            return -2;
        if (n == 0)
            return std::fflush(out.get()) == 0 ? 0 : -3;
        if (!budget.Take(static_cast<size_t>(n)))
            return -7;
        if (std::fwrite(chunk.data(), 1, static_cast<size_t>(n), out.get()) != static_cast<size_t>(n))
            return -3;
    }
}

// 0; -1 entry header unreadable or entry cannot be opened; -2 decompression or checksum
// error; -3 writing the output file failed; -6 unsafe entry name; -7 a limit was reached.
int ExtractCurrentEntry(unzFile handle, const std::string& destination, WriteBudget& budget)
{
    std::string name;
    unz_file_info64 info;
    if (!CurrentEntry(handle, name, info))
        return -1;
    if (!IsSafeEntryName(name))
        return -6;
    if (unzOpenCurrentFile(handle) != UNZ_OK)
        return -1;
    budget.StartEntry(info.compressed_size);
    CreateFolders(destination, name);
    const std::string outputPath = OutputPath(destination, name);
    int result = 0;
    if (!outputPath.empty())
        result = CopyEntryData(handle, outputPath, budget);
    // Data that inflates but does not match its checksum is damaged all the same.
    if (unzCloseCurrentFile(handle) == UNZ_CRCERROR && result == 0)
        result = -2;
    return result;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An archive without entries is only its end record. The unzip library never looks for
// that record at offset 0 and so refuses such an archive; it is recognised here instead.
bool IsEmptyArchive(const std::string& archive)
{
    FilePtr in = OpenFile(archive, "rb");
    unsigned char record[22];
    if (!in || std::fread(record, 1, sizeof record, in.get()) != sizeof record)
        return false;
    const auto field = [&](int at) { return record[at] | (record[at + 1] << 8); };
    const bool signature = record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6;
    const bool noEntries = field(8) == 0 && field(10) == 0;
    std::fseek(in.get(), 0, SEEK_END);
    return signature && noEntries && std::ftell(in.get()) == 22 + field(20);
}

}  // namespace

struct PackageExtraction::Archive {
    Archive(const ExtractLimits& limits, unsigned long long bytes) : budget(limits, bytes) {}
    unzFile handle = nullptr;
    std::string destination;  // ends in "/"
    WriteBudget budget;
};

size_t PackageExtraction::CaseBlindHash::operator()(std::string_view path) const
{
    size_t hash = 14695981039346656037ULL;
    for (char c : path)
        hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ULL;
    return hash;
}

bool PackageExtraction::CaseBlindEqual::operator()(std::string_view a, std::string_view b) const
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

PackageExtraction::PackageExtraction(const ExtractLimits& limits) : m_limits(limits) {}

PackageExtraction::~PackageExtraction()
{
    Stop();
}

void PackageExtraction::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    Close();
}

void PackageExtraction::Close()
{
    if (!m_archive || !m_archive->handle)
        return;
    unzClose(m_archive->handle);
    m_archive->handle = nullptr;
}

int PackageExtraction::Extract(const std::string& archive, const std::string& destination, const Defer& defer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_archive = std::make_unique<Archive>(m_limits, FileSize(archive));
    zlib_filefunc64_def reading = BufferedReading();
    m_archive->handle = unzOpen2_64(archive.c_str(), &reading);
    if (!m_archive->handle) {
        if (!IsEmptyArchive(archive))
            return -1;
        zlibHelper::CreateDir(destination.c_str());
        return 0;
    }
    m_archive->destination = destination.empty() || destination.back() == '/' ? destination : destination + "/";
    const int result = ExtractAll(destination, defer);
    if (result != 0 || m_waiting == 0)
        Close();
    return result;
}

int PackageExtraction::ExtractAll(const std::string& destination, const Defer& defer)
{
    unzFile handle = m_archive->handle;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(handle, &global) != UNZ_OK)
        return -2;
    if (global.number_entry > m_limits.entries)
        return -7;
    // Writers that know no zip64 record put 65,535 in the end record for any count above it;
    // such a directory is read until no entry header follows.
    const bool countOverflows = global.number_entry == kOverflowedCount;
    zlibHelper::CreateDir(destination.c_str());
    if (global.number_entry == 0)
        return 0;
    std::unordered_set<std::string> extracted;  // the files extracted at once
    m_deferredByPath.reserve(global.number_entry);
    for (ZPOS64_T i = 0;; ++i) {
        if (i >= m_limits.entries)
            return -7;
        std::string name;
        unz_file_info64 info;
        if (!CurrentEntry(handle, name, info))
            return -3;
        if (!IsSafeEntryName(name))
            return -6;
        if (const int taken = TakeEntry(name, defer, extracted); taken != 0)
            return taken;
        if (i + 1 >= global.number_entry && !countOverflows)
            return 0;
        if (const int next = unzGoToNextFile(handle); next != UNZ_OK)
            return countOverflows && i + 1 >= global.number_entry ? 0 : -4;
    }
}

// A file entry whose path repeats an earlier file entry's, deferred or not, is told.
int PackageExtraction::TakeEntry(const std::string& name, const Defer& defer, std::unordered_set<std::string>& extracted)
{
    const bool file = !IsFolderEntry(name);
    const std::string path = FolderPath(m_archive->destination, name);
    if (defer && defer(name)) {
        unz64_file_pos position;
        unzGetFilePos64(m_archive->handle, &position);
        const bool deferredBefore = AddDeferred(path, file, {position.pos_in_zip_directory, position.num_of_file});
        if (file && (deferredBefore || extracted.count(path) > 0))
            m_repeated.push_back({name, path});
        return 0;
    }
    if (file && (!extracted.insert(path).second || DeferredFile(path)))
        m_repeated.push_back({name, path});
    const int entry = ExtractCurrentEntry(m_archive->handle, m_archive->destination, m_archive->budget);
    return entry == 0 || entry == -6 || entry == -7 ? entry : -3;
}

// Of several entries of one path the last is extracted.
bool PackageExtraction::AddDeferred(const std::string& path, bool file, const EntryPosition& position)
{
    if (const auto found = m_deferredByPath.find(path); found != m_deferredByPath.end()) {
        Deferred& same = *found->second;
        const bool fileBefore = same.file;
        same.file = fileBefore || file;
        same.position = position;
        return fileBefore;
    }
    Deferred& entry = m_deferred.emplace_back();
    entry.path = path;
    entry.position = position;
    entry.file = file;
    m_deferredByPath.emplace(entry.path, &entry);
    ++m_waiting;
    return false;
}

bool PackageExtraction::DeferredFile(const std::string& path) const
{
    const auto found = m_deferredByPath.find(path);
    return found != m_deferredByPath.end() && found->second->file;
}

PackageExtraction::Deferred* PackageExtraction::FindDeferred(const std::string& path)
{
    if (const auto found = m_deferredByPath.find(path); found != m_deferredByPath.end())
        return found->second;
    if (!m_caseIndexed) {
        m_deferredIgnoringCase.reserve(m_deferred.size());
        for (Deferred& entry : m_deferred)
            m_deferredIgnoringCase.emplace(entry.path, &entry);
        m_caseIndexed = true;
    }
    const auto named = m_deferredIgnoringCase.find(path);
    return named == m_deferredIgnoringCase.end() ? nullptr : named->second;
}

// Marks a single entry's caller as waiting for the lock, so that Finish lets it in between
// two entries rather than after all of them.
class PackageExtraction::WantedLock {
public:
    explicit WantedLock(PackageExtraction& owner) : m_owner(owner)
    {
        ++m_owner.m_wanted;
        m_lock = std::unique_lock<std::mutex>(m_owner.m_mutex);
        --m_owner.m_wanted;
    }

private:
    PackageExtraction& m_owner;
    std::unique_lock<std::mutex> m_lock;
};

bool PackageExtraction::Ensure(const std::string& path)
{
    if (path.empty())
        return Finish();
    const WantedLock lock(*this);
    Deferred* found = FindDeferred(path);
    return !found || ExtractDeferred(*found);
}

bool PackageExtraction::Peek(const std::string& path, size_t count, std::string& start)
{
    const WantedLock lock(*this);
    const Deferred* found = FindDeferred(path);
    if (!found || found->state != Deferred::State::Waiting || m_stop || !m_archive || !m_archive->handle)
        return false;
    unzFile handle = m_archive->handle;
    unz64_file_pos position{found->position.directoryOffset, found->position.index};
    std::string name;
    unz_file_info64 info;
    if (unzGoToFilePos64(handle, &position) != UNZ_OK || !CurrentEntry(handle, name, info) || IsFolderEntry(name)
        || unzOpenCurrentFile(handle) != UNZ_OK)
        return false;
    start.assign(static_cast<size_t>(std::min<unsigned long long>(count, info.uncompressed_size)), '\0');
    size_t done = 0;
    int n = 1;
    while (done < start.size() && n > 0) {
        n = unzReadCurrentFile(handle, &start[done], static_cast<unsigned>(start.size() - done));
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    // The checksum is checked only when the whole entry was read.
    const bool checked = unzCloseCurrentFile(handle) == UNZ_OK;
    start.resize(done);
    return n >= 0 && (checked || done < info.uncompressed_size);
}

// Under the lock.
bool PackageExtraction::ExtractDeferred(Deferred& entry)
{
    if (entry.state != Deferred::State::Waiting)
        return entry.state == Deferred::State::Done;
    unz64_file_pos position{entry.position.directoryOffset, entry.position.index};
    const bool ok = !m_stop && m_archive && m_archive->handle != nullptr
        && unzGoToFilePos64(m_archive->handle, &position) == UNZ_OK
        && ExtractCurrentEntry(m_archive->handle, m_archive->destination, m_archive->budget) == 0;
    if (!ok)
        std::remove(entry.path.c_str());
    entry.state = ok ? Deferred::State::Done : Deferred::State::Failed;
    if (--m_waiting == 0)
        Close();
    return ok;
}

bool PackageExtraction::Finish()
{
    // An entry at a time: a page shown meanwhile waits for one entry, not for the whole
    // archive (extracting 100,000 pages takes seconds).
    bool ok = true;
    for (size_t next = 0;; ++next) {
        while (m_wanted > 0)
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (next >= m_deferred.size())
            return ok;
        ok = ExtractDeferred(m_deferred[next]) && ok;
    }
}

}  // namespace ofdZlib
