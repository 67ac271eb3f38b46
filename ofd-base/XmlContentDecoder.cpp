/*
 * Decodes a page's or template's Content.xml into layers of drawing objects, together with its
 * area and template references. DecodeContentXml walks the Layer elements, and ParseObjects
 * dispatches each child by name to the text, path, image or composite parser. It recurses into
 * PageBlock elements, so their objects join the enclosing block flat. Each object is parsed
 * through Safely, so one whose parser throws or returns false is left out and counted instead of
 * failing the page. The total reaches the page through AddDroppedObjects. Clip areas reuse the
 * text and path body parsers.
 */
#include "STBase.h"
#include "XmlHelper.h"
#include "Units.h"
#include "XmlNames.h"

#include <stdexcept>

namespace ofdBase {

using namespace xml;

namespace {

// The std::invalid_argument thrown here is caught by Safely, so the object it belongs to is
// dropped rather than failing the file.
const char* Required(const XMLElement* element, const char* name)
{
    const char* value = Attr(element, name);
    if (!value)
        throw std::invalid_argument(std::string("missing attribute ") + name);
    return value;
}

// Used for flags that are off when absent. Flags that default to on pass "true" to AttrOr directly
// instead.
bool Flag(const XMLElement* element, const char* name)
{
    return STBase::ToBoolen(AttrOr(element, name));
}

// Runs a parser that may throw on a missing or malformed value; false when it did.
template <typename Parse>
bool Safely(Parse parse)
{
    // Only std::exception and its subclasses count as failure; other thrown types still propagate.
    try {
        return parse();
    } catch (const std::exception&) {
        return false;
    }
}

// Parses one drawing object and adds it to the block; false when it was left out.
template <typename Object>
bool AddParsed(const XmlHelper& helper, bool (XmlHelper::*parse)(const XMLElement*, Object&) const,
               void (CT_PageBlock::*add)(Object), const XMLElement* element, CT_PageBlock& block)
{
    // The object is built here and moved into the block only after parsing succeeds, so a partly
    // parsed object never reaches the block.
    Object object;
    if (!Safely([&] { return (helper.*parse)(element, object); }))
        return false;
    (block.*add)(std::move(object));
    return true;
}

}  // namespace

void XmlHelper::ParseGraphicUnit(const XMLElement* element, CT_GraphicUnit& unit) const
{
    // Attributes are passed as raw values, null where absent, so interpreting them and choosing
    // their defaults is left to InitGraphicUnit.
    unit.InitGraphicUnit(Attr(element, "Boundary"), Attr(element, "CTM"), Attr(element, "DrawParam"),
                         Attr(element, "LineWidth"), Attr(element, "Cap"), Attr(element, "Join"),
                         Attr(element, "MiterLimit"), Attr(element, "DashOffset"), Attr(element, "DashPattern"),
                         Attr(element, "Alpha"));
    unit.SetName(AttrOr(element, "Name"));
    unit.SetVisible(AttrOr(element, "Visible", "true") != "false");
    ParseClips(FirstChild(element, "Clips"), unit);
}

void XmlHelper::ParseClips(const XMLElement* element, CT_GraphicUnit& unit) const
{
    // A unit without a Clips element is left without any call to SetClips.
    if (!element)
        return;
    Clips clips;
    for (const XMLElement* clipNode = FirstChild(element, "Clip"); clipNode; clipNode = NextSibling(clipNode, "Clip")) {
        CT_Clip clip;
        for (const XMLElement* areaNode = FirstChild(clipNode, "Area"); areaNode;
             areaNode = NextSibling(areaNode, "Area")) {
            CT_Area area;
            area.drawParam = ST_RefID::GetInstance(AttrOr(areaNode, "DrawParam"));
            area.ctm = ST_Array(AttrOr(areaNode, "CTM"));
            if (const XMLElement* path = FirstChild(areaNode, "Path")) {
                // Clip shapes go through the body parsers, so no ID is read or required, unlike a
                // page-level PathObject.
                auto shape = std::make_shared<PathObject>();
                if (Safely([&] { return ParsePathBody(path, *shape); }))
                    area.shape = shape;
            } else if (const XMLElement* text = FirstChild(areaNode, "Text")) {
                auto shape = std::make_shared<TextObject>();
                if (Safely([&] { return ParseTextBody(text, *shape); }))
                    area.shape = shape;
            }
            // An Area whose shape fails to parse, or that has neither Path nor Text, is left out.
            // A Clip left with no areas is left out too, and neither counts toward dropped
            // objects.
            if (area.shape)
                clip.areas.push_back(area);
        }
        if (!clip.areas.empty())
            clips.AddClip(clip);
    }
    unit.SetClips(clips);
}

bool XmlHelper::ParseTextBody(const XMLElement* element, CT_Text& text) const
{
    ParseGraphicUnit(element, text);
    text.SetFont(AttrOr(element, "Font"));
    text.SetSize(STBase::LeadingDouble(AttrOr(element, "Size")));
    // Text is filled and not stroked unless it says otherwise.
    text.SetStroke(Flag(element, "Stroke"));
    text.SetFill(STBase::ToBoolen(AttrOr(element, "Fill", "true")));
    text.SetItalic(Flag(element, "Italic"));
    text.SetWeight(STBase::LeadingInt(AttrOr(element, "Weight")));
    // An absent HScale reads as 1.
    text.SetHScale(STBase::LeadingDouble(AttrOr(element, "HScale", "1")));
    text.SetDirections(STBase::LeadingInt(AttrOr(element, "ReadDirection")),
                       STBase::LeadingInt(AttrOr(element, "CharDirection")));
    // A text with no child elements returns false, but only after its attributes are already set
    // on text.
    if (!element->FirstChildElement())
        return false;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (NameIs(child, "CGTransform")) {
            CT_CGTransfrom transform;
            // Each transform records how many TextCodes precede it. A CGTransform before the first
            // TextCode gets index 0, and one after two codes gets 2.
            transform.SetTextCodeIndex(text.getTextCodes().size());
            if (ParseCGTransformNode(child, transform))
                text.AddCGTransform(transform);
        } else if (NameIs(child, "TextCode")) {
            TextCode code;
            ParseTextCodeNode(child, code);
            text.AddTextCode(code);
        } else if (NameIs(child, "FillColor") || NameIs(child, "StrokeColor")) {
            CT_Color color;
            ParseColorNode(child, color);
            // Both names share one color parse. A later FillColor or StrokeColor replaces an
            // earlier one of the same kind.
            NameIs(child, "FillColor") ? text.SetFillColor(color) : text.SetStrokeColor(color);
        }
    }
    return true;
}

bool XmlHelper::ParseTextObject(const XMLElement* element, TextObject& text) const
{
    // The ID is optional for text objects and is set only after the body parses.
    if (!element || !ParseTextBody(element, text))
        return false;
    text.SetID(AttrOr(element, "ID"));
    return true;
}

bool XmlHelper::ParsePathBody(const XMLElement* element, CT_Path& path) const
{
    ParseGraphicUnit(element, path);
    CT_Color fill;
    // A missing FillColor or StrokeColor leaves that CT_Color default-built, and it is still set
    // on the path.
    ParseColorNode(FirstChild(element, "FillColor"), fill);
    path.SetFillColor(fill);
    CT_Color stroke;
    ParseColorNode(FirstChild(element, "StrokeColor"), stroke);
    path.SetStrokeColor(stroke);
    path.SetAbbreviatedData(ChildText(element, "AbbreviatedData"));
    // A path is stroked and not filled unless it says otherwise.
    path.SetStroke(STBase::ToBoolen(AttrOr(element, "Stroke", "true")));
    path.SetFill(Flag(element, "Fill"));
    path.SetRule(AttrOr(element, "Rule"));
    // Always true, so a path object is dropped only when something it calls throws.
    return true;
}

bool XmlHelper::ParsePathObject(const XMLElement* element, PathObject& path) const
{
    if (!element)
        return false;
    // A PathObject without an ID throws and is dropped. The ID is set before the body is parsed.
    path.SetID(Required(element, "ID"));
    return ParsePathBody(element, path);
}

bool XmlHelper::ParseImageObject(const XMLElement* element, ImageObject& image) const
{
    if (!element)
        return false;
    ParseGraphicUnit(element, image);
    image.SetID(AttrOr(element, "ID"));
    image.SetResourceID(ST_RefID::GetInstance(AttrOr(element, "ResourceID")));
    image.SetSubstitution(ST_RefID::GetInstance(AttrOr(element, "Substitution")));
    image.SetImageMask(ST_RefID::GetInstance(AttrOr(element, "ImageMask")));
    if (const XMLElement* borderNode = FirstChild(element, "Border")) {
        Border border;
        // A Border without LineWidth takes kDefaultLineWidthMm (0.353 mm), unlike the corner radii
        // and dash offset.
        border.lineWidth = HasAttr(borderNode, "LineWidth") ? STBase::LeadingDouble(AttrOr(borderNode, "LineWidth")) : kDefaultLineWidthMm;
        border.horizonalCornerRadius = STBase::LeadingDouble(AttrOr(borderNode, "HorizonalCornerRadius"));
        border.verticalCornerRadius = STBase::LeadingDouble(AttrOr(borderNode, "VerticalCornerRadius"));
        border.dashOffset = STBase::LeadingDouble(AttrOr(borderNode, "DashOffset"));
        border.dashPattern = ST_Array(AttrOr(borderNode, "DashPattern"));
        // The border color is set only when a BorderColor element is present.
        if (const XMLElement* colorNode = FirstChild(borderNode, "BorderColor")) {
            CT_Color color;
            ParseColorNode(colorNode, color);
            border.borderColor = color;
        }
        image.SetBorder(border);
    }
    return true;
}

bool XmlHelper::ParseCompositeObject(const XMLElement* element, CompositeObject& composite) const
{
    if (!element)
        return false;
    // A CompositeObject without an ID throws; as a page object it is then dropped through Safely.
    composite.SetID(Required(element, "ID"));
    ParseGraphicUnit(element, composite);
    composite.SetResourceID(ST_RefID::GetInstance(AttrOr(element, "ResourceID")));
    return true;
}

bool XmlHelper::ParseCGTransformNode(const XMLElement* element, CT_CGTransfrom& transform) const
{
    if (!element)
        return false;
    transform.Init(AttrOr(element, "CodeCount"), AttrOr(element, "CodePosition"), AttrOr(element, "GlyphCount"),
                   ChildText(element, "Glyphs"));
    return true;
}

bool XmlHelper::ParseTextCodeNode(const XMLElement* element, TextCode& code) const
{
    if (!element)
        return false;
    code.Init(AttrOr(element, "X"), AttrOr(element, "Y"), AttrOr(element, "DeltaX"), AttrOr(element, "DeltaY"),
              Text(element));
    return true;
}

bool XmlHelper::ParseColorNode(const XMLElement* element, CT_Color& color) const
{
    if (!element)
        return false;
    // An absent Alpha reads as "255".
    color.Init(AttrOr(element, "Value"), AttrOr(element, "Index"), AttrOr(element, "ColorSpace"),
               AttrOr(element, "Alpha", "255"));
    return true;
}

void XmlHelper::ParseObjects(const XMLElement* container, CT_PageBlock& block, int& dropped) const
{
    // A null container yields no objects, so callers can pass an optional element directly.
    for (const XMLElement* e = container ? container->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        bool added = true;
        if (NameIs(e, "TextObject"))
            added = AddParsed(*this, &XmlHelper::ParseTextObject, &CT_PageBlock::AddTextObject, e, block);
        else if (NameIs(e, "PathObject"))
            added = AddParsed(*this, &XmlHelper::ParsePathObject, &CT_PageBlock::AddPathObject, e, block);
        else if (NameIs(e, "ImageObject"))
            added = AddParsed(*this, &XmlHelper::ParseImageObject, &CT_PageBlock::AddImageObject, e, block);
        else if (NameIs(e, "CompositeObject"))
            added = AddParsed(*this, &XmlHelper::ParseCompositeObject, &CT_PageBlock::AddCompositeObject, e, block);
        else if (NameIs(e, "PageBlock"))
            ParseObjects(e, block, dropped);
        // A PageBlock leaves added true, so the block itself never counts as dropped; its failing
        // objects are counted inside the recursive call. Elements with other names are skipped
        // uncounted.
        dropped += added ? 0 : 1;
    }
}

void XmlHelper::ParseLayers(const XMLElement* content, Content& out, int& dropped) const
{
    for (const XMLElement* e = FirstChild(content, "Layer"); e; e = NextSibling(e, "Layer")) {
        CT_Layer layer;
        // A Layer without a Type is taken as a "Body" layer.
        layer.SetType(AttrOr(e, "Type", "Body"));
        layer.SetDrawParam(ST_RefID::GetInstance(AttrOr(e, "DrawParam")));
        ParseObjects(e, layer, dropped);
        out.AddLayer(std::move(layer));
    }
}

bool XmlHelper::DecodeContentXml(PageElement& page) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* root = doc.RootElement();
    CT_PageArea area;
    // A missing Area leaves area default-built, and it is still passed to page.Init.
    ParseAreaNode(FirstChild(root, "Area"), area);
    for (const XMLElement* e = FirstChild(root, "Template"); e; e = NextSibling(e, "Template")) {
        CT_TemplatePage templatePage;
        // Template references carry no name, so an empty string is passed in its place.
        templatePage.Init(AttrOr(e, "TemplateID"), "", AttrOr(e, "ZOrder"), AttrOr(e, "BaseLoc"));
        page.AddTemplatePage(templatePage);
    }
    Content content;
    int dropped = 0;
    ParseLayers(FirstChild(root, "Content"), content, dropped);
    page.Init(content, area);
    // Once the file loads the decode returns true, and lost objects show only in this count.
    page.AddDroppedObjects(dropped);
    return true;
}

}  // namespace ofdBase
