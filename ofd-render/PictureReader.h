#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ofdRender {

// Pictures beyond this many pixels are not decoded: 100 megapixels, 400 MB once decoded,
// hold more than the largest page the renderer draws could show of them.
inline constexpr long long kMaxPicturePixels = 100000000;

// A decoded picture; a null image for undecodable data and for a picture whose size is
// unknown before decoding or beyond kMaxPicturePixels, which is never decoded.
QImage ReadPicture(const QString& path);
QImage ReadPicture(const QByteArray& bytes);

}  // namespace ofdRender
