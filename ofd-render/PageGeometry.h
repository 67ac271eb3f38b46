#pragma once

#include "ST_Box.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

namespace ofdRender {

// Where a page lies in its rendered, rotated image: page millimetres (in the page box's own
// coordinates) to image pixels and back, at a zoom (pixels per millimetre = zoom × 72 / 25.4)
// and a clockwise rotation of 0, 90, 180 or 270 degrees.
class PageGeometry {
public:
    PageGeometry(const ofdBase::ST_Box& pageBoxMm, float zoom, int rotation);

    // Size of the rotated page image; (0, 0) for an empty page box.
    QSize ImageSize() const { return m_imageSize; }
    QTransform PageToImage() const { return m_toImage; }
    QRectF ToImage(const QRectF& rectMm) const;
    QPointF ToPage(const QPointF& imagePixel) const;

    static double PixelsPerMm(float zoom);
    // ImageSize() without the rest of the geometry (for laying out many pages).
    static QSize ImageSizeOf(const ofdBase::ST_Box& pageBoxMm, float zoom, int rotation);
    // The rotation brought to 0, 90, 180 or 270.
    static int NormalRotation(int degrees);

private:
    QSize m_imageSize;
    QTransform m_toImage;
};

}  // namespace ofdRender
