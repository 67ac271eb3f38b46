#include "LargeBuffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <stdlib.h>

namespace ofdRender {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

}  // namespace

LargeBuffer::LargeBuffer(size_t size)
{
    if (size == 0)
        return;
    // Smaller buffers are ordinary memory; a larger one starts on a large page, and only the
    // large pages it fills whole are asked for, so it takes no more memory than its size.
    void* data = nullptr;
    if (size < kLargePage)
        data = std::malloc(size);
    else if (posix_memalign(&data, kLargePage, size) == 0)
        madvise(data, size, MADV_HUGEPAGE);  // a hint: without it the memory works all the same
    m_data.reset(static_cast<unsigned char*>(data));
    if (m_data)
        m_size = size;
}

void LargeBuffer::Release(void* data)
{
    std::free(data);
}

QImage LargeImage(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0)
        return QImage();
    const qsizetype bytesPerLine = ((static_cast<qsizetype>(width) * depth + 31) / 32) * 4;
    LargeBuffer buffer(static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height));
    if (!buffer.Data())
        return QImage();
    unsigned char* pixels = buffer.Take();
    return QImage(pixels, width, height, bytesPerLine, format, &LargeBuffer::Release, pixels);
}

}  // namespace ofdRender
