/*
 * Patches, in place, a zip archive whose 16-bit end-record count cannot hold its entries. It reads
 * the end record from the file's last 22 bytes and refuses archives with a comment. An archive
 * that already has a zip64 locator counts as done. Otherwise it counts the central directory's
 * headers itself, and above 65,535 it writes a zip64 end record, its locator and a new end record
 * over the old one. Reads and writes go by offset through pread and pwrite, repeated by
 * TransferAll until every byte has moved.
 */
#include "Zip64End.h"

#include "TransferAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace ofdZlib {

namespace {

// Fixed sizes: the end record, the zip64 locator, the zip64 end record with no extension data, and
// a central header before its variable name, extra field and comment.
constexpr size_t kEndSize = 22;
constexpr size_t kLocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kHeaderSize = 46;
constexpr uint64_t kMaxCount = 0xFFFF;

// Little-endian: bytes 0x50 0x4B read as 0x4B50, since the loop starts at the last byte.
uint64_t Field(const unsigned char* at, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// Emits the low `bytes` bytes of value, least significant first, the inverse of Field.
void Put(std::vector<unsigned char>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The last two signature bytes tell the record: 1,2 a central header, 5,6 the end record, 6,7 the
// zip64 locator.
bool HasSignature(const unsigned char* at, unsigned char third, unsigned char fourth)
{
    return at[0] == 'P' && at[1] == 'K' && at[2] == third && at[3] == fourth;
}

bool ReadAt(int fd, std::vector<unsigned char>& bytes, uint64_t offset)
{
    return ofdPublic::TransferAll(bytes.size(), [&](size_t done) {
        return ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    });
}

bool WriteAt(int fd, const std::vector<unsigned char>& bytes, uint64_t offset)
{
    return ofdPublic::TransferAll(bytes.size(), [&](size_t done) {
        return ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    });
}

// The number of entry headers in the central directory, read whole; -1 when it is not one.
int64_t CountEntries(int fd, uint64_t offset, uint64_t size)
{
    std::vector<unsigned char> directory(size);
    if (!ReadAt(fd, directory, offset))
        return -1;
    int64_t count = 0;
    // Each step takes one header: 46 fixed bytes plus the name, extra and comment lengths at
    // offsets 28, 30 and 32, so a 10-byte name with neither extra nor comment advances 56 bytes. A
    // header cut off by the directory's end, or with a wrong signature, fails the whole count.
    for (size_t at = 0; at < directory.size(); ++count) {
        const unsigned char* header = directory.data() + at;
        if (directory.size() - at < kHeaderSize || !HasSignature(header, 1, 2))
            return -1;
        at += kHeaderSize + Field(header + 28, 2) + Field(header + 30, 2) + Field(header + 32, 2);
    }
    return count;
}

// The zip64 end record, its locator and the end record, for a directory of `count` entries.
std::vector<unsigned char> Zip64Tail(uint64_t count, uint64_t directorySize, uint64_t directoryOffset)
{
    constexpr uint64_t kZip64Version = 45;
    const uint64_t recordOffset = directoryOffset + directorySize;
    std::vector<unsigned char> tail;
    Put(tail, 0x06064b50, 4);
    // The size field leaves out the record's first 12 bytes (signature and this field), so it
    // holds 44.
    Put(tail, kZip64EndSize - 12, 8);
    Put(tail, kZip64Version, 2);
    Put(tail, kZip64Version, 2);
    Put(tail, 0, 4);  // this disk, and the directory's
    Put(tail, 0, 4);
    Put(tail, count, 8);
    Put(tail, count, 8);
    Put(tail, directorySize, 8);
    Put(tail, directoryOffset, 8);
    Put(tail, 0x07064b50, 4);
    Put(tail, 0, 4);
    // The locator points at the zip64 end record, which starts right where the directory ends.
    Put(tail, recordOffset, 8);
    Put(tail, 1, 4);  // disks
    Put(tail, 0x06054b50, 4);
    Put(tail, 0, 4);
    // Both counts are set to 0xFFFF so that readers go to the zip64 record for the real count.
    Put(tail, kMaxCount, 2);
    Put(tail, kMaxCount, 2);
    Put(tail, directorySize, 4);
    Put(tail, directoryOffset, 4);
    Put(tail, 0, 2);  // no comment
    return tail;
}

bool AddZip64End(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < kEndSize)
        return false;
    const uint64_t endOffset = static_cast<uint64_t>(st.st_size) - kEndSize;
    std::vector<unsigned char> end(kEndSize);
    // Offset 20 is the comment length; only without a comment does the end record sit exactly 22
    // bytes before the file's end.
    if (!ReadAt(fd, end, endOffset) || !HasSignature(end.data(), 5, 6) || Field(end.data() + 20, 2) != 0)
        return false;
    // A locator directly before the end record means the zip64 end is already there.
    if (endOffset >= kLocatorSize) {
        std::vector<unsigned char> locator(4);
        if (ReadAt(fd, locator, endOffset - kLocatorSize) && HasSignature(locator.data(), 6, 7))
            return true;
    }
    const uint64_t directorySize = Field(end.data() + 12, 4);
    const uint64_t directoryOffset = Field(end.data() + 16, 4);
    // Only a directory that ends exactly where the end record begins is accepted, so the tail's
    // offsets are right.
    if (directoryOffset + directorySize != endOffset)
        return false;
    const int64_t count = CountEntries(fd, directoryOffset, directorySize);
    if (count < 0)
        return false;
    // Up to 65,535 entries the file stays untouched. With 70,000 entries the 98-byte tail
    // overwrites the 22-byte end record, and the file grows by 76 bytes.
    return static_cast<uint64_t>(count) <= kMaxCount
        || WriteAt(fd, Zip64Tail(static_cast<uint64_t>(count), directorySize, directoryOffset), endOffset);
}

}  // namespace

bool AddZip64End(const std::string& archive)
{
    const int fd = ::open(archive.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = AddZip64End(fd);
    // The descriptor is closed even when patching failed; a failed close also makes the result
    // false.
    return ::close(fd) == 0 && done;
}

}  // namespace ofdZlib
