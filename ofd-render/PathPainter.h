#pragma once

#include "DrawScope.h"
#include "DrawStyle.h"
#include "PaintMaker.h"
#include "RenderContext.h"

#include <QPainter>

namespace ofdRender {

// Draws one path object. The painter's transform already maps the object's own space
// (millimetres, after its CTM) to the device.
class PathPainter {
public:
    explicit PathPainter(const RenderContext& context) : m_paints(context) {}
    bool DrawPath(QPainter& painter, const ofdBase::CT_Path& path, const DrawStyle& style, const DrawScope& scope) const;

private:
    static QPen StrokePen(const QPainter& painter, const DrawStyle& style);

    PaintMaker m_paints;
};

}  // namespace ofdRender
