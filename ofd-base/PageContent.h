/*
 * Holds one page as it was read. Content keeps its layers in the order they were added. Each layer
 * is a CT_PageBlock whose objects sit both in one drawing-order list and in one list per kind.
 * PageElement bundles the content with its area, its template references, its page resource
 * locations and a count of dropped objects. Objects go in through the typed Add methods and come
 * back as shared pointers to const.
 */
#pragma once

#include "DocumentModel.h"
#include "GraphicUnits.h"

#include <memory>
#include <string>
#include <vector>

namespace ofdBase {

// Drawing objects in drawing order, plus one list per kind. Objects are shared, not
// copied: the model is read-only once loaded, so copies of a page stay cheap.
class CT_PageBlock : public OFDElement {
public:
    void AddTextObject(TextObject object);
    void AddPathObject(PathObject object);
    void AddImageObject(ImageObject object);
    void AddCompositeObject(CompositeObject object);

    // Every kind in one sequence; each entry is also in exactly one kind list below.
    const std::vector<std::shared_ptr<const CT_GraphicUnit>>& GetvecGraphicUnit() const { return m_ordered; }
    const std::vector<std::shared_ptr<const TextObject>>& GetTextObjectList() const { return m_texts; }
    const std::vector<std::shared_ptr<const PathObject>>& GetPathObjectList() const { return m_paths; }
    const std::vector<std::shared_ptr<const ImageObject>>& GetImageObjectList() const { return m_images; }
    const std::vector<std::shared_ptr<const CompositeObject>>& GetCompositeObjectList() const { return m_composites; }
    // Every Add appends here, so this is empty only when the block has no object of any kind.
    bool IsEmpty() const { return m_ordered.empty(); }

private:
    template <typename T>
    void Add(std::vector<std::shared_ptr<const T>>& kindList, T object);

    std::vector<std::shared_ptr<const CT_GraphicUnit>> m_ordered;
    std::vector<std::shared_ptr<const TextObject>> m_texts;
    std::vector<std::shared_ptr<const PathObject>> m_paths;
    std::vector<std::shared_ptr<const ImageObject>> m_images;
    std::vector<std::shared_ptr<const CompositeObject>> m_composites;
};

class CT_Layer : public CT_PageBlock {
public:
    // The same list as GetvecGraphicUnit, reached under the layer's name.
    const std::vector<std::shared_ptr<const CT_GraphicUnit>>& GetGraphicUnit() const { return GetvecGraphicUnit(); }
    const std::string& GetType() const { return m_type; }
    ST_RefID GetDrawParam() const { return m_drawParam; }
    void SetType(const std::string& type) { m_type = type; }
    void SetDrawParam(const ST_RefID& id) { m_drawParam = id; }

private:
    std::string m_type;
    ST_RefID m_drawParam;
};

class Content : public OFDElement {
public:
    std::string GetOFDElementName() const override { return "ofd:Content"; }
    // Layers are kept in the order they were added.
    void AddLayer(CT_Layer layer) { m_layers.push_back(std::move(layer)); }
    const std::vector<CT_Layer>& GetLayers() const { return m_layers; }
    bool HasObjects() const;

private:
    std::vector<CT_Layer> m_layers;
};

// One page or template page as read from its Content.xml.
class PageElement : public OFDElement {
public:
    void Init(const Content& content, const CT_PageArea& area);
    // Sets the content and area like the first form, then makes templatePage the only template
    // reference.
    void Init(const Content& content, const CT_PageArea& area, const CT_TemplatePage& templatePage);
    const Content& GetContent() const { return m_content; }
    const CT_PageArea& GetPageArea() const { return m_area; }
    // The first template reference; every reference, in document order, below.
    const CT_TemplatePage& GetTemplatePage() const { return m_templatePage; }
    void SetTemplatePage(const CT_TemplatePage& templatePage);
    const std::vector<CT_TemplatePage>& GetTemplatePages() const { return m_templates; }
    void AddTemplatePage(const CT_TemplatePage& templatePage);
    // Overwrites only the area's physical box. Init replaces the whole area, so call this after
    // Init.
    void SetBoundary(const std::string& physicalBox) { m_area.SetPhysicalBoxStr(physicalBox); }
    void AddPageRes(const ST_Loc& loc) { m_pageRes.push_back(loc); }
    const std::vector<ST_Loc>& GetPageResList() const { return m_pageRes; }

    // Objects left out while reading because they lacked a required value.
    int GetDroppedObjectCount() const { return m_dropped; }
    // Adds to the running total, which starts at 0.
    void AddDroppedObjects(int count) { m_dropped += count; }

private:
    Content m_content;
    CT_PageArea m_area;
    // Stays default-constructed until a template is set or added, and GetTemplatePage returns that
    // empty value until then.
    CT_TemplatePage m_templatePage;
    std::vector<CT_TemplatePage> m_templates;
    std::vector<ST_Loc> m_pageRes;
    int m_dropped = 0;
};

}  // namespace ofdBase
