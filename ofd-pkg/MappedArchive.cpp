/*
 * Fills minizip's 64-bit file-function table with callbacks that read an archive from a read-only
 * private mmap of the whole file. Open maps the file and closes the descriptor at once, since the
 * mapping outlives it. It returns a Mapped holding base pointer, length and cursor. Read, Tell and
 * Seek move only that cursor, and Close unmaps and frees it. Only read mode opens.
 */
#include "MappedArchive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace ofdZlib {

namespace {

struct Mapped {
    const unsigned char* data = nullptr;
    ZPOS64_T size = 0;
    ZPOS64_T position = 0;
};

voidpf ZCALLBACK Open(voidpf, const void* filename, int mode)
{
    // Write, append or create modes are refused with null.
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const int fd = ::open(static_cast<const char*>(filename), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    auto* file = new Mapped;
    // A failed fstat or mmap, a non-regular file or an empty file leaves data null, so Open fails.
    // A zero-length mapping is not possible.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            file->data = static_cast<const unsigned char*>(data);
            file->size = static_cast<ZPOS64_T>(st.st_size);
        }
    }
    ::close(fd);
    if (!file->data) {
        delete file;
        return nullptr;
    }
    return file;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* file = static_cast<Mapped*>(stream);
    // Seek keeps position within size, so this subtraction cannot wrap. At the end count is 0 and
    // Read returns 0.
    const ZPOS64_T count = std::min<ZPOS64_T>(size, file->size - file->position);
    std::memcpy(buffer, file->data + file->position, static_cast<size_t>(count));
    file->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream)
{
    return static_cast<Mapped*>(stream)->position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<Mapped*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = file->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = file->size;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Checked without computing base + offset. With size 100, SEEK_CUR at 90 and offset 20 fails
    // because 90 > 80. A target exactly at size is allowed.
    if (offset > file->size || base > file->size - offset)
        return -1;
    file->position = base + offset;
    return 0;
}

int ZCALLBACK Close(voidpf, voidpf stream)
{
    auto* file = static_cast<Mapped*>(stream);
    ::munmap(const_cast<unsigned char*>(file->data), static_cast<size_t>(file->size));
    delete file;
    return 0;
}

// No error state is kept, so this always reports none.
int ZCALLBACK Error(voidpf, voidpf)
{
    return 0;
}

}  // namespace

zlib_filefunc64_def MappedReading()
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
