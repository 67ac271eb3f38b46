// Converts the first page of a JBIG2 file into a black and white PNG file.

#include "AtomicFile.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <jbig2.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Result {
    kWritten = 1,
    kBadSource = -1,
    kUndecodable = -2,
    kAbsurdPage = -3,
    kNotWritten = -4,
    kOutOfMemory = -5,
};

constexpr off_t kMaxSourceBytes = off_t(256) << 20;
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// Decoder memory besides the copy of the input it keeps (at most twice the input).
constexpr size_t kDecodeBudget = size_t(256) << 20;

using Bytes = std::vector<unsigned char>;

bool ReadAll(int fd, Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = read(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

// The whole of a regular, non-empty file of bounded size.
bool ReadSource(const char* path, Bytes& bytes)
{
    // Non-blocking, so that opening a named pipe returns at once; it is refused below.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              info.st_size <= kMaxSourceBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        ok = ReadAll(fd, bytes);
    }
    close(fd);
    return ok;
}

bool HasFileHeader(const Bytes& data)
{
    static const unsigned char kMagic[] = {0x97, 'J', 'B', '2', 0x0D, 0x0A, 0x1A, 0x0A};
    return data.size() >= sizeof kMagic && std::memcmp(data.data(), kMagic, sizeof kMagic) == 0;
}

// Gives the decoder memory up to a budget, so that a page header claiming a huge
// page fails at allocation instead of taking gigabytes.
struct BudgetAllocator {
    Jbig2Allocator base;  // first member: the decoder's pointer converts back
    size_t remaining;
};

// Every block starts with its size, so that freeing returns it to the budget.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

BudgetAllocator& Budget(Jbig2Allocator* allocator)
{
    return *reinterpret_cast<BudgetAllocator*>(allocator);
}

unsigned char* BlockOf(void* pointer)
{
    return static_cast<unsigned char*>(pointer) - kBlockHeader;
}

size_t BlockSize(const unsigned char* block)
{
    size_t size;
    std::memcpy(&size, block, sizeof size);
    return size;
}

void* Allocate(Jbig2Allocator* allocator, size_t size)
{
    BudgetAllocator& budget = Budget(allocator);
    if (size > budget.remaining)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kBlockHeader + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    budget.remaining -= size;
    return block + kBlockHeader;
}

void Release(Jbig2Allocator* allocator, void* pointer)
{
    if (!pointer)
        return;
    unsigned char* block = BlockOf(pointer);
    Budget(allocator).remaining += BlockSize(block);
    std::free(block);
}

void* Reallocate(Jbig2Allocator* allocator, void* pointer, size_t size)
{
    if (!pointer)
        return Allocate(allocator, size);
    BudgetAllocator& budget = Budget(allocator);
    const size_t old = BlockSize(BlockOf(pointer));
    if (size > old && size - old > budget.remaining)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::realloc(BlockOf(pointer), kBlockHeader + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    budget.remaining = budget.remaining + old - size;
    return block + kBlockHeader;
}

void RecordError(void* fatal, const char*, Jbig2Severity severity, uint32_t)
{
    if (severity == JBIG2_SEVERITY_FATAL)
        *static_cast<bool*>(fatal) = true;
}

// One decoding run; owns the decoder and the page it hands out.
class Decoder {
public:
    explicit Decoder(size_t budget) : m_allocator{{Allocate, Release, Reallocate}, budget} {}
    ~Decoder()
    {
        if (m_page)
            jbig2_release_page(m_ctx, m_page);
        if (m_ctx)
            jbig2_ctx_free(m_ctx);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // The first page, or null when the data does not decode without a fatal error.
    const Jbig2Image* FirstPage(const Bytes& data)
    {
        const bool embedded = !HasFileHeader(data);
        const auto options = embedded ? JBIG2_OPTIONS_EMBEDDED : Jbig2Options(0);
        m_ctx = jbig2_ctx_new(&m_allocator.base, options, nullptr, RecordError, &m_fatal);
        if (!m_ctx || jbig2_data_in(m_ctx, data.data(), data.size()) < 0)
            return nullptr;
        m_page = jbig2_page_out(m_ctx);
        // Embedded streams usually end without an end-of-page segment. A file with a
        // header must have one, so that a truncated file is not taken for a blank page.
        if (!m_page && embedded && jbig2_complete_page(m_ctx) == 0)
            m_page = jbig2_page_out(m_ctx);
        return m_fatal ? nullptr : m_page;
    }

private:
    BudgetAllocator m_allocator;
    Jbig2Ctx* m_ctx = nullptr;
    Jbig2Image* m_page = nullptr;
    bool m_fatal = false;
};

bool PlausibleSize(const Jbig2Image& page)
{
    const uint64_t pixels = uint64_t(page.width) * page.height;
    return pixels > 0 && pixels <= kMaxPixels;
}

// PNG scan lines of 1-bit grey: filter byte 0, then the row with its bits inverted,
// since a set bit is black in JBIG2 and white in PNG.
Bytes ScanLines(const Jbig2Image& page)
{
    const size_t rowBytes = (size_t(page.width) + 7) / 8;
    Bytes lines(page.height * (rowBytes + 1));
    unsigned char* out = lines.data();
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint8_t* row = page.data + size_t(y) * page.stride;
        *out++ = 0;
        for (size_t i = 0; i < rowBytes; ++i)
            *out++ = static_cast<unsigned char>(~row[i]);
    }
    return lines;
}

bool Deflate(const Bytes& raw, Bytes& packed)
{
    uLongf size = compressBound(raw.size());
    packed.resize(size);
    if (compress2(packed.data(), &size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    packed.resize(size);
    return true;
}

void PutU32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, static_cast<uint32_t>(crc32_z(0, out.data() + start, out.size() - start)));
}

bool EncodePng(const Jbig2Image& page, Bytes& png)
{
    Bytes packed;
    if (!Deflate(ScanLines(page), packed))
        return false;
    Bytes header;
    PutU32(header, page.width);
    PutU32(header, page.height);
    // Bit depth 1, grey, deflate, no filtering choice, not interlaced.
    header.insert(header.end(), {1, 0, 0, 0, 0});
    png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return true;
}

int Convert(const char* source, const char* destination)
{
    Bytes data;
    if (!source || !destination || !ReadSource(source, data))
        return kBadSource;
    Decoder decoder(kDecodeBudget + 2 * data.size());
    const Jbig2Image* page = decoder.FirstPage(data);
    if (!page)
        return kUndecodable;
    if (!PlausibleSize(*page))
        return kAbsurdPage;
    Bytes png;
    if (!EncodePng(*page, png))
        return kNotWritten;
    return ofdPublic::AtomicFile::Write(destination, std::string(png.begin(), png.end())) ? kWritten : kNotWritten;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int jbig2Png(const char* source, const char* destination)
{
    try {
        return Convert(source, destination);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}
