#include "zlibHelper.h"

#include "FolderListing.h"
#include "ZipEntryName.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace ofdZlib {

namespace {

// Large enough that a package streams at disk speed, small enough to stay on the stack.
constexpr size_t kChunk = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenFile(const std::string& path, const char* mode)
{
    return FilePtr(std::fopen(path.c_str(), mode));
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string RenameExtension(const std::string& path, const std::string& from, const std::string& to)
{
    if (!EndsWith(path, from))
        return {};
    const std::string renamed = path.substr(0, path.size() - from.size()) + to;
    if (PathExists(renamed) || !zlibHelper::RenameFile(path, renamed))
        return {};
    return renamed;
}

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
    const ExtractLimits& m_limits;
    const unsigned long long m_archiveBytes;
    unsigned long long m_totalWritten = 0;
    unsigned long long m_entryWritten = 0;
    unsigned long long m_entryCompressed = 1;
};

unsigned long long FileSize(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
}

// The entry's name, read whole whatever its length, and its sizes.
bool CurrentEntry(unzFile handle, std::string& name, unz_file_info64& info)
{
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::vector<char> buffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(handle, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name.assign(buffer.data(), info.size_filename);
    return true;
}

// Creates the entry's folders below `destination` and returns the output path,
// empty for a directory entry.
std::string PrepareOutputPath(const std::string& destination, const std::string& entryName)
{
    const std::vector<std::string> segments = SplitEntryName(entryName);
    std::string path = destination;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        path += segments[i] + "/";
        zlibHelper::CreateDir(path.c_str());
    }
    if (segments.back().empty())
        return {};
    return path + segments.back();
}

int CopyEntryData(unzFile handle, const std::string& outputPath, WriteBudget& budget)
{
    // Append mode: a second entry of the same name adds to the first one's file.
    FilePtr out = OpenFile(outputPath, "ab");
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
    const std::string outputPath = PrepareOutputPath(destination, name);
    int result = 0;
    if (!outputPath.empty())
        result = CopyEntryData(handle, outputPath, budget);
    // Data that inflates but does not match its checksum is damaged all the same.
    if (unzCloseCurrentFile(handle) == UNZ_CRCERROR && result == 0)
        result = -2;
    return result;
}

// As the zip library writes by default: made by MS-DOS, version 0.
constexpr uLong kVersionMadeBy = 0;
// General purpose bit 11: the entry name is UTF-8.
constexpr uLong kUtf8Name = 1 << 11;

// The number of continuation octets after a UTF-8 lead octet; -1 for an octet that leads nothing.
int ContinuationCount(unsigned char lead)
{
    if (lead < 0x80)
        return 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    return lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text)
{
    static const unsigned long kSmallest[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int extra = ContinuationCount(lead);
        if (extra < 0 || text.size() - i <= static_cast<size_t>(extra))
            return false;
        unsigned long code = lead & (0x7F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Names beyond ASCII are marked UTF-8, as the packages they came from had them; without the
// mark other tools read them as code page 437. Names that are not UTF-8 are stored unmarked,
// as they were read.
uLong NameFlags(const std::string& name)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && IsUtf8(name) ? kUtf8Name : 0;
}

zip_fileinfo EntryInfo(const std::string& sourcePath)
{
    zip_fileinfo zi{};
    struct stat st;
    std::time_t mtime = ::stat(sourcePath.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::tm local{};
    ::localtime_r(&mtime, &local);
    zi.tmz_date.tm_sec = local.tm_sec;
    zi.tmz_date.tm_min = local.tm_min;
    zi.tmz_date.tm_hour = local.tm_hour;
    zi.tmz_date.tm_mday = local.tm_mday;
    zi.tmz_date.tm_mon = local.tm_mon;
    zi.tmz_date.tm_year = local.tm_year + 1900;
    zi.internal_fa = 0;
    zi.external_fa = 0x644;
    return zi;
}

int StreamFileIntoEntry(zipFile handle, const std::string& sourcePath)
{
    FilePtr in = OpenFile(sourcePath, "rb");
    if (!in)
        return -3;
    std::vector<char> chunk(kChunk);
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
        if (zipWriteInFileInZip(handle, chunk.data(), static_cast<unsigned>(n)) != ZIP_OK)
            return -3;
    }
    return std::ferror(in.get()) ? -3 : 0;
}

// A new file gets the permissions an ordinary file would get; a replaced one keeps its own.
void CopyPermissions(const std::string& target, const std::string& temporary)
{
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        ::chmod(temporary.c_str(), st.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.c_str(), 0666 & ~mask);
}

// Forces what was written to `path` (a file, or a folder with O_DIRECTORY) onto the disk.
bool SyncToDisk(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh, exclusively created file beside the target.
std::string CreateTemporaryBeside(const std::string& target)
{
    std::string pattern = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

// An archive without entries is only its end record. The unzip library never looks for
// that record at offset 0 and so refuses such an archive; it is recognised here instead.
bool IsEmptyArchive(const char* archive)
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

int zlibHelper::ZipExtract(const char* archive, const char* destination, const ExtractLimits& limits)
{
    if (!archive || !destination)
        return -5;
    unzFile handle = unzOpen64(archive);
    if (!handle) {
        if (!IsEmptyArchive(archive))
            return -1;
        CreateDir(destination);
        return 0;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(handle, &global) != UNZ_OK) {
        unzClose(handle);
        return -2;
    }
    if (global.number_entry > limits.entries) {
        unzClose(handle);
        return -7;
    }
    std::string folder = destination;
    CreateDir(folder.c_str());
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    WriteBudget budget(limits, FileSize(archive));
    int result = 0;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        const int entry = ExtractCurrentEntry(handle, folder, budget);
        if (entry != 0) {
            result = entry == -6 || entry == -7 ? entry : -3;
            break;
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(handle) != UNZ_OK) {
            result = -4;
            break;
        }
    }
    unzClose(handle);
    return result;
}

int zlibHelper::ZipCompress(const char* sourceFolder, const char* archive)
{
    if (!sourceFolder || !archive)
        return -1;
    const std::string target = archive;
    const std::string temporary = CreateTemporaryBeside(target);
    if (temporary.empty())
        return -1;
    zipFile handle = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!handle) {
        std::remove(temporary.c_str());
        return -1;
    }
    const bool added = ZipAddFiles(handle, "", sourceFolder) == 0;
    const bool closed = zipClose(handle, nullptr) == ZIP_OK;
    if (!added || !closed || !SyncToDisk(temporary, 0)) {
        std::remove(temporary.c_str());
        return -2;
    }
    CopyPermissions(target, temporary);
    if (!RenameFile(temporary, target)) {
        std::remove(temporary.c_str());
        return -1;
    }
    // The rename itself lasts only once the folder's entry is on disk.
    SyncToDisk(FolderOf(target), O_DIRECTORY);
    return 0;
}

int zlibHelper::ZipAddFiles(void* zipHandle, const char* prefix, const char* folder)
{
    if (!prefix || !folder)
        return -1;
    FolderListing listing;
    if (!ListFolder(folder, listing, HiddenNames::Keep))
        return -2;
    for (const std::string& dir : listing.dirs) {
        const std::string entry = std::string(prefix) + dir + "/";
        const std::string path = JoinPath(folder, dir) + "/";
        if (ZipAddFile(zipHandle, entry, path) != 0 || ZipAddFiles(zipHandle, entry.c_str(), path.c_str()) != 0)
            return -3;
    }
    for (const std::string& file : listing.files) {
        if (ZipAddFile(zipHandle, std::string(prefix) + file, JoinPath(folder, file)) != 0)
            return -3;
    }
    return 0;
}

int zlibHelper::ZipAddFile(void* zipHandle, const std::string& entryName, const std::string& sourcePath)
{
    const zip_fileinfo zi = EntryInfo(sourcePath);
    if (zipOpenNewFileInZip4_64(zipHandle, entryName.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                NameFlags(entryName), 0) != ZIP_OK)
        return -2;
    int result = 0;
    std::error_code ec;
    if (!fs::is_directory(sourcePath, ec))
        result = StreamFileIntoEntry(zipHandle, sourcePath);
    if (zipCloseFileInZip(zipHandle) != ZIP_OK)
        result = -3;
    return result;
}

std::string zlibHelper::RenameToZip(const std::string& path)
{
    return RenameExtension(path, ".ofd", ".zip");
}

std::string zlibHelper::RenameToOfd(const std::string& path)
{
    return RenameExtension(path, ".zip", ".ofd");
}

bool zlibHelper::RenameFile(const std::string& oldPath, const std::string& newPath)
{
    return std::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

bool zlibHelper::CreateDir(const char* folder)
{
    if (folder)
        ::mkdir(folder, 0755);
    return true;
}

bool zlibHelper::CreateFolder(const std::string& folder)
{
    return CreateDir(folder.c_str());
}

bool zlibHelper::CreateFolderPath(const std::string& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    return true;
}

bool zlibHelper::CreateFile(const std::string& path)
{
    if (!PathExists(path))
        OpenFile(path, "ab");
    return true;
}

bool zlibHelper::DeleteFolder(const std::string& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    return !ec;
}

int zlibHelper::ListAllFiles(const std::string& folder, std::vector<std::string>& files,
                             std::vector<std::string>& folders)
{
    FolderListing listing;
    if (!ListFolder(folder, listing, HiddenNames::Keep))
        return -1;
    for (const std::string& dir : listing.dirs) {
        const std::string path = JoinPath(folder, dir);
        folders.push_back(path);
        ListAllFiles(path, files, folders);
    }
    for (const std::string& file : listing.files)
        files.push_back(JoinPath(folder, file));
    return 0;
}

long long zlibHelper::ReadFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    FilePtr in = OpenFile(path, "rb");
    if (!in)
        return -1;
    std::vector<unsigned char> content;
    std::vector<unsigned char> chunk(kChunk);
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0)
        content.insert(content.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
    if (std::ferror(in.get()))
        return -1;
    bytes.insert(bytes.begin(), content.begin(), content.end());
    return static_cast<long long>(bytes.size());
}

bool zlibHelper::WriteFile(const std::string& path, const unsigned char* bytes, size_t length)
{
    if (!PathExists(path))
        return false;
    FilePtr out = OpenFile(path, "ab");
    if (!out)
        return false;
    return std::fwrite(bytes, 1, length, out.get()) == length && std::fflush(out.get()) == 0;
}

}  // namespace ofdZlib
