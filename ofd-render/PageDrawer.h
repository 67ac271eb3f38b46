#pragma once

#include "ImagePainter.h"
#include "PathPainter.h"
#include "RenderContext.h"
#include "TextPainter.h"

#include <QPainter>

#include <memory>
#include <vector>

namespace ofdRender {

// Draws page content with one painter whose transform maps page millimetres to the
// device: templates by their order, every layer, page blocks, composite units, clips,
// visibility and object opacity.
class PageDrawer {
public:
    explicit PageDrawer(const RenderContext& context);

    void DrawPageElement(QPainter& painter, const ofdBase::PageElement& page, int depth = 0) const;
    void DrawBlock(QPainter& painter, const std::vector<std::shared_ptr<const ofdBase::CT_GraphicUnit>>& units,
                   int depth) const;
    void DrawObject(QPainter& painter, const ofdBase::CT_GraphicUnit& unit, int depth) const;

private:
    void DrawTemplates(QPainter& painter, const ofdBase::PageElement& page, bool foreground, int depth) const;
    void DrawComposite(QPainter& painter, const ofdBase::CompositeObject& object, int depth) const;
    void ApplyClips(QPainter& painter, const ofdBase::Clips& clips) const;
    static void ApplyCtm(QPainter& painter, const ofdBase::ST_Array& ctm);

    const RenderContext& m_context;
    PathPainter m_paths;
    TextPainter m_texts;
    ImagePainter m_images;
};

}  // namespace ofdRender
