#include "PictureReader.h"

#include <QBuffer>
#include <QImageReader>

namespace ofdRender {

namespace {

QImage Read(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels)
        return QImage();
    return reader.read();
}

}  // namespace

QImage ReadPicture(const QString& path)
{
    QImageReader reader(path);
    return Read(reader);
}

QImage ReadPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Read(reader);
}

}  // namespace ofdRender
