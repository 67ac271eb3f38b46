/*
 * Maps OFD annotation XML onto Element subclasses. Each setter stores a value as an attribute or
 * child element, and the matching getter reads it back, parsing through the ST_ types. Annotations
 * lists AnnPage entries that give each page's annotation file; PageAnnot holds the Annot children
 * of one such file. An Annot carries true/false flags, a Parameters block and an Appearance, whose
 * CompositeObject is stored as four attributes of an "ofd:CompositeObject" child. Constructors
 * that take an Element copy it, and all but AnnPage's then force the tag name, so a wrapped
 * element is written back under the expected name.
 */
#include "Annotations.h"

#include <array>

namespace ofdBase {

namespace {

// The order fixes the numeric values: 0 is "Link" and 4 is "Watermark". ToString and GetInstance
// both index this array, so reordering it changes the meaning of every stored type number.
const std::array<const char*, 5> kAnnotTypes = {"Link", "Path", "Highlight", "Stamp", "Watermark"};
const char* const kAppearance = "ofd:Appearance";
const char* const kComposite = "ofd:CompositeObject";

}  // namespace

std::string AnnotType::ToString() const
{
    // Out-of-range values such as the default -1, or 5, give "ERROR", which GetInstance maps back
    // to -1.
    return m_type >= 0 && m_type < static_cast<int>(kAnnotTypes.size()) ? kAnnotTypes[static_cast<size_t>(m_type)]
                                                                        : "ERROR";
}

int AnnotType::GetInstance(const std::string& text)
{
    // Linear, case-sensitive scan: "stamp" gives -1, while "Stamp" gives 3.
    for (size_t i = 0; i < kAnnotTypes.size(); ++i) {
        if (text == kAnnotTypes[i])
            return static_cast<int>(i);
    }
    return -1;
}

AnnPage::AnnPage() : Element("Page", "") {}

void AnnPage::SetPageID(const ST_RefID& pageId)
{
    AddAttribute("PageID", pageId.ToString());
}

ST_RefID AnnPage::GetPageID() const
{
    return ST_RefID::GetInstance(GetAttribute("PageID"));
}

void AnnPage::SetFileLoc(const ST_Loc& loc)
{
    AddElement("FileLoc", loc.GetLoc());
}

ST_Loc AnnPage::GetFileLoc() const
{
    return ST_Loc(GetElement("FileLoc").GetText());
}

Annotations::Annotations() : Element("Annotations", "") {}

std::vector<AnnPage> Annotations::GetPages() const
{
    std::vector<AnnPage> pages;
    // Wraps every "Page" child in document order; children with other names are skipped.
    for (const Element& page : GetElements("Page"))
        pages.emplace_back(page);
    return pages;
}

Appearance::Appearance() : Element(kAppearance, "") {}

Appearance::Appearance(const Element& element) : Element(element)
{
    // Renames the copy, so an Appearance built from an element with another tag is still written
    // back as "ofd:Appearance".
    SetName(kAppearance);
}

Appearance::Appearance(const ST_Box& boundary) : Appearance()
{
    SetBoundary(boundary);
}

void Appearance::SetBoundary(const ST_Box& boundary)
{
    AddAttribute("Boundary", boundary.ToString());
}

ST_Box Appearance::GetBoundary() const
{
    return ST_Box::GetInstance(GetAttribute("Boundary"));
}

void Appearance::SetCompositeObject(const CompositeObject& object)
{
    Element composite(kComposite, "");
    // These four attributes are the same four that GetCompositeObject reads back, so a round trip
    // keeps ID, CTM, Boundary and ResourceID and nothing else of the object.
    composite.AddAttribute("ID", ST_ID(object.GetID()).ToString());
    composite.AddAttribute("CTM", object.GetCTM().ToString());
    composite.AddAttribute("Boundary", object.GetBoundary().ToString());
    composite.AddAttribute("ResourceID", object.GetResourceID().ToString());
    AddElement(composite);
}

CompositeObject Appearance::GetCompositeObject() const
{
    const Element composite = GetElement(kComposite);
    CompositeObject object;
    // Init takes the texts in the order ID, ResourceID, Boundary, CTM, which differs from the
    // order in which SetCompositeObject writes them.
    object.Init(composite.GetAttribute("ID"), composite.GetAttribute("ResourceID"), composite.GetAttribute("Boundary"),
                composite.GetAttribute("CTM"));
    return object;
}

Annot::Annot() : Element("Annot", "") {}

Annot::Annot(const Element& element) : Element(element)
{
    // Forces the tag to "Annot", whatever the wrapped element was called.
    SetName("Annot");
}

void Annot::SetID(const ST_ID& id)
{
    AddAttribute("ID", id.ToString());
}

ST_ID Annot::GetID() const
{
    return ST_ID(GetAttribute("ID"));
}

void Annot::SetType(const AnnotType& type)
{
    AddAttribute("Type", type.ToString());
}

int Annot::GetType() const
{
    // Returns a plain int rather than an AnnotType; a missing or unrecognised Type attribute reads
    // as -1.
    return AnnotType::GetInstance(GetAttribute("Type"));
}

void Annot::AddParameter(const std::string& name, const std::string& value)
{
    // Edits a copy of the first Parameters block, or a new empty one. The old block must be
    // removed before the copy is added back; otherwise the annotation would hold two Parameters
    // blocks.
    const std::list<Element> lists = GetElements("Parameters");
    Element parameters = lists.empty() ? Element("Parameters", "") : lists.front();
    Element parameter("Parameter", value);
    parameter.AddAttribute("Name", name);
    parameters.AddElement(parameter);
    RemoveElementByNames({"Parameters"});
    AddElement(parameters);
}

std::map<std::string, std::string> Annot::GetParameters() const
{
    std::map<std::string, std::string> values;
    // Without this check, GetElement would throw for an annotation that has no Parameters block.
    if (!IsElementExist("Parameters"))
        return values;
    for (const Element& parameter : GetElement("Parameters").GetElements("Parameter"))
        values[parameter.GetAttribute("Name")] = parameter.GetText();
    return values;
}

Appearance Annot::GetAppearance() const
{
    // The same guard keeps an annotation without an appearance from throwing.
    return IsElementExist(kAppearance) ? Appearance(GetElement(kAppearance)) : Appearance();
}

PageAnnot::PageAnnot() : Element("PageAnnot", "") {}

PageAnnot::PageAnnot(const Element& element) : Element(element)
{
    SetName("PageAnnot");
}

std::vector<Annot> PageAnnot::GetAnnots() const
{
    std::vector<Annot> annots;
    // Takes every child, whatever its name, so a non-Annot child is also wrapped and renamed
    // "Annot" in the returned copy.
    for (const Element& annot : GetElements())
        annots.emplace_back(annot);
    return annots;
}

}  // namespace ofdBase
