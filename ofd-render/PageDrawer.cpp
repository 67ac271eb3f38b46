#include "PageDrawer.h"

#include "Ctm.h"
#include "PathData.h"
#include "Units.h"

#include <algorithm>

namespace ofdRender {

namespace {

// Templates within templates and composite units within units stop here; deeper
// nesting only comes from files that refer to themselves.
constexpr int kMaxDepth = 8;

QRectF BoxRect(const ofdBase::ST_Box& box)
{
    return QRectF(box.GetRawLX(), box.GetRawLY(), box.GetRawWidth(), box.GetRawHeight());
}

}  // namespace

PageDrawer::PageDrawer(const RenderContext& context)
    : m_context(context), m_paths(context), m_texts(context), m_images(context)
{
}

void PageDrawer::DrawPageElement(QPainter& painter, const ofdBase::PageElement& page, int depth) const
{
    if (depth > kMaxDepth)
        return;
    DrawTemplates(painter, page, false, depth);
    for (const ofdBase::CT_Layer& layer : page.GetContent().GetLayers())
        DrawBlock(painter, layer.GetvecGraphicUnit(), depth);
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
    for (const auto& unit : units) {
        if (m_context.Cancelled())
            return;
        DrawObject(painter, *unit, depth);
    }
}

void PageDrawer::DrawObject(QPainter& painter, const ofdBase::CT_GraphicUnit& unit, int depth) const
{
    if (!unit.GetVisible())
        return;
    const std::string type = unit.GetObjectType();
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(unit.GetAlpha(), 0, 255) / 255.0);
    // Strokes straddle their geometry, so a path keeps half its line width beyond the boundary.
    const double margin = type == "PathObject" ? std::max(unit.GetLineWidth(), ofdBase::kDefaultLineWidthMm) / 2 : 0.0;
    painter.setClipRect(BoxRect(unit.GetBoundary()).adjusted(-margin, -margin, margin, margin), Qt::IntersectClip);
    painter.translate(unit.GetBoundary().GetRawLX(), unit.GetBoundary().GetRawLY());
    ApplyClips(painter, unit.GetClips());

    if (type == "PathObject") {
        ApplyCtm(painter, unit.GetCTM());
        m_paths.DrawPath(painter, static_cast<const ofdBase::CT_Path&>(unit));
    } else if (type == "TextObject") {
        ApplyCtm(painter, unit.GetCTM());
        m_texts.DrawText(painter, static_cast<const ofdBase::CT_Text&>(unit));
    } else if (type == "ImageObject") {
        m_images.DrawImage(painter, static_cast<const ofdBase::CT_Image&>(unit));
    } else if (type == "CompositeObject") {
        ApplyCtm(painter, unit.GetCTM());
        DrawComposite(painter, static_cast<const ofdBase::CompositeObject&>(unit), depth);
    }
    painter.restore();
}

// The unit's content, in the unit's own space, cut to the unit's size.
void PageDrawer::DrawComposite(QPainter& painter, const ofdBase::CompositeObject& object, int depth) const
{
    const ofdBase::CompositeGraphicUnit* unit =
        m_context.reader.GetResourceLocator().GetCompositeUnit(object.GetResourceID().ToString());
    if (!unit || depth >= kMaxDepth)
        return;
    if (unit->GetWidth() > 0 && unit->GetHeight() > 0)
        painter.setClipRect(QRectF(0, 0, unit->GetWidth(), unit->GetHeight()), Qt::IntersectClip);
    DrawBlock(painter, unit->GetContent().GetvecGraphicUnit(), depth + 1);
}

// Each clip is the union of its areas; the object is cut to every clip.
void PageDrawer::ApplyClips(QPainter& painter, const ofdBase::Clips& clips) const
{
    for (const ofdBase::CT_Clip& clip : clips.GetClips()) {
        QPainterPath region;
        for (const ofdBase::CT_Area& area : clip.areas) {
            const auto* path = dynamic_cast<const ofdBase::CT_Path*>(area.shape.get());
            QPainterPath shape = path ? ParseAbbreviatedData(path->GetAbbreviatedData()) : QPainterPath();
            if (!path)
                shape.addRect(QRectF(0, 0, area.shape->GetBoundary().GetRawWidth(), area.shape->GetBoundary().GetRawHeight()));
            const QTransform place = QTransform::fromTranslate(area.shape->GetBoundary().GetRawLX(),
                                                               area.shape->GetBoundary().GetRawLY());
            region.addPath((CtmOf(area.shape->GetCTM()) * place * CtmOf(area.ctm)).map(shape));
        }
        painter.setClipPath(region, Qt::IntersectClip);
    }
}

void PageDrawer::ApplyCtm(QPainter& painter, const ofdBase::ST_Array& ctm)
{
    painter.setTransform(CtmOf(ctm), true);
}

}  // namespace ofdRender
