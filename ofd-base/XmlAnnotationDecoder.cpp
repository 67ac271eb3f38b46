/*
 * Decodes the document's annotation index and one page's annotation file into the model, each
 * parsed anew through Load on the helper's current path. The index decoder adds one AnnPage per
 * Page element and stops with false at the first one lacking a PageID or FileLoc. The page decoder
 * builds one Annot per Annot element from its attributes, remark, parameters and appearance. Any
 * std::exception raised by a helper, such as an empty Remark, ends the decode with false, and
 * annots added before it stay in the target.
 */
#include "Annotations.h"
#include "XmlHelper.h"
#include "XmlNames.h"

#include <stdexcept>

namespace ofdBase {

using namespace xml;

namespace {

// Throws so that the caller's catch turns an empty Remark into a failed decode. GetText is null
// when the element has no text of its own.
std::string RequiredText(const XMLElement* element)
{
    const char* text = element->GetText();
    if (!text)
        throw std::invalid_argument(std::string("empty element ") + element->Name());
    return text;
}

void ReadParameters(const XMLElement* list, Annot& annot)
{
    // A Parameter without a Name attribute or text is skipped rather than failing the annotation.
    for (const XMLElement* e = FirstChild(list, "Parameter"); e; e = NextSibling(e, "Parameter")) {
        const char* name = Attr(e, "Name");
        const char* value = e->GetText();
        if (name && value)
            annot.AddParameter(name, value);
    }
}

}  // namespace

bool XmlHelper::DecodeAnnotationsXml(Annotations& annotations) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    for (const XMLElement* e = FirstChild(doc.RootElement(), "Page"); e; e = NextSibling(e, "Page")) {
        const char* pageId = Attr(e, "PageID");
        const std::string fileLoc = ChildText(e, "FileLoc");
        // A page missing either value fails the whole index, and pages added before it remain in
        // annotations.
        if (!pageId || fileLoc.empty())
            return false;
        AnnPage page;
        page.SetPageID(ST_RefID::GetInstance(pageId));
        page.SetFileLoc(ST_Loc(fileLoc));
        annotations.AddPage(page);
    }
    return true;
}

bool XmlHelper::DecodeAnnotationXml(PageAnnot& pageAnnot, std::vector<CT_PageBlock>* appearances) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    try {
        for (const XMLElement* e = FirstChild(doc.RootElement(), "Annot"); e; e = NextSibling(e, "Annot")) {
            const char* id = Attr(e, "ID");
            if (!id)
                return false;
            Annot annot;
            annot.SetID(ST_ID(std::string(id)));
            annot.SetType(AnnotType(AnnotType::GetInstance(AttrOr(e, "Type"))));
            annot.SetCreator(AttrOr(e, "Creator"));
            annot.SetLastModDate(AttrOr(e, "LastModDate"));
            // Visible, Print and ReadOnly default to "true" when absent. The other attributes take
            // AttrOr's default.
            annot.SetVisible(AttrOr(e, "Visible", "true"));
            annot.SetPrint(AttrOr(e, "Print", "true"));
            annot.SetNoZoom(AttrOr(e, "NoZoom"));
            annot.SetNoRotate(AttrOr(e, "NoRotate"));
            annot.SetReadOnly(AttrOr(e, "ReadOnly", "true"));
            annot.SetSubtype(AttrOr(e, "Subtype"));
            if (const XMLElement* remark = FirstChild(e, "Remark"))
                annot.SetRemark(RequiredText(remark));
            ReadParameters(FirstChild(e, "Parameters"), annot);

            const XMLElement* appearanceNode = FirstChild(e, "Appearance");
            // An Appearance is set only when it carries a Boundary. Its CompositeObject is
            // optional, and an empty composite is stored when it is absent.
            if (appearanceNode && HasAttr(appearanceNode, "Boundary")) {
                Appearance appearance(ST_Box::GetInstance(AttrOr(appearanceNode, "Boundary")));
                CompositeObject composite;
                if (const XMLElement* compositeNode = FirstChild(appearanceNode, "CompositeObject"))
                    ParseCompositeObject(compositeNode, composite);
                appearance.SetCompositeObject(composite);
                annot.SetAppearance(appearance);
            }
            // One block is pushed for every annot added, and it is empty when there is no
            // Appearance because ParseObjects accepts a null container. Nothing can fail between
            // this push and AddAnnot, so appearances stays index-aligned with the annots. The
            // dropped count is discarded.
            if (appearances) {
                CT_PageBlock objects;
                int dropped = 0;
                ParseObjects(appearanceNode, objects, dropped);
                appearances->push_back(std::move(objects));
            }
            pageAnnot.AddAnnot(annot);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace ofdBase
