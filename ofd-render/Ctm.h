#pragma once

#include "ST_Array.h"

#include <QTransform>

namespace ofdRender {

// The transform of a six-number CTM "a b c d e f"; identity for anything else.
QTransform CtmOf(const ofdBase::ST_Array& ctm);

}  // namespace ofdRender
