#include "LargeBuffer.h"

#include <sys/mman.h>

#include <cstdlib>

namespace ofdRender {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

}  // namespace

LargeBuffer::LargeBuffer(size_t size)
{
    // Rounded up to whole large pages, as the aligned allocation wants a multiple of its alignment.
    const size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
    if (size == 0 || rounded < size)
        return;
    m_data.reset(static_cast<unsigned char*>(std::aligned_alloc(kLargePage, rounded)));
    if (!m_data)
        return;
    madvise(m_data.get(), rounded, MADV_HUGEPAGE);  // a hint: without it the memory works all the same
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
