#include "ImageEncoding.h"

#include <libdeflate.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ofdRender {

namespace {

// Compression level of PNG data: past it files hardly shrink and encoding slows sharply.
constexpr int kDeflateLevel = 5;

// PNG's row filters by their numbers; Average is never chosen.
enum Filter : uchar { kNone, kSub, kUp, kAverage, kPaeth };

int PaethPredictor(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    return pa <= pb && pa <= pc ? left : (pb <= pc ? up : upLeft);
}

int Predicted(Filter filter, const uchar* row, const uchar* previous, int i, int bpp)
{
    const int left = i >= bpp ? row[i - bpp] : 0;
    switch (filter) {
    case kSub: return left;
    case kUp: return previous[i];
    case kPaeth: return PaethPredictor(left, previous[i], i >= bpp ? previous[i - bpp] : 0);
    default: return 0;
    }
}

// The filter that leaves the row smallest by the usual measure (its bytes as signed values,
// summed), all measured in one pass; a row like the one above is Up at once.
Filter ChooseFilter(const uchar* row, const uchar* previous, int length, int bpp)
{
    if (std::equal(row, row + length, previous))
        return kUp;
    long none = 0, sub = 0, up = 0, paeth = 0;
    const auto cost = [](int value) { return std::abs(static_cast<signed char>(static_cast<uchar>(value))); };
    for (int i = 0; i < length; ++i) {
        none += cost(row[i]);
        sub += cost(row[i] - Predicted(kSub, row, previous, i, bpp));
        up += cost(row[i] - previous[i]);
        paeth += cost(row[i] - Predicted(kPaeth, row, previous, i, bpp));
    }
    const long best = std::min({none, sub, up, paeth});
    return best == up ? kUp : best == sub ? kSub : best == paeth ? kPaeth : kNone;
}

// Whether any pixel of the image is not opaque.
bool HasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb p) { return qAlpha(p) != 255; }))
            return true;
    }
    return false;
}

// One row of a 32-bit image as RGB or RGBA bytes, not premultiplied.
void UnpackRow(const QRgb* pixels, int width, bool alpha, uchar* out)
{
    for (int x = 0; x < width; ++x) {
        const QRgb p = alpha ? qUnpremultiply(pixels[x]) : pixels[x];
        *out++ = static_cast<uchar>(qRed(p));
        *out++ = static_cast<uchar>(qGreen(p));
        *out++ = static_cast<uchar>(qBlue(p));
        if (alpha)
            *out++ = static_cast<uchar>(qAlpha(p));
    }
}

void Append32(QByteArray& out, quint32 value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    out.append(bytes, 4);
}

void AppendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    Append32(out, static_cast<quint32>(data.size()));
    const int start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* typed = reinterpret_cast<const uchar*>(out.constData() + start);
    Append32(out, libdeflate_crc32(0, typed, static_cast<size_t>(out.size() - start)));
}

// The rows, each after its filter byte, filtered the way that costs least; unpacked a row at
// a time, so no second copy of the page is made.
QByteArray FilteredRows(const QImage& pixels, bool alpha)
{
    const int bpp = alpha ? 4 : 3;
    const int length = pixels.width() * bpp;
    QByteArray filtered(pixels.height() * (length + 1), Qt::Uninitialized);
    std::vector<uchar> rows(2 * static_cast<size_t>(length), 0);
    uchar* previous = rows.data();
    uchar* row = rows.data() + length;
    for (int y = 0; y < pixels.height(); ++y) {
        UnpackRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(), alpha, row);
        const Filter filter = ChooseFilter(row, previous, length, bpp);
        auto* out = reinterpret_cast<uchar*>(filtered.data()) + y * (length + 1);
        *out++ = filter;
        for (int i = 0; i < length; ++i)
            out[i] = static_cast<uchar>(row[i] - Predicted(filter, row, previous, i, bpp));
        std::swap(row, previous);
    }
    return filtered;
}

}  // namespace

QByteArray EncodePng(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    const bool alpha = HasTransparency(image);
    const QImage rows = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray filtered = FilteredRows(rows, alpha);

    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(kDeflateLevel), &libdeflate_free_compressor);
    if (!compressor)
        return QByteArray();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), static_cast<size_t>(filtered.size()));
    QByteArray compressed(static_cast<int>(bound), Qt::Uninitialized);
    const size_t size = libdeflate_zlib_compress(compressor.get(), filtered.constData(),
                                                 static_cast<size_t>(filtered.size()), compressed.data(), bound);
    if (size == 0)
        return QByteArray();
    compressed.truncate(static_cast<int>(size));

    QByteArray header;
    Append32(header, static_cast<quint32>(rows.width()));
    Append32(header, static_cast<quint32>(rows.height()));
    header.append(static_cast<char>(8));              // bits per channel
    header.append(static_cast<char>(alpha ? 6 : 2));  // RGBA or RGB
    header.append(3, '\0');                           // deflate, adaptive filters, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        return QByteArray();
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    const std::unique_ptr<void, decltype(&tjDestroy)> encoder(tjInitCompress(), &tjDestroy);
    if (!encoder)
        return QByteArray();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(encoder.get(), opaque.constBits(), opaque.width(), opaque.bytesPerLine(),
                                   opaque.height(), TJPF_BGRX, &buffer, &size, TJSAMP_420, quality, 0);
    QByteArray jpeg = failed ? QByteArray() : QByteArray(reinterpret_cast<const char*>(buffer), static_cast<int>(size));
    tjFree(buffer);
    return jpeg;
}

}  // namespace ofdRender
