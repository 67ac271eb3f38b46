#pragma once

#include "RenderContext.h"

#include <QPainter>


namespace ofdRender {

// Puts pictures on a page: image objects, ready-made canvases and seal pictures.
class ImagePainter {
public:
    explicit ImagePainter(const RenderContext& context) : m_context(context) {}

    // The painter is in the image object's boundary space (millimetres, origin at the
    // boundary's corner). The picture fills the unit square mapped through the CTM, or
    // the boundary when there is no CTM; the border follows the boundary.
    bool DrawImage(QPainter& painter, const ofdBase::CT_Image& image) const;
    // A seal picture scaled into the stamp's boundary (the painter is in page millimetres).
    bool DrawStamp(QPainter& painter, const ofdBase::ST_Box& boundary, const QImage& picture) const;

private:
    void DrawBorder(QPainter& painter, const ofdBase::Border& border, const QRectF& rect) const;
    QImage Media(const ofdBase::ST_RefID& resource) const;
    QImage Picture(const ofdBase::CT_Image& image) const;

    const RenderContext& m_context;
};

}  // namespace ofdRender
