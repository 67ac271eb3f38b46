#pragma once

#include "Ofd_Page.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QVector>

#include <map>
#include <utility>

class QPainter;

// One page as the view shows it, painted by the view rather than a widget: the images drawn
// for it so far (the whole page, or tiles of it in device pixels), the seals on it and the
// marks over it (matches found, the current match, the selected text, all in page pixels).
class Ofd_PictureLable {
public:
    // Takes an image drawn for the page (`tile` empty for the whole page); the bytes it adds.
    qint64 addImage(const QRect& tile, const QImage& image);
    // Drops every image; the bytes freed.
    qint64 clearImages();
    // Drops the tiles outside `keep` (device pixels); the bytes freed.
    qint64 dropTilesOutside(const QRect& keep);
    bool hasImage() const { return !m_images.empty(); }
    bool hasImage(const QRect& tile) const;
    QImage image() const;  // the whole page's; null for none
    qint64 bytes() const;

    void setSeals(const QVector<Seal_Info>& seals) { m_seals = seals; }
    const QVector<Seal_Info>& seals() const { return m_seals; }
    // The seal whose item holds `pagePoint`, null for none (the last drawn is on top).
    const Seal_Info* sealAt(const QPointF& pagePoint) const;

    QVector<QRectF> matches;
    QVector<QRectF> current;
    QVector<QRectF> selected;
    bool hasMarks() const { return !matches.isEmpty() || !current.isEmpty() || !selected.isEmpty(); }

    // Paints the images (white where none is drawn yet) and the marks into `target`, the page's
    // rectangle on the painter, at the device pixel ratio the images were drawn at.
    void paint(QPainter& painter, const QRectF& target) const;

private:
    void paintMarks(QPainter& painter) const;

    std::map<std::pair<int, int>, std::pair<QRect, QImage>> m_images;  // by tile origin
    QVector<Seal_Info> m_seals;
};
