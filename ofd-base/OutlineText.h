#pragma once

#include "Outline.h"

#include <QString>

namespace ofdBase {

// The outline as text for the outline tree: one line per entry in pre-order, indented by
// four spaces per level, the title followed by a tab, the destination type, a tab and
// the page ID for every action that leads to a destination.
QString GetOutline(const CT_OutlineElem& entry, const QString& indentation);
// The lines of every top-level entry, concatenated.
QString GetOutLines(const Outlines& outlines);

}  // namespace ofdBase
