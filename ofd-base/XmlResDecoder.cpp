/*
 * Reads a resource part, public or document resources alike through DecodeRes, into a CT_Res. It
 * loads the XML, records the root's BaseLoc, works out the folder that resource file names are
 * relative to, then walks every Fonts, MultiMedias, ColorSpaces, DrawParams and
 * CompositeGraphicUnits list in turn. Each entry is parsed by its own helper and handed to the
 * resource object, and fonts and media also receive the folder. Composite units parse their
 * content through ParseObjects, and an ID too large to hold as an integer raises an exception that
 * DecodeRes catches.
 */
#include "PackageLoc.h"
#include "STBase.h"
#include "XmlHelper.h"
#include "Units.h"
#include "XmlNames.h"

#include <cmath>
#include <stdexcept>

namespace ofdBase {

using namespace xml;

namespace {

CT_ColorSpace ParseColorSpace(const XMLElement* element)
{
    CT_ColorSpace space;
    space.id = AttrOr(element, "ID");
    space.type = AttrOr(element, "Type");
    space.bitsPerComponent = STBase::LeadingInt(AttrOr(element, "BitsPerComponent", "8"));
    space.profile = AttrOr(element, "Profile");
    return space;
}

}  // namespace

std::string XmlHelper::ResFolder(const std::string& baseLoc) const
{
    const std::string fileFolder = ParentFolder(m_path);
    // With no BaseLoc the folder is the one holding this resource file; otherwise BaseLoc is
    // resolved from that folder against the package root.
    return baseLoc.empty() ? fileFolder : ResolveLoc(m_root, fileFolder, baseLoc);
}

bool XmlHelper::DecodePublicResXml(PublicRes& res) const
{
    return DecodeRes(res);
}

bool XmlHelper::DecodeDocumentResXml(DocumentRes& res) const
{
    return DecodeRes(res);
}

bool XmlHelper::DecodeRes(CT_Res& res) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* root = doc.RootElement();
    const std::string baseLoc = AttrOr(root, "BaseLoc");
    res.Init(baseLoc);
    const std::string folder = ResFolder(baseLoc);

    for (const XMLElement* list = FirstChild(root, "Fonts"); list; list = NextSibling(list, "Fonts")) {
        for (const XMLElement* e = FirstChild(list, "Font"); e; e = NextSibling(e, "Font")) {
            Font font;
            ParseFontNode(e, font);
            font.SetResFolder(folder);
            res.AddFont(font);
        }
    }
    for (const XMLElement* list = FirstChild(root, "MultiMedias"); list; list = NextSibling(list, "MultiMedias")) {
        // Any child element is taken here, not only ones named MultiMedia; ParseMultiMediaNode
        // drops those without a MediaFile.
        for (const XMLElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
            CT_MultiMedia media;
            if (!ParseMultiMediaNode(e, media))
                continue;
            media.SetResFolder(folder);
            res.AddMediaInfo(media);
        }
    }
    for (const XMLElement* list = FirstChild(root, "ColorSpaces"); list; list = NextSibling(list, "ColorSpaces")) {
        for (const XMLElement* e = FirstChild(list, "ColorSpace"); e; e = NextSibling(e, "ColorSpace"))
            res.AddColorSpace(ParseColorSpace(e));
    }
    for (const XMLElement* list = FirstChild(root, "DrawParams"); list; list = NextSibling(list, "DrawParams")) {
        for (const XMLElement* e = FirstChild(list, "DrawParam"); e; e = NextSibling(e, "DrawParam"))
            res.AddDrawParam(ParseDrawParam(e));
    }
    for (const XMLElement* list = FirstChild(root, "CompositeGraphicUnits"); list;
         list = NextSibling(list, "CompositeGraphicUnits")) {
        for (const XMLElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
            CompositeGraphicUnit unit;
            try {
                ParseCompositeGraphicUnits(e, unit);
            } catch (const std::exception&) {
                // The unit whose ID is out of range is not added, and the break also skips the
                // units after it in this list; later CompositeGraphicUnits lists are still read.
                break;
            }
            res.AddCompositeGraphicUnit(unit);
        }
    }
    // True once the file has loaded, however many entries were skipped.
    return true;
}

CT_DrawParam XmlHelper::ParseDrawParam(const XMLElement* element) const
{
    CT_DrawParam param;
    param.id = AttrOr(element, "ID");
    param.relative = AttrOr(element, "Relative");
    // The default width applies only when the attribute is absent; a present but empty value still
    // goes through LeadingDouble.
    param.lineWidth = HasAttr(element, "LineWidth") ? STBase::LeadingDouble(AttrOr(element, "LineWidth")) : kDefaultLineWidthMm;
    param.join = AttrOr(element, "Join");
    param.cap = AttrOr(element, "Cap");
    param.miterLimit = STBase::LeadingDouble(AttrOr(element, "MiterLimit", "4.234"));
    CT_Color color;
    // Each colour is set on the parameter only when ParseColorNode accepts the element, so a
    // missing FillColor or StrokeColor leaves that field at its default.
    if (ParseColorNode(FirstChild(element, "FillColor"), color))
        param.fillColor = color;
    if (ParseColorNode(FirstChild(element, "StrokeColor"), color))
        param.strokeColor = color;
    return param;
}

bool XmlHelper::ParseFontNode(const XMLElement* element, Font& font) const
{
    if (!element)
        return false;
    font.Init(AttrOr(element, "FontName"), AttrOr(element, "FamilyName"), AttrOr(element, "ID"));
    if (const XMLElement* file = FirstChild(element, "FontFile"))
        font.SetFontFile(Text(file));
    return true;
}

bool XmlHelper::ParseMultiMediaNode(const XMLElement* element, CT_MultiMedia& media) const
{
    const XMLElement* file = FirstChild(element, "MediaFile");
    if (!file)
        return false;
    media.Init(AttrOr(element, "ID"), AttrOr(element, "Format"), AttrOr(element, "Type"), Text(file));
    return true;
}

bool XmlHelper::ParseCompositeGraphicUnits(const XMLElement* element, CompositeGraphicUnit& unit) const
{
    if (!element)
        return false;
    // The ID is kept as the text of its integer part: "7.0" refers as 7.
    const char* id = Attr(element, "ID");
    // An absent ID reads as -1 and so is stored as "-1".
    const double number = id ? STBase::ParseDouble(id) : -1.0;
    // The bound keeps the value within what long long holds before the cast: "12.9" passes and
    // becomes "12", "-3.5" becomes "-3", while "1e16" throws.
    if (std::fabs(number) > 1e15)
        throw std::out_of_range("composite unit ID out of range");
    unit.SetID(STBase::Fmt(static_cast<long long>(std::trunc(number))));
    unit.Init(STBase::LeadingDouble(AttrOr(element, "Width", "-1")),
              STBase::LeadingDouble(AttrOr(element, "Height", "-1")));
    CT_PageBlock content;
    int dropped = 0;
    ParseObjects(FirstChild(element, "Content"), content, dropped);
    unit.setContent(content);
    return true;
}

}  // namespace ofdBase
