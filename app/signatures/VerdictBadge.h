#pragma once

#include "SignatureVerdict.h"

#include <QColor>
#include <QRectF>

class QPainter;

// Where the badge of a seal goes: a disc in the seal's top right corner, sized by the seal
// and kept readable at small zooms.
QRectF VerdictBadgeRect(const QRectF& sealRect);
// The badge's colour: green valid, amber unknown, red invalid.
QColor VerdictBadgeColour(SignatureVerdict::Status verdict);
// Paints the verdict badge of a seal drawn at `sealRect`: a white-ringed disc with a tick
// (valid), a question mark (unknown) or a cross (invalid), so that the verdict reads without
// telling colours apart.
void PaintVerdictBadge(QPainter& painter, const QRectF& sealRect, SignatureVerdict::Status verdict);
