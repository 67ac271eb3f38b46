#pragma once

#include <QPainterPath>

#include <string>

namespace ofdRender {

// Builds a painter path, in the object's own units, from OFD abbreviated path data:
// "S"/"M" start a subpath, "L" line, "Q" quadratic curve, "B" cubic curve, "A" elliptical
// arc (rx ry rotation large-arc sweep x y), "C" closes the subpath. Operands beyond a
// command's count repeat the command. Malformed input yields what could be read; more
// than a million operands yield an empty path.
QPainterPath ParseAbbreviatedData(const std::string& data);

}  // namespace ofdRender
