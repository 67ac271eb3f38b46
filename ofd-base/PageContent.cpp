#include "PageContent.h"

#include <algorithm>

namespace ofdBase {

void CT_PageBlock::AddTextObject(TextObject object)
{
    auto shared = std::make_shared<const TextObject>(std::move(object));
    m_texts.push_back(shared);
    m_ordered.push_back(std::move(shared));
}

void CT_PageBlock::AddPathObject(PathObject object)
{
    auto shared = std::make_shared<const PathObject>(std::move(object));
    m_paths.push_back(shared);
    m_ordered.push_back(std::move(shared));
}

void CT_PageBlock::AddImageObject(ImageObject object)
{
    auto shared = std::make_shared<const ImageObject>(std::move(object));
    m_images.push_back(shared);
    m_ordered.push_back(std::move(shared));
}

void CT_PageBlock::AddCompositeObject(CompositeObject object)
{
    auto shared = std::make_shared<const CompositeObject>(std::move(object));
    m_composites.push_back(shared);
    m_ordered.push_back(std::move(shared));
}

bool Content::HasObjects() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const CT_Layer& layer) { return !layer.IsEmpty(); });
}

void PageElement::Init(const Content& content, const CT_PageArea& area)
{
    m_content = content;
    m_area = area;
}

void PageElement::Init(const Content& content, const CT_PageArea& area, const CT_TemplatePage& templatePage)
{
    Init(content, area);
    SetTemplatePage(templatePage);
}

void PageElement::SetTemplatePage(const CT_TemplatePage& templatePage)
{
    m_templatePage = templatePage;
    m_templates.assign(1, templatePage);
}

void PageElement::AddTemplatePage(const CT_TemplatePage& templatePage)
{
    if (m_templates.empty())
        m_templatePage = templatePage;
    m_templates.push_back(templatePage);
}

}  // namespace ofdBase
