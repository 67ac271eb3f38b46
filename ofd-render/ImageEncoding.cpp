#include "ImageEncoding.h"

#include "LargeBuffer.h"

#include <libdeflate.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace ofdRender {

namespace {

// Compression level of PNG data. Level 1 (its own, faster match finder) compresses a page in
// about three fifths of the time of levels 2 to 4, for files some 3 to 6 per cent larger.
constexpr int kDeflateLevel = 1;

// PNG's row filters by their numbers; Average is never chosen.
enum Filter : uchar { kNone, kSub, kUp, kAverage, kPaeth };

uchar Paeth(uchar left, uchar up, uchar upLeft)
{
    const int pa = std::abs(up - upLeft);
    const int pb = std::abs(left - upLeft);
    const int pc = std::abs(left + up - 2 * upLeft);
    return pa <= pb && pa <= pc ? left : (pb <= pc ? up : upLeft);
}

// The row as each filter leaves it, one buffer of `length` bytes per filter after None.
struct Residuals {
    std::vector<uchar> sub, up, paeth;
    explicit Residuals(int length) : sub(length), up(length), paeth(length) {}
};

void FilterAll(const uchar* row, const uchar* previous, int length, int bpp, Residuals& out)
{
    uchar* __restrict sub = out.sub.data();
    uchar* __restrict up = out.up.data();
    uchar* __restrict paeth = out.paeth.data();
    for (int i = 0; i < bpp; ++i) {
        sub[i] = row[i];
        up[i] = static_cast<uchar>(row[i] - previous[i]);
        paeth[i] = up[i];
    }
    for (int i = bpp; i < length; ++i) {
        sub[i] = static_cast<uchar>(row[i] - row[i - bpp]);
        up[i] = static_cast<uchar>(row[i] - previous[i]);
        paeth[i] = static_cast<uchar>(row[i] - Paeth(row[i - bpp], previous[i], previous[i - bpp]));
    }
}

// The usual measure of how well a filtered row compresses: its bytes as signed values, summed.
long Cost(const uchar* bytes, int length)
{
    long sum = 0;
    for (int i = 0; i < length; ++i)
        sum += std::abs(static_cast<signed char>(bytes[i]));
    return sum;
}

// Whether the row is made of long runs, as rows of text, rules and flat fills are: fewer
// than one pixel in kRunsShare differs from the one to its left.
constexpr int kRunsShare = 4;

bool MostlyRuns(const uchar* row, int length, int bpp)
{
    int changes = 0;
    for (int i = bpp; i < length; ++i)
        changes += row[i] != row[i - bpp];
    return changes * kRunsShare < length;
}

// The row after its filter byte, filtered the way that leaves it smallest; a row like the
// one above is Up at once. A row of long runs stays unfiltered: the compressor finds its
// repeats as they are, and on the pages of text tried the files came out smaller than with
// any filter, in half the time.
void WriteFiltered(const uchar* row, const uchar* previous, int length, int bpp, Residuals& scratch, uchar* out)
{
    if (std::equal(row, row + length, previous)) {
        *out++ = kUp;
        std::fill(out, out + length, uchar(0));
        return;
    }
    if (MostlyRuns(row, length, bpp)) {
        *out++ = kNone;
        std::copy(row, row + length, out);
        return;
    }
    FilterAll(row, previous, length, bpp, scratch);
    const std::pair<long, const uchar*> choices[] = {{Cost(scratch.up.data(), length), scratch.up.data()},
                                                     {Cost(scratch.sub.data(), length), scratch.sub.data()},
                                                     {Cost(scratch.paeth.data(), length), scratch.paeth.data()},
                                                     {Cost(row, length), row}};
    const Filter kinds[] = {kUp, kSub, kPaeth, kNone};
    size_t best = 0;
    for (size_t i = 1; i < std::size(choices); ++i) {
        if (choices[i].first < choices[best].first)
            best = i;
    }
    *out++ = kinds[best];
    std::copy(choices[best].second, choices[best].second + length, out);
}

// PNG's colour types, by the channels each pixel is written with.
enum class Channels : uchar { kGray = 0, kRgb = 2, kRgba = 6 };

int BytesPerPixel(Channels channels)
{
    return channels == Channels::kGray ? 1 : channels == Channels::kRgb ? 3 : 4;
}

// The fewest channels that keep every pixel of a premultiplied image: alpha when a pixel is
// not opaque, colour when one is not grey. Most pages of text are grey throughout, and a
// third of the bytes encode three times as fast.
Channels ChannelsOf(const QImage& pixels)
{
    bool colour = false;
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        QRgb common = ~QRgb(0);
        QRgb spread = 0;  // red against green and green against blue, bit by bit
        for (int x = 0; x < width; ++x) {
            common &= line[x];
            spread |= (line[x] ^ (line[x] >> 8)) & 0xffff;
        }
        if (qAlpha(common) != 255)
            return Channels::kRgba;
        colour = colour || spread != 0;
    }
    return colour ? Channels::kRgb : Channels::kGray;
}

// One row of a premultiplied 32-bit image with the channels given, not premultiplied.
void UnpackRow(const QRgb* pixels, int width, Channels channels, uchar* out)
{
    switch (channels) {
    case Channels::kGray:
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<uchar>(qRed(pixels[x]));
        return;
    case Channels::kRgb:
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<uchar>(qRed(pixels[x]));
            *out++ = static_cast<uchar>(qGreen(pixels[x]));
            *out++ = static_cast<uchar>(qBlue(pixels[x]));
        }
        return;
    case Channels::kRgba:
        for (int x = 0; x < width; ++x) {
            const QRgb p = qUnpremultiply(pixels[x]);
            *out++ = static_cast<uchar>(qRed(p));
            *out++ = static_cast<uchar>(qGreen(p));
            *out++ = static_cast<uchar>(qBlue(p));
            *out++ = static_cast<uchar>(qAlpha(p));
        }
        return;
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

// The rows, each after its filter byte; unpacked a row at a time, so no second copy of the
// page is made.
LargeBuffer FilteredRows(const QImage& pixels, Channels channels)
{
    const int bpp = BytesPerPixel(channels);
    const int length = pixels.width() * bpp;
    LargeBuffer filtered(static_cast<size_t>(pixels.height()) * static_cast<size_t>(length + 1));
    if (!filtered.Data())
        return filtered;
    std::vector<uchar> rows(2 * static_cast<size_t>(length), 0);
    uchar* previous = rows.data();
    uchar* row = rows.data() + length;
    Residuals scratch(length);
    for (int y = 0; y < pixels.height(); ++y) {
        UnpackRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(), channels, row);
        WriteFiltered(row, previous, length, bpp, scratch, filtered.Data() + static_cast<size_t>(y) * (length + 1));
        std::swap(row, previous);
    }
    return filtered;
}

}  // namespace

QByteArray EncodePng(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    const QImage rows = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Channels channels = ChannelsOf(rows);
    const LargeBuffer filtered = FilteredRows(rows, channels);
    if (!filtered.Data())
        return QByteArray();

    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(kDeflateLevel), &libdeflate_free_compressor);
    if (!compressor)
        return QByteArray();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered.Size());
    const LargeBuffer compressed(bound);
    const size_t size = compressed.Data() ? libdeflate_zlib_compress(compressor.get(), filtered.Data(), filtered.Size(),
                                                                     compressed.Data(), bound)
                                          : 0;
    if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max() / 2))
        return QByteArray();

    QByteArray header;
    Append32(header, static_cast<quint32>(rows.width()));
    Append32(header, static_cast<quint32>(rows.height()));
    header.append(static_cast<char>(8));         // bits per channel
    header.append(static_cast<char>(channels));  // colour type
    header.append(3, '\0');                      // deflate, adaptive filters, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", QByteArray::fromRawData(reinterpret_cast<const char*>(compressed.Data()), static_cast<int>(size)));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    if (image.isNull())
        return QByteArray();
    // A 32-bit image goes as it is: its alpha byte is passed over, as converting to RGB32
    // would drop it, without a copy of the page.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                     || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage opaque = direct ? image : image.convertToFormat(QImage::Format_RGB32);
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
