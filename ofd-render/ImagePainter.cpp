/*
 * Draws image objects and seal pictures with a QPainter. Media turns a resource ID into a file
 * through the document reader and decodes it through the context's shared media cache. Picture
 * applies an optional mask as opacity. DrawImage then places the result in the unit square of the
 * object's transform, shrinking it first on raster devices, and adds a border in boundary space.
 * Each drawing call wraps its painter changes in save and restore.
 */
#include "ImagePainter.h"

#include "Ctm.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace ofdRender {

namespace {

QRectF BoundaryRect(const ofdBase::ST_Box& box)
{
    // The origin is zero because the painter is already in the boundary's own space; only the size
    // matters.
    return QRectF(0, 0, box.GetRawWidth(), box.GetRawHeight());
}

}  // namespace

QImage ImagePainter::Media(const ofdBase::ST_RefID& resource) const
{
    const std::string id = resource.ToString();
    // An unknown resource yields a null media entry and an empty format, leaving the cache to
    // decide by the file path alone.
    const ofdBase::CT_MultiMedia* media = m_context.reader.GetResourceLocator().GetMedia(id.c_str());
    return m_context.media.Get(m_context.reader.GetMediaFile(id.c_str()), media ? media->GetFormat() : "");
}

// The picture, with its mask's brightness as its opacity: white shows, black hides.
QImage ImagePainter::Picture(const ofdBase::CT_Image& image) const
{
    const QImage picture = Media(image.GetResourceID());
    // A mask ID of 0 means the image has no mask.
    if (picture.isNull() || image.GetImageMask().GetRefID().GetID() == 0)
        return picture;
    const QImage mask = Media(image.GetImageMask());
    if (mask.isNull())
        return picture;
    // Scaling the mask to the picture's size gives each picture pixel one coverage byte, whatever
    // the mask's own resolution.
    const QImage coverage =
        mask.convertToFormat(QImage::Format_Grayscale8).scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The non-premultiplied format lets alpha be scaled alone. An opaque pixel under a mask byte
    // of 128 gets alpha 255*128/255 = 128.
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        const uchar* shown = coverage.constScanLine(y);
        for (int x = 0; x < masked.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(line[x]) * shown[x] / 255);
    }
    return masked;
}

bool ImagePainter::DrawImage(QPainter& painter, const ofdBase::CT_Image& image) const
{
    const QImage picture = Picture(image);
    if (picture.isNull())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Passing true combines this with the painter's current transform instead of replacing it.
    painter.setTransform(ObjectTransform(image), true);
    // A picture far larger than its place on a pixel device is averaged down first; drawing
    // it directly would only sample it. Vector devices (a PDF, a printer) get it whole.
    const QSizeF device = painter.transform().mapRect(QRectF(0, 0, 1, 1)).size();
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const bool reduce =
        raster && picture.width() > 2 * device.width() + 2 && picture.height() > 2 * device.height() + 2;
    painter.drawImage(QRectF(0, 0, 1, 1),
                      reduce ? picture.scaled(device.toSize() + QSize(1, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             : picture);
    painter.restore();
    // The border is drawn after restore, so it follows the boundary rectangle, not the CTM. The
    // lineWidth > 0 test also keeps DrawBorder's divisions by the width from dividing by zero.
    if (image.GetBorder() && image.GetBorder()->lineWidth > 0)
        DrawBorder(painter, *image.GetBorder(), BoundaryRect(image.GetBoundary()));
    return true;
}

void ImagePainter::DrawBorder(QPainter& painter, const ofdBase::Border& border, const QRectF& rect) const
{
    QColor color = border.borderColor ? m_context.colors.ToQColor(*border.borderColor) : QColor();
    QPen pen(color.isValid() ? color : QColor(Qt::black), border.lineWidth);
    QVector<qreal> dashes;
    // QPen dash lengths are in pen widths, so each length is divided by the width: a pattern of 2
    // 1 at width 0.5 becomes 4 2. An unparsable pattern leaves the list empty, and the line is
    // drawn solid.
    try {
        for (double length : border.dashPattern.ToDouble())
            dashes.push_back(std::max(length, 0.0) / border.lineWidth);
    } catch (const std::exception&) {
        dashes.clear();
    }
    // A single entry, or all zeros, also gives a solid line.
    if (dashes.size() >= 2 && *std::max_element(dashes.begin(), dashes.end()) > 0) {
        pen.setDashPattern(dashes);
        pen.setDashOffset(border.dashOffset / border.lineWidth);
    }
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, border.horizonalCornerRadius, border.verticalCornerRadius);
    painter.restore();
}

bool ImagePainter::DrawStamp(QPainter& painter, const ofdBase::ST_Box& boundary, const QImage& picture) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(BoxRect(boundary),
                       picture, QRectF(picture.rect()));
    painter.restore();
    return true;
}

}  // namespace ofdRender
