#pragma once

#include <QByteArray>
#include <QImage>

namespace ofdRender {

// Encodes rendered pages as image files, quickly and within one page's memory: a PNG of
// 8-bit grey, RGB or RGBA, the fewest channels that keep every pixel, each row filtered
// the way that leaves it smallest and the whole compressed in one pass; a JPEG in 4:2:0 at
// `quality`.
// Empty when the image is null or cannot be encoded.
QByteArray EncodePng(const QImage& image);
QByteArray EncodeJpeg(const QImage& image, int quality);

}  // namespace ofdRender
