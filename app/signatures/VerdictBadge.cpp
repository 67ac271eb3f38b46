/*
 * Draws the verdict badge over a seal. VerdictBadgeRect places a square at the seal's top right
 * corner, and VerdictBadgeColour picks its fill. PaintVerdictBadge draws a white-ringed disc, then
 * draws Mark's path scaled from the unit square into the badge.
 */
#include "VerdictBadge.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The mark inside the badge, in a unit square (0..1 each way).
QPainterPath Mark(SignatureVerdict::Status verdict)
{
    QPainterPath path;
    switch (verdict) {
    case SignatureVerdict::Status::Valid:
        path.moveTo(0.27, 0.52);
        path.lineTo(0.44, 0.69);
        path.lineTo(0.74, 0.33);
        break;
    case SignatureVerdict::Status::Invalid:
        path.moveTo(0.31, 0.31);
        path.lineTo(0.69, 0.69);
        path.moveTo(0.69, 0.31);
        path.lineTo(0.31, 0.69);
        break;
    case SignatureVerdict::Status::Unknown:
        path.moveTo(0.35, 0.38);
        path.cubicTo(0.35, 0.18, 0.66, 0.18, 0.66, 0.38);
        path.cubicTo(0.66, 0.50, 0.50, 0.50, 0.50, 0.62);
        path.moveTo(0.50, 0.76);
        path.lineTo(0.50, 0.77);
        break;
    }
    return path;
}

}  // namespace

QRectF VerdictBadgeRect(const QRectF& sealRect)
{
    // The side is 28 % of the seal's shorter side, held between 14 and 28. A 40×100 seal gives
    // 11.2, raised to 14; a 200×200 seal gives 56, cut to 28.
    const double side = std::clamp(std::min(sealRect.width(), sealRect.height()) * 0.28, 14.0, 28.0);
    return QRectF(sealRect.right() - side, sealRect.top(), side, side);
}

QColor VerdictBadgeColour(SignatureVerdict::Status verdict)
{
    switch (verdict) {
    case SignatureVerdict::Status::Valid:
        return QColor(30, 150, 60);
    case SignatureVerdict::Status::Invalid:
        return QColor(210, 40, 30);
    default:
        return QColor(235, 170, 0);
    }
}

void PaintVerdictBadge(QPainter& painter, const QRectF& sealRect, SignatureVerdict::Status verdict)
{
    const QRectF badge = VerdictBadgeRect(sealRect);
    // save and restore leave the caller's pen, brush, render hints and transform as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, std::max(1.0, badge.width() / 14)));
    painter.setBrush(VerdictBadgeColour(verdict));
    // The disc is inset by one on each side of the badge square.
    painter.drawEllipse(badge.adjusted(1, 1, -1, -1));

    // After translating and scaling, the unit coordinates of the mark fall inside the badge. The
    // pen width of 0.12 becomes 12 % of the side, about 3.4 on a 28 side.
    painter.translate(badge.topLeft());
    painter.scale(badge.width(), badge.height());
    QPen mark(Qt::white, 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Mark(verdict));
    painter.restore();
}
