#pragma once

#include <string>
#include <vector>

namespace ofdZlib {

// Bounds on what extracting one archive may write, so that a hostile archive cannot fill
// the disk. Real packages stay far below each of them.
inline constexpr unsigned long long kMaxExtractedBytes = 2ULL << 30;  // 2 GiB for all entries together
// Folders included: a page's content file and its folder for each of the most pages a
// document may have (100,000), and room for the rest.
inline constexpr unsigned long long kMaxEntries = 300000;
// Deflate reaches about 1000:1 only on long runs of one byte value; the parts of real
// packages (XML, fonts, pictures) stay far below 200:1. The ratio is the bytes an entry
// has written per byte of its compressed data, checked once the entry has written more
// than kRatioFreeBytes, so that small entries are never refused for compressing well.
inline constexpr unsigned long long kMaxCompressionRatio = 200;
inline constexpr unsigned long long kRatioFreeBytes = 16ULL << 20;

struct ExtractLimits {
    unsigned long long totalBytes = kMaxExtractedBytes;
    unsigned long long entries = kMaxEntries;
    unsigned long long compressionRatio = kMaxCompressionRatio;
    unsigned long long ratioFreeBytes = kRatioFreeBytes;
};

// Turns an OFD archive into a folder tree and a folder tree back into an archive,
// plus the few file and folder utilities the loader and the stamper need.
// All paths are UTF-8; every operation reports through its return value.
class zlibHelper {
public:
    // 0; -5 null argument; -1 archive cannot be opened; -2 archive directory unreadable;
    // -3 an entry failed; -4 stepping to the next entry failed;
    // -6 an entry name leads outside the destination (nothing of it is written);
    // -7 the archive would pass one of `limits` (extraction stops before it does).
    // Whatever was extracted before a failure stays in the destination.
    static int ZipExtract(const char* archive, const char* destination, const ExtractLimits& limits = {});

    // 0; -1 archive cannot be created or put in place; -2 writing it failed. The target is
    // replaced only once the new archive is complete and on disk; a failed or
    // interrupted save leaves it as it was.
    static int ZipCompress(const char* sourceFolder, const char* archive);
    // 0; -1 prefix or folder null; -2 folder missing; -3 an entry failed.
    static int ZipAddFiles(void* zipHandle, const char* prefix, const char* folder);
    // 0; -2 entry cannot be created; -3 source unreadable or compressed write failed.
    static int ZipAddFile(void* zipHandle, const std::string& entryName, const std::string& sourcePath);

    // Replace the extension ".ofd" by ".zip" (or back) and rename the file. Empty result,
    // and nothing moved, when the path lacks that extension, the new name is taken, or
    // the rename fails.
    static std::string RenameToZip(const std::string& path);
    static std::string RenameToOfd(const std::string& path);
    static bool RenameFile(const std::string& oldPath, const std::string& newPath);

    static bool CreateDir(const char* folder);
    static bool CreateFolder(const std::string& folder);
    static bool CreateFolderPath(const std::string& folder);
    static bool CreateFile(const std::string& path);
    static bool DeleteFolder(const std::string& folder);

    // Appends full paths, depth first, folders before files; 0, or -1 when the folder is missing.
    static int ListAllFiles(const std::string& folder, std::vector<std::string>& files,
                            std::vector<std::string>& folders);
    // Inserts the whole file at the start of `bytes`; the new size, or -1.
    static long long ReadFile(const std::string& path, std::vector<unsigned char>& bytes);
    // Appends to an existing file.
    static bool WriteFile(const std::string& path, const unsigned char* bytes, size_t length);
};

}  // namespace ofdZlib
