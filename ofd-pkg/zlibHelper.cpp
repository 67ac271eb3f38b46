/*
 * Writes a folder tree into a zip archive through minizip, and hands extraction to
 * PackageExtraction, beside small file and folder utilities. ZipCompress builds the archive in a
 * temporary file from AtomicFile::WriteWith. It recurses through ZipAddFiles and ZipAddFile,
 * closes the archive and adds a zip64 end before the temporary file replaces the target. Each
 * entry takes the source's modification time in local time, a UTF-8 flag for well-formed non-ASCII
 * names, and zip64 headers for very large sources. Failures come back as small negative codes.
 */
#include "zlibHelper.h"

#include "AtomicFile.h"
#include "FileHandle.h"
#include "FolderListing.h"
#include "PackageExtraction.h"
#include "Zip64End.h"
#include "ZipEntryName.h"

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

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// lstat, so a dangling symbolic link counts as existing.
bool PathExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// An existing file under the new name blocks the rename instead of being replaced: "a.ofd" becomes
// "a.zip" only when no "a.zip" exists.
std::string RenameExtension(const std::string& path, const std::string& from, const std::string& to)
{
    if (!EndsWith(path, from))
        return {};
    const std::string renamed = path.substr(0, path.size() - from.size()) + to;
    if (PathExists(renamed) || !zlibHelper::RenameFile(path, renamed))
        return {};
    return renamed;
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
    // 0xC0 and 0xC1 are refused because they could only begin overlong two-byte forms; 0xF5 and
    // above would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    return lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text)
{
    // The smallest code point each count of continuation octets may carry; anything lower is an
    // overlong form.
    static const unsigned long kSmallest[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int extra = ContinuationCount(lead);
        // The sequence needs extra+1 octets left: lead 0xE2 with only two octets remaining fails.
        if (extra < 0 || text.size() - i <= static_cast<size_t>(extra))
            return false;
        // The mask strips the lead's length marker: for 0xE2 (extra 2), 0x1F leaves 0x02.
        unsigned long code = lead & (0x7F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // For example, 0xE0 0x80 0x80 decodes to 0, which is below 0x800 and is refused.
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
    // Pure ASCII needs no flag, so only names with a high byte are decoded.
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && IsUtf8(name) ? kUtf8Name : 0;
}

// An entry of 4 GiB or more needs zip64 sizes in its local header.
bool NeedsZip64(const std::string& sourcePath)
{
    struct stat st;
    // The threshold 0xFFFFFFFF is itself included. A source that cannot be stat'ed gets no zip64.
    return ::stat(sourcePath.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_size) >= 0xFFFFFFFFULL;
}

zip_fileinfo EntryInfo(const std::string& sourcePath)
{
    zip_fileinfo zi{};
    struct stat st;
    // If the source cannot be stat'ed, the current time is used.
    std::time_t mtime = ::stat(sourcePath.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::tm local{};
    ::localtime_r(&mtime, &local);
    zi.tmz_date.tm_sec = local.tm_sec;
    zi.tmz_date.tm_min = local.tm_min;
    zi.tmz_date.tm_hour = local.tm_hour;
    zi.tmz_date.tm_mday = local.tm_mday;
    zi.tmz_date.tm_mon = local.tm_mon;
    // tm_year counts from 1900; here it is stored as a full year.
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
    // The file is copied in kChunk-sized reads. A read error ends the loop like end of file, and
    // ferror then turns it into -3.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
        if (zipWriteInFileInZip(handle, chunk.data(), static_cast<unsigned>(n)) != ZIP_OK)
            return -3;
    }
    return std::ferror(in.get()) ? -3 : 0;
}

}  // namespace

int zlibHelper::ZipExtract(const char* archive, const char* destination, const ExtractLimits& limits)
{
    // Only null arguments are answered here; every other code, limits included, comes from
    // PackageExtraction.
    if (!archive || !destination)
        return -5;
    return PackageExtraction(limits).Extract(archive, destination);
}

int zlibHelper::ZipCompress(const char* sourceFolder, const char* archive)
{
    if (!sourceFolder || !archive)
        return -1;
    int result = 0;
    // WriteWith only answers true or false, so the lambda records the reason for its failure in
    // result.
    const bool written = ofdPublic::AtomicFile::WriteWith(archive, [&](int, const std::string& temporary) {
        zipFile handle = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
        if (!handle) {
            result = -1;
            return false;
        }
        // Entry names start at the archive root, with an empty prefix.
        const bool added = ZipAddFiles(handle, "", sourceFolder) == 0;
        // The zip64 patch must follow zipClose, which writes the end record it amends. It must
        // also finish before WriteWith renames the temporary file onto the target.
        const bool closed = zipClose(handle, nullptr) == ZIP_OK && AddZip64End(temporary);
        result = added && closed ? 0 : -2;
        return result == 0;
    });
    // Failures inside WriteWith itself (an unresolvable target, no temporary file, a failed
    // rename) leave result at 0 and become -1.
    return written ? 0 : (result != 0 ? result : -1);
}

int zlibHelper::ZipAddFiles(void* zipHandle, const char* prefix, const char* folder)
{
    if (!prefix || !folder)
        return -1;
    FolderListing listing;
    // Hidden names are kept, so the archive holds everything in the folder; a folder that cannot
    // be listed gives -2.
    if (!ListFolder(folder, listing, HiddenNames::Keep))
        return -2;
    for (const std::string& dir : listing.dirs) {
        const std::string entry = std::string(prefix) + dir + "/";
        const std::string path = JoinPath(folder, dir) + "/";
        // Any failure below, whatever its own code, is reported here as -3.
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
    // Deflate at level 9 with negative window bits, the raw deflate that zip entries hold. The
    // flag-base argument carries the UTF-8 bit, and the last argument asks for zip64 headers.
    if (zipOpenNewFileInZip4_64(zipHandle, entryName.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy,
                                NameFlags(entryName), NeedsZip64(sourcePath) ? 1 : 0) != ZIP_OK)
        return -2;
    int result = 0;
    std::error_code ec;
    // Folder entries carry no data. With an error code, a failed check counts as not a folder, so
    // the read that follows then fails with -3.
    if (!fs::is_directory(sourcePath, ec))
        result = StreamFileIntoEntry(zipHandle, sourcePath);
    // The entry is always closed, even after a failed write; a failed close turns the result into
    // -3.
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
    // Mode 0755, narrowed by the process umask.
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
    // An existing path of any kind is left alone; otherwise opening for append creates the file
    // empty, never truncating.
    if (!PathExists(path))
        OpenFile(path, "ab");
    return true;
}

bool zlibHelper::DeleteFolder(const std::string& folder)
{
    std::error_code ec;
    // With an error code, a missing folder removes nothing and reports no error.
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
        // The nested result is not checked: a subfolder that cannot be listed adds no files, but
        // its path stays in folders.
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
    // The file is gathered in content first, so a read error leaves bytes untouched.
    std::vector<unsigned char> content;
    std::vector<unsigned char> chunk(kChunk);
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0)
        content.insert(content.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
    if (std::ferror(in.get()))
        return -1;
    // The file goes in ahead of what bytes already held, and the return counts those bytes too: 10
    // existing plus a 90-byte file gives 100.
    bytes.insert(bytes.begin(), content.begin(), content.end());
    return static_cast<long long>(bytes.size());
}

bool zlibHelper::WriteFile(const std::string& path, const unsigned char* bytes, size_t length)
{
    // Only appends: a missing path is refused, not created.
    if (!PathExists(path))
        return false;
    FilePtr out = OpenFile(path, "ab");
    if (!out)
        return false;
    // Success needs every byte written and then flushed from the stdio buffer.
    return std::fwrite(bytes, 1, length, out.get()) == length && std::fflush(out.get()) == 0;
}

}  // namespace ofdZlib
