#pragma once

#include "RenderContext.h"

#include <QPainter>

namespace ofdRender {

// Draws one path object. The painter's transform already maps the object's own space
// (millimetres, after its CTM) to the device.
class PathPainter {
public:
    explicit PathPainter(const RenderContext& context) : m_context(context) {}
    bool DrawPath(QPainter& painter, const ofdBase::CT_Path& path) const;

private:
    QPen StrokePen(const QPainter& painter, const ofdBase::CT_Path& path, const ofdBase::CT_DrawParam* param) const;
    QColor FillColor(const ofdBase::CT_Path& path, const ofdBase::CT_DrawParam* param) const;

    const RenderContext& m_context;
};

}  // namespace ofdRender
