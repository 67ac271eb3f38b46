#include "ImageEncoding.h"

#include <libdeflate.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace ofdRender {

namespace {

// Compression level of PNG data: past it files hardly shrink and encoding slows sharply.
constexpr int kDeflateLevel = 5;

enum Filter : uchar { kNone, kSub, kUp, kAverage, kPaeth };

uchar PaethPredictor(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    return static_cast<uchar>(pa <= pb && pa <= pc ? left : (pb <= pc ? up : upLeft));
}

// The row filtered by `filter` into `out`; `bpp` bytes a pixel; `previous` the raw row above
// (zeros for the first).
void FilterRow(Filter filter, const uchar* row, const uchar* previous, int length, int bpp, uchar* out)
{
    for (int i = 0; i < length; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int upLeft = i >= bpp ? previous[i - bpp] : 0;
        int predicted = 0;
        switch (filter) {
        case kNone: predicted = 0; break;
        case kSub: predicted = left; break;
        case kUp: predicted = previous[i]; break;
        case kAverage: predicted = (left + previous[i]) / 2; break;
        case kPaeth: predicted = PaethPredictor(left, previous[i], upLeft); break;
        }
        out[i] = static_cast<uchar>(row[i] - predicted);
    }
}

// The usual measure of how well a filtered row compresses: its bytes as signed values, summed.
long Cost(const uchar* filtered, int length)
{
    long sum = 0;
    for (int i = 0; i < length; ++i)
        sum += std::abs(static_cast<signed char>(filtered[i]));
    return sum;
}

// The image's rows as RGB bytes, or RGBA (not premultiplied) when a pixel is not opaque.
QImage Unpacked(const QImage& image, bool& alpha)
{
    alpha = false;
    if (image.hasAlphaChannel()) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < argb.height() && !alpha; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            alpha = std::any_of(line, line + argb.width(), [](QRgb p) { return qAlpha(p) != 255; });
        }
    }
    return image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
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

// The rows, each after its filter byte, filtered the way that costs least.
QByteArray FilteredRows(const QImage& rows, int bpp)
{
    const int length = rows.width() * bpp;
    QByteArray filtered(rows.height() * (length + 1), Qt::Uninitialized);
    const QByteArray zeros(length, '\0');
    QByteArray candidate(length, Qt::Uninitialized);
    for (int y = 0; y < rows.height(); ++y) {
        const uchar* row = rows.constScanLine(y);
        const uchar* previous = y > 0 ? rows.constScanLine(y - 1) : reinterpret_cast<const uchar*>(zeros.constData());
        auto* out = reinterpret_cast<uchar*>(filtered.data()) + y * (length + 1);
        long best = -1;
        for (Filter filter : {kNone, kSub, kUp, kPaeth}) {
            auto* trial = reinterpret_cast<uchar*>(candidate.data());
            FilterRow(filter, row, previous, length, bpp, trial);
            const long cost = Cost(trial, length);
            if (best < 0 || cost < best) {
                best = cost;
                out[0] = filter;
                std::copy(trial, trial + length, out + 1);
            }
            if (best == 0)
                break;
        }
    }
    return filtered;
}

}  // namespace

QByteArray EncodePng(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    bool alpha = false;
    const QImage rows = Unpacked(image, alpha);
    const int bpp = alpha ? 4 : 3;
    const QByteArray filtered = FilteredRows(rows, bpp);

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
