#pragma once

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>
#include <optional>

namespace ofdRender {

// How an area is painted: a brush in the space of the painter it was made for and, for
// shadings that stop at their ends, the region they cover.
struct Paint {
    // A second brush with a region of its own, beside the coverage of the first.
    struct Inset {
        QBrush brush;
        QPainterPath region;
    };

    QBrush brush = QBrush(Qt::NoBrush);
    std::optional<QPainterPath> coverage;
    std::optional<Inset> inset;

    bool IsNone() const { return brush.style() == Qt::NoBrush; }
    bool IsSolid() const { return brush.style() == Qt::SolidPattern && !coverage; }
    // The same paint for the painter once its transform changed from `from` to `to`.
    Paint Rebased(const QTransform& from, const QTransform& to) const;
    void Fill(QPainter& painter, const QPainterPath& path) const;
    // `pen` gives the line; the paint gives its colour.
    void Stroke(QPainter& painter, const QPainterPath& path, QPen pen) const;

private:
    // Runs `draw` with each brush, clipped to its region.
    void Apply(QPainter& painter, const std::function<void(const QBrush&)>& draw) const;
};

}  // namespace ofdRender
