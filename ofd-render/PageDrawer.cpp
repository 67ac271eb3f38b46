#include "PageDrawer.h"

#include "Ctm.h"
#include "DrawStyle.h"
#include "PathData.h"
#include "Units.h"

#include <algorithm>

namespace ofdRender {

PageDrawer::PageDrawer(const RenderContext& context)
    : m_context(context), m_paths(context), m_texts(context), m_images(context)
{
}

void PageDrawer::DrawPageElement(QPainter& painter, const ofdBase::PageElement& page, int depth) const
{
    if (depth > kMaxNesting)
        return;
    DrawTemplates(painter, page, false, depth);
    for (const ofdBase::CT_Layer& layer : page.GetContent().GetLayers()) {
        const std::string drawParam =
            layer.GetDrawParam().GetRefID().GetID() != 0 ? layer.GetDrawParam().ToString() : std::string();
        DrawUnits(painter, layer.GetvecGraphicUnit(), DrawScope{depth, 0, drawParam, painter.worldTransform()});
    }
    DrawTemplates(painter, page, true, depth);
}

// Templates marked "Foreground" lie over the page; all others beneath it. The page's
// own reference decides, else the document's declaration of the template.
void PageDrawer::DrawTemplates(QPainter& painter, const ofdBase::PageElement& page, bool foreground, int depth) const
{
    for (const ofdBase::CT_TemplatePage& ref : page.GetTemplatePages()) {
        std::string zOrder = ref.GetZOrder();
        for (const ofdBase::CT_TemplatePage& declared : m_context.reader.GetDocument().GetCommonData().GetTemplatePages()) {
            if (zOrder.empty() && declared.GetIdStr() == ref.GetIdStr())
                zOrder = declared.GetZOrder();
        }
        ofdBase::PageElement templatePage;
        if ((zOrder == "Foreground") == foreground && m_context.reader.GetTemplatePage(ref.GetID().ToString(), templatePage))
            DrawPageElement(painter, templatePage, depth + 1);
    }
}

void PageDrawer::DrawBlock(QPainter& painter, const std::vector<std::shared_ptr<const ofdBase::CT_GraphicUnit>>& units,
                           int depth) const
{
    DrawUnits(painter, units, DrawScope{depth, 0, std::string(), painter.worldTransform()});
}

void PageDrawer::DrawUnits(QPainter& painter, const std::vector<std::shared_ptr<const ofdBase::CT_GraphicUnit>>& units,
                           const DrawScope& scope) const
{
    for (const auto& unit : units) {
        if (m_context.Cancelled())
            return;
        DrawObject(painter, *unit, scope);
    }
}

void PageDrawer::DrawObject(QPainter& painter, const ofdBase::CT_GraphicUnit& unit, const DrawScope& scope) const
{
    if (!unit.GetVisible())
        return;
    const std::string type = unit.GetObjectType();
    if (m_context.text && type != "TextObject" && type != "CompositeObject")
        return;
    const ofdBase::ResourceLocator& resources = m_context.reader.GetResourceLocator();
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(unit.GetAlpha(), 0, 255) / 255.0);
    // Strokes straddle their geometry, so a path keeps half its line width beyond the boundary.
    const double margin = type == "PathObject" ? std::max(unit.GetLineWidth(), ofdBase::kDefaultLineWidthMm) / 2 : 0.0;
    // A Boundary of negative width or height covers the same area as its mirror image.
    painter.setClipRect(BoxRect(unit.GetBoundary()).normalized().adjusted(-margin, -margin, margin, margin),
                        Qt::IntersectClip);
    painter.translate(unit.GetBoundary().GetRawLX(), unit.GetBoundary().GetRawLY());
    const QTransform ctm = ObjectTransform(unit);
    ApplyClips(painter, unit.GetClips(), false, QTransform());

    if (type == "PathObject") {
        const auto& path = static_cast<const ofdBase::CT_Path&>(unit);
        const DrawStyle style =
            DrawStyle::Resolve(resources, unit, path.GetFillColor(), path.GetStrokeColor(), scope.drawParam);
        painter.setTransform(ctm, true);
        ApplyClips(painter, unit.GetClips(), true, QTransform());
        m_paths.DrawPath(painter, path, style, scope);
    } else if (type == "TextObject") {
        const auto& text = static_cast<const ofdBase::CT_Text&>(unit);
        const DrawStyle style =
            DrawStyle::Resolve(resources, unit, text.GetFillColor(), text.GetStrokeColor(), scope.drawParam);
        painter.setTransform(ctm, true);
        ApplyClips(painter, unit.GetClips(), true, QTransform());
        m_texts.DrawText(painter, text, style, scope);
    } else if (type == "ImageObject") {
        ApplyClips(painter, unit.GetClips(), true, ctm);
        m_images.DrawImage(painter, static_cast<const ofdBase::CT_Image&>(unit));
    } else if (type == "CompositeObject") {
        painter.setTransform(ctm, true);
        ApplyClips(painter, unit.GetClips(), true, QTransform());
        DrawScope inner = scope;
        if (unit.GetDrawParam().GetRefID().GetID() != 0)
            inner.drawParam = unit.GetDrawParam().ToString();
        DrawComposite(painter, static_cast<const ofdBase::CompositeObject&>(unit), inner);
    }
    painter.restore();
}

// The unit's content, in the unit's own space, cut to the unit's size.
void PageDrawer::DrawComposite(QPainter& painter, const ofdBase::CompositeObject& object, const DrawScope& scope) const
{
    const ofdBase::CompositeGraphicUnit* unit =
        m_context.reader.GetResourceLocator().GetCompositeUnit(object.GetResourceID().ToString());
    if (!unit || scope.depth >= kMaxNesting)
        return;
    if (unit->GetWidth() > 0 && unit->GetHeight() > 0)
        painter.setClipRect(QRectF(0, 0, unit->GetWidth(), unit->GetHeight()), Qt::IntersectClip);
    DrawScope inner = scope;
    ++inner.depth;
    DrawUnits(painter, unit->GetContent().GetvecGraphicUnit(), inner);
}

// Each clip is the union of its areas; the object is cut to every clip. Only the clips
// that lie where `throughCtm` says are applied: the object's own space (false), or the
// space its transformation maps from (true), `ctm` mapping that space to the painter's.
void PageDrawer::ApplyClips(QPainter& painter, const ofdBase::Clips& clips, bool throughCtm, const QTransform& ctm) const
{
    // Text is read whole, as a clip may only hide part of a glyph.
    if (m_context.text)
        return;
    for (const ofdBase::CT_Clip& clip : clips.GetClips()) {
        if (clip.throughCtm != throughCtm)
            continue;
        QPainterPath region;
        for (const ofdBase::CT_Area& area : clip.areas) {
            const auto* path = dynamic_cast<const ofdBase::CT_Path*>(area.shape.get());
            QPainterPath shape = path ? ParseAbbreviatedData(path->GetAbbreviatedData()) : QPainterPath();
            if (!path)
                shape.addRect(QRectF(0, 0, area.shape->GetBoundary().GetRawWidth(), area.shape->GetBoundary().GetRawHeight()));
            const QTransform place = QTransform::fromTranslate(area.shape->GetBoundary().GetRawLX(),
                                                               area.shape->GetBoundary().GetRawLY());
            region.addPath((CtmOf(area.shape->GetCTM()) * place * CtmOf(area.ctm) * ctm).map(shape));
        }
        painter.setClipPath(region, Qt::IntersectClip);
    }
}

}  // namespace ofdRender
