#pragma once

#include "GraphicUnits.h"
#include "ST_Array.h"

#include <QRectF>
#include <QTransform>

namespace ofdRender {

// The transform of a six-number CTM "a b c d e f"; identity for anything else.
QTransform CtmOf(const ofdBase::ST_Array& ctm);

// The transformation of an object's own space within its boundary: its CTM. An image
// without one fills its boundary, so its unit square is scaled to the boundary's size.
QTransform ObjectTransform(const ofdBase::CT_GraphicUnit& unit);

// A box in millimetres as a rectangle.
QRectF BoxRect(const ofdBase::ST_Box& box);

}  // namespace ofdRender
