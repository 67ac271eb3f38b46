#pragma once

#include "DrawScope.h"
#include "ImagePainter.h"
#include "PathPainter.h"
#include "RenderContext.h"
#include "TextPainter.h"

#include <QPainter>

#include <memory>
#include <vector>

namespace ofdRender {

// Draws page content with one painter whose transform maps page millimetres to the
// device: templates by their order, every layer with its drawing parameters, page blocks,
// composite units, clips, visibility and object opacity.
class PageDrawer {
public:
    explicit PageDrawer(const RenderContext& context);

    void DrawPageElement(QPainter& painter, const ofdBase::PageElement& page, int depth = 0) const;
    // Objects outside any layer, such as an annotation's appearance; the painter's space
    // stands for the page.
    void DrawBlock(QPainter& painter, const std::vector<std::shared_ptr<const ofdBase::CT_GraphicUnit>>& units,
                   int depth) const;
    void DrawUnits(QPainter& painter, const std::vector<std::shared_ptr<const ofdBase::CT_GraphicUnit>>& units,
                   const DrawScope& scope) const;
    void DrawObject(QPainter& painter, const ofdBase::CT_GraphicUnit& unit, const DrawScope& scope) const;

private:
    void DrawTemplates(QPainter& painter, const ofdBase::PageElement& page, bool foreground, int depth) const;
    void DrawComposite(QPainter& painter, const ofdBase::CompositeObject& object, const DrawScope& scope) const;
    void ApplyClips(QPainter& painter, const ofdBase::Clips& clips, bool throughCtm, const QTransform& ctm) const;

    const RenderContext& m_context;
    PathPainter m_paths;
    TextPainter m_texts;
    ImagePainter m_images;
};

}  // namespace ofdRender
