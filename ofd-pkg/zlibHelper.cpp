#include "zlibHelper.h"

#include "AtomicFile.h"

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
    int result = 0;
    const bool written = ofdPublic::AtomicFile::WriteWith(archive, [&](int, const std::string& temporary) {
        zipFile handle = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
        if (!handle) {
            result = -1;
            return false;
        }
        const bool added = ZipAddFiles(handle, "", sourceFolder) == 0;
        const bool closed = zipClose(handle, nullptr) == ZIP_OK;
        result = added && closed ? 0 : -2;
        return result == 0;
    });
    return written ? 0 : (result != 0 ? result : -1);
}

int zlibHelper::ZipAddFiles(void* zipHandle, const char* prefix, const char* folder)
{
    if (!prefix || !folder)
        return -1;
    FolderListing listing;
    if (!ListFolder(folder, listing))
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
    if (zipOpenNewFileInZip64(zipHandle, entryName.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, 9, 0) != ZIP_OK)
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
    if (!ListFolder(folder, listing))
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
