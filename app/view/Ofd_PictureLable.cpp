/*
 * Holds one page's drawn images keyed by their tile's top-left corner and reports the bytes each
 * change adds or frees, so a caller can keep a memory budget. It also paints the images with
 * highlight boxes over them and finds the seal under a point. A whole-page image is stored with an
 * empty tile, which sits at key (0, 0).
 */
#include "Ofd_PictureLable.h"

#include <QPainter>

namespace {

const QColor kMatchColour(255, 226, 64);
const QColor kCurrentColour(255, 140, 0);
const QColor kSelectedColour(120, 170, 255);

qint64 Bytes(const QImage& image) { return image.sizeInBytes(); }

}  // namespace

qint64 Ofd_PictureLable::addImage(const QRect& tile, const QImage& image)
{
    // A tile at (0, 0) shares its key with the whole-page image, so either replaces the other.
    auto& slot = m_images[{tile.x(), tile.y()}];
    const qint64 before = Bytes(slot.second);
    slot = {tile, image};
    // Replacing a 4,000,000-byte image with a 1,000,000-byte one returns −3,000,000.
    return Bytes(image) - before;
}

qint64 Ofd_PictureLable::clearImages()
{
    const qint64 freed = bytes();
    m_images.clear();
    return freed;
}

qint64 Ofd_PictureLable::dropTilesOutside(const QRect& keep)
{
    qint64 freed = 0;
    for (auto entry = m_images.begin(); entry != m_images.end();) {
        const QRect& tile = entry->second.first;
        // The whole-page image has an empty tile and is never dropped here.
        if (!tile.isEmpty() && !tile.intersects(keep)) {
            freed += Bytes(entry->second.second);
            entry = m_images.erase(entry);
        } else {
            ++entry;
        }
    }
    return freed;
}

bool Ofd_PictureLable::hasImage(const QRect& tile) const
{
    const auto found = m_images.find({tile.x(), tile.y()});
    // A different tile at the same corner counts as absent.
    return found != m_images.end() && found->second.first == tile;
}

QImage Ofd_PictureLable::image() const
{
    const auto found = m_images.find({0, 0});
    return found != m_images.end() && found->second.first.isEmpty() ? found->second.second : QImage();
}

qint64 Ofd_PictureLable::bytes() const
{
    qint64 total = 0;
    for (const auto& entry : m_images)
        total += Bytes(entry.second.second);
    return total;
}

const Seal_Info* Ofd_PictureLable::sealAt(const QPointF& pagePoint) const
{
    // Searched from the last added, so a later seal lying over an earlier one wins.
    for (auto seal = m_seals.crbegin(); seal != m_seals.crend(); ++seal)
        if (QRectF(seal->rect()).contains(pagePoint))
            return &*seal;
    return nullptr;
}

void Ofd_PictureLable::paint(QPainter& painter, const QRectF& target) const
{
    painter.fillRect(target, Qt::white);
    painter.save();
    painter.translate(target.topLeft());
    for (const auto& entry : m_images) {
        const QRect& tile = entry.second.first;
        const QImage& image = entry.second.second;
        if (image.isNull())
            continue;  // a page that cannot be drawn shows white
        const double ratio = image.devicePixelRatio();
        // Tiles are in device pixels: at ratio 2 a tile at x = 512 is drawn at 256 in the
        // painter's units; a whole-page image fills the target.
        const QRectF where = tile.isEmpty() ? QRectF(QPointF(0, 0), target.size())
                                            : QRectF(tile.x() / ratio, tile.y() / ratio, tile.width() / ratio,
                                                     tile.height() / ratio);
        painter.drawImage(where, image);
    }
    // Marks are painted over the images while the translation holds, so their boxes are relative
    // to the target's corner.
    paintMarks(painter);
    painter.restore();
}

// Multiplying keeps the text beneath as dark as it was, as a highlighter does.
void Ofd_PictureLable::paintMarks(QPainter& painter) const
{
    if (!hasMarks())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const auto fill = [&painter](const QVector<QRectF>& boxes, const QColor& colour) {
        for (const QRectF& box : boxes)
            painter.fillRect(box, colour);
    };
    fill(matches, kMatchColour);
    fill(current, kCurrentColour);
    fill(selected, kSelectedColour);
    painter.restore();
}
