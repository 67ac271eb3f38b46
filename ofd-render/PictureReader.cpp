#include "PictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace ofdRender {

namespace {

// The format the picture's first bytes name, for the formats documents hold; empty for
// any other. Told the format, the reader loads that one decoder alone instead of asking
// every installed one whether it knows the data.
QByteArray FormatOf(QIODevice& device)
{
    static const std::pair<QByteArray, const char*> kSignatures[] = {
        {QByteArray("\x89PNG", 4), "png"},         {QByteArray("\xFF\xD8\xFF", 3), "jpeg"},
        {QByteArray("GIF8", 4), "gif"},            {QByteArray("BM", 2), "bmp"},
        {QByteArray("II*\0", 4), "tiff"},          {QByteArray("MM\0*", 4), "tiff"},
    };
    const QByteArray head = device.peek(4);
    for (const auto& [signature, format] : kSignatures) {
        if (head.startsWith(signature))
            return format;
    }
    return QByteArray();
}

QImage Read(QIODevice& device)
{
    const QByteArray format = FormatOf(device);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(format.isEmpty());
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels)
        return QImage();
    return reader.read();
}

}  // namespace

QImage ReadPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return Read(file);
}

QImage ReadPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Read(buffer);
}

}  // namespace ofdRender
