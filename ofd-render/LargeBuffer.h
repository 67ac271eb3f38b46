#pragma once

#include <QImage>

#include <cstddef>
#include <memory>

namespace ofdRender {

// Memory for a whole page of pixels or of encoded rows, in large pages (2 MiB) where the
// system offers them. Fresh memory is faulted in a small page (4 KiB) at a time, and for
// buffers of many megabytes those faults cost more than the drawing or encoding done on them.
class LargeBuffer {
public:
    explicit LargeBuffer(size_t size);

    // Null when the memory could not be had.
    unsigned char* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    // Hands the memory over; Release lets go of it.
    unsigned char* Take() { return m_data.release(); }
    static void Release(void* data);

private:
    struct Free {
        void operator()(unsigned char* data) const { Release(data); }
    };
    std::unique_ptr<unsigned char, Free> m_data;
    size_t m_size = 0;
};

// An image of the size and format in a LargeBuffer; its pixels are not set. Null when
// the memory could not be had.
QImage LargeImage(int width, int height, QImage::Format format);

}  // namespace ofdRender
