/*
 * Maps page millimetres to pixels of a rotated page image and back. The constructor works out the
 * image size through ImageSizeOf and builds one transform from it. ToImage applies that transform,
 * and ToPage inverts it on every call.
 */
#include "PageGeometry.h"

#include "Units.h"

#include <climits>
#include <cmath>

namespace ofdRender {

double PageGeometry::PixelsPerMm(float zoom)
{
    return ofdBase::PixelsPerMm(zoom);
}

int PageGeometry::NormalRotation(int degrees)
{
    // Negative angles wrap first and other angles round down to a quarter turn: -90 gives 270, and
    // 100 gives 90.
    const int quarter = ((degrees % 360) + 360) % 360;
    return quarter - quarter % 90;
}

// Pixel sizes are the page's size in pixels, cut to whole pixels, as the page images are.
QSize PageGeometry::ImageSizeOf(const ofdBase::ST_Box& pageBoxMm, float zoom, int rotation)
{
    const double scale = PixelsPerMm(zoom);
    const double width = pageBoxMm.GetRawWidth() * scale;
    const double height = pageBoxMm.GetRawHeight() * scale;
    const int quarter = NormalRotation(rotation);
    const bool turned = quarter == 90 || quarter == 270;
    // At 2 pixels per millimetre, a 210×297 box gives 420×594, or 594×420 when turned by 90 or
    // 270. A side under one pixel, NaN, or beyond int gives an empty size.
    if (!(width >= 1 && height >= 1 && width < INT_MAX && height < INT_MAX))
        return QSize();
    return turned ? QSize(static_cast<int>(height), static_cast<int>(width))
                  : QSize(static_cast<int>(width), static_cast<int>(height));
}

PageGeometry::PageGeometry(const ofdBase::ST_Box& pageBoxMm, float zoom, int rotation)
    : m_imageSize(ImageSizeOf(pageBoxMm, zoom, rotation))
{
    const double scale = PixelsPerMm(zoom);
    const int quarter = NormalRotation(rotation);
    // Page millimetres to unrotated pixels, then turned about the origin and moved back
    // into the image.
    QTransform toImage = QTransform::fromTranslate(-pageBoxMm.GetRawLX(), -pageBoxMm.GetRawLY());
    toImage *= QTransform::fromScale(scale, scale);
    // Qt's rotate turns clockwise on a y-down image: at 90 degrees a point (x, y) goes to (−y, x),
    // so x falls in [−height, 0], and the shift by the image width (the unrotated height) brings
    // it back. The page's top-left corner ends at the image's top-right.
    toImage *= QTransform().rotate(quarter);
    if (quarter == 90)
        toImage *= QTransform::fromTranslate(m_imageSize.width(), 0);
    else if (quarter == 180)
        toImage *= QTransform::fromTranslate(m_imageSize.width(), m_imageSize.height());
    else if (quarter == 270)
        toImage *= QTransform::fromTranslate(0, m_imageSize.height());
    m_toImage = toImage;
}

QRectF PageGeometry::ToImage(const QRectF& rectMm) const
{
    return m_toImage.mapRect(rectMm);
}

QPointF PageGeometry::ToPage(const QPointF& imagePixel) const
{
    return m_toImage.inverted().map(imagePixel);
}

}  // namespace ofdRender
