#include "ArchiveReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace ofdZlib {

namespace {

constexpr size_t kWindow = 64 * 1024;

struct Window {
    std::vector<unsigned char> bytes;  // the file's bytes from `start` on
    ZPOS64_T start = 0;
};

// Two windows: reading an entry that is not next in the archive goes back and forth between
// its header in the directory and its data, each kept in a window of its own.
struct Reader {
    int fd = -1;
    ZPOS64_T size = 0;
    ZPOS64_T position = 0;
    Window windows[2];
    int recent = 0;  // the window used last
    bool failed = false;
};

// Up to `count` bytes at `offset`; fewer only at the file's end or on an error.
ssize_t ReadAt(int fd, unsigned char* into, size_t count, ZPOS64_T offset)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

voidpf ZCALLBACK Open(voidpf, const void* filename, int mode)
{
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const int fd = ::open(static_cast<const char*>(filename), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    auto* reader = new Reader;
    reader->fd = fd;
    reader->size = static_cast<ZPOS64_T>(st.st_size);
    return reader;
}

// Copies what a window holds at the reader's position; false when neither holds anything there.
bool FromWindow(Reader& reader, unsigned char*& out, uLong& left)
{
    for (int i : {reader.recent, 1 - reader.recent}) {
        const Window& window = reader.windows[i];
        const ZPOS64_T end = window.start + window.bytes.size();
        if (reader.position < window.start || reader.position >= end)
            continue;
        const size_t count = static_cast<size_t>(std::min<ZPOS64_T>(left, end - reader.position));
        std::memcpy(out, window.bytes.data() + (reader.position - window.start), count);
        out += count;
        left -= static_cast<uLong>(count);
        reader.position += count;
        reader.recent = i;
        return true;
    }
    return false;
}

// Fills the window used least recently from the reader's position; false at the end or on an error.
bool Refill(Reader& reader)
{
    reader.recent = 1 - reader.recent;
    Window& window = reader.windows[reader.recent];
    window.bytes.resize(kWindow);
    const ssize_t got = ReadAt(reader.fd, window.bytes.data(), kWindow, reader.position);
    window.bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    window.start = reader.position;
    return got > 0;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto& reader = *static_cast<Reader*>(stream);
    auto* out = static_cast<unsigned char*>(buffer);
    uLong left = static_cast<uLong>(std::min<ZPOS64_T>(size, reader.size - reader.position));
    const uLong wanted = left;
    while (left > 0) {
        if (FromWindow(reader, out, left))
            continue;
        if (left >= kWindow) {  // large reads go straight to the caller's buffer
            const ssize_t got = ReadAt(reader.fd, out, left, reader.position);
            if (got <= 0) {
                reader.failed = true;
                break;
            }
            out += got;
            left -= static_cast<uLong>(got);
            reader.position += static_cast<ZPOS64_T>(got);
            continue;
        }
        if (!Refill(reader)) {
            reader.failed = true;
            break;
        }
    }
    return wanted - left;
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream)
{
    return static_cast<Reader*>(stream)->position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& reader = *static_cast<Reader*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = reader.position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = reader.size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    if (offset > reader.size || base > reader.size - offset)
        return -1;
    reader.position = base + offset;
    return 0;
}

int ZCALLBACK Close(voidpf, voidpf stream)
{
    auto* reader = static_cast<Reader*>(stream);
    ::close(reader->fd);
    delete reader;
    return 0;
}

int ZCALLBACK Error(voidpf, voidpf stream)
{
    return static_cast<Reader*>(stream)->failed ? 1 : 0;
}

}  // namespace

zlib_filefunc64_def BufferedReading()
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = Error;
    return functions;
}

}  // namespace ofdZlib
