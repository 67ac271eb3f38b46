/*
 * Fills page blocks and pages. Each added drawing object is moved once into a shared pointer,
 * which both its kind's list and the drawing-order list hold. A page keeps its first template
 * reference apart from the full list of references.
 */
#include "PageContent.h"

#include <algorithm>

namespace ofdBase {

template <typename T>
void CT_PageBlock::Add(std::vector<std::shared_ptr<const T>>& kindList, T object)
{
    // One instance with two holders: the kind list and m_ordered point at the same object.
    auto shared = std::make_shared<const T>(std::move(object));
    kindList.push_back(shared);
    m_ordered.push_back(std::move(shared));
}

void CT_PageBlock::AddTextObject(TextObject object)
{
    Add(m_texts, std::move(object));
}

void CT_PageBlock::AddPathObject(PathObject object)
{
    Add(m_paths, std::move(object));
}

void CT_PageBlock::AddImageObject(ImageObject object)
{
    Add(m_images, std::move(object));
}

void CT_PageBlock::AddCompositeObject(CompositeObject object)
{
    Add(m_composites, std::move(object));
}

bool Content::HasObjects() const
{
    // False when there are no layers or when every layer is empty.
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
    // Replaces any earlier references, leaving this one as the only entry.
    m_templates.assign(1, templatePage);
}

void PageElement::AddTemplatePage(const CT_TemplatePage& templatePage)
{
    // Only a reference added to an empty list also becomes the single template; later ones just
    // join the list.
    if (m_templates.empty())
        m_templatePage = templatePage;
    m_templates.push_back(templatePage);
}

}  // namespace ofdBase
