/*
 * Implements the helper's file loading and its decoders for OFD.xml and Document.xml. Every
 * decoder goes through Load, which resolves the path, against the package root ignoring case when
 * a root is set. Load refuses an unreadable or oversized file before parsing and requires a root
 * element. DecodeDocumentXml fills the document from CommonData, Pages, Outlines and the
 * Annotations and Attachments locations in that order. A failure partway through leaves the
 * earlier parts in the document.
 */
#include "XmlHelper.h"

#include "PackageLoc.h"
#include "XmlNames.h"

#include <sys/stat.h>

namespace ofdBase {

using namespace xml;

namespace {

// A part is read whole into memory before parsing; a larger one is refused unread.
constexpr long long kMaxXmlBytes = 256LL << 20;

// The parser refuses elements nested deeper than its limit, and so bounds the recursion
// of every decoder that follows nested elements (page blocks, outlines).
constexpr int kMaxXmlDepth = 100;
// Fails the build if the parser's depth limit is above the bound the decoders rely on.
static_assert(TINYXML2_MAX_ELEMENT_DEPTH <= kMaxXmlDepth, "nesting must stay bounded");

bool WithinSizeLimit(const std::string& path)
{
    struct stat st;
    // A file that stat cannot read counts as over the limit, so Load fails without parsing. The
    // limit, 256 << 20 bytes, is 256 MiB.
    return ::stat(path.c_str(), &st) == 0 && st.st_size <= kMaxXmlBytes;
}

// The namespace the element's name is in; empty when it names none.
std::string NamespaceOf(const XMLElement& element)
{
    const std::string name = element.Name();
    const size_t colon = name.find(':');
    // For "ofd:Document" the attribute read is "xmlns:ofd", and for "Document" it is "xmlns". Only
    // the element's own attributes are consulted.
    const std::string attribute = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    const char* uri = element.Attribute(attribute.c_str());
    return uri ? uri : std::string();
}

}  // namespace

std::string XmlHelper::ReadablePath() const
{
    // If no matching file exists under the root and ExistingIgnoringCase returns an empty path,
    // Load fails.
    return m_root.empty() ? m_path : ExistingIgnoringCase(m_root, m_path);
}

bool XmlHelper::Load(tinyxml2::XMLDocument& doc) const
{
    const std::string path = ReadablePath();
    return !path.empty() && WithinSizeLimit(path) && doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS
        && doc.RootElement();
}

bool XmlHelper::IsWellFormed() const
{
    // Only whether the file loads matters here, so the document uses the parser's default
    // whitespace handling.
    tinyxml2::XMLDocument doc;
    return Load(doc);
}

bool XmlHelper::DecodeOFDXml(OFD& ofd) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* body = FirstChild(doc.RootElement(), "DocBody");
    if (!body)
        return false;
    const std::string docId = ChildText(FirstChild(body, "DocInfo"), "DocID");
    ofd.InitDocBody(docId, ChildText(body, "DocRoot"), ChildText(body, "Signatures"));
    return true;
}

bool XmlHelper::DecodeDocumentXml(Document& document, std::string* rootNamespace) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* root = doc.RootElement();
    if (rootNamespace)
        *rootNamespace = NamespaceOf(*root);
    CT_CommonData commonData;
    ParseCommonDataNode(FirstChild(root, "CommonData"), commonData);
    document.Init(commonData);
    const XMLElement* pages = FirstChild(root, "Pages");
    // An empty Pages element, for which ParsePagesNode returns false, is accepted. A Pages element
    // fails the decode only when one of its Page elements lacks an ID or BaseLoc, and pages before
    // that one stay added.
    if (pages && !ParsePagesNode(pages, document) && FirstChild(pages, "Page"))
        return false;

    Outlines outlines;
    ParseOutlinesNode(FirstChild(root, "Outlines"), outlines);
    for (const CT_OutlineElem& entry : outlines.GetOutlineElems())
        document.AddOutlineElem(entry);

    if (const XMLElement* annotations = FirstChild(root, "Annotations")) {
        // An Annotations or Attachments element that is present but empty fails the decode, after
        // the outlines have already been added.
        if (Text(annotations).empty())
            return false;
        document.SetAnnotationsPath(ST_Loc(Text(annotations)));
    }
    if (const XMLElement* attachments = FirstChild(root, "Attachments")) {
        if (Text(attachments).empty())
            return false;
        document.SetAttachmentsPath(ST_Loc(Text(attachments)));
    }
    return true;
}

bool XmlHelper::ParseCommonDataNode(const XMLElement* element, CT_CommonData& commonData) const
{
    if (!element)
        return false;
    CT_PageArea area;
    ParseAreaNode(FirstChild(element, "PageArea"), area);
    commonData.Init(ChildText(element, "MaxUnitID"), area, "", "");
    for (const XMLElement* e = FirstChild(element, "PublicRes"); e; e = NextSibling(e, "PublicRes"))
        commonData.AddPublicRes(Text(e));
    for (const XMLElement* e = FirstChild(element, "DocumentRes"); e; e = NextSibling(e, "DocumentRes"))
        commonData.AddDocumentRes(Text(e));
    for (const XMLElement* e = FirstChild(element, "TemplatePage"); e; e = NextSibling(e, "TemplatePage")) {
        // Template pages lacking an ID or BaseLoc are skipped instead of failing the common data.
        if (!HasAttr(e, "ID") || !HasAttr(e, "BaseLoc"))
            continue;
        CT_TemplatePage page;
        page.Init(AttrOr(e, "ID"), AttrOr(e, "Name"), AttrOr(e, "ZOrder"), AttrOr(e, "BaseLoc"));
        commonData.AddTemplatePage(page);
    }
    return true;
}

bool XmlHelper::ParsePagesNode(const XMLElement* element, Document& document) const
{
    bool any = false;
    size_t count = 0;
    // The first pass only counts Page elements, so that storage for them is reserved before the
    // pages are added.
    for (const XMLElement* e = FirstChild(element, "Page"); e; e = NextSibling(e, "Page"))
        ++count;
    document.ReservePages(count);
    for (const XMLElement* e = FirstChild(element, "Page"); e; e = NextSibling(e, "Page")) {
        const char* id = Attr(e, "ID");
        const char* baseLoc = Attr(e, "BaseLoc");
        if (!id || !baseLoc)
            return false;
        Page page;
        page.Init(id, baseLoc);
        document.AddPage(std::move(page));
        any = true;
    }
    // False when there is no Page element at all.
    return any;
}

bool XmlHelper::ParseAreaNode(const XMLElement* element, CT_PageArea& area) const
{
    if (!element)
        return false;
    // Each c_str pointer comes from a temporary string and stays valid only until Init returns.
    area.Init(ChildText(element, "PhysicalBox").c_str(), ChildText(element, "ApplicationBox").c_str(),
              ChildText(element, "ContentBox").c_str(), ChildText(element, "BleedBox").c_str());
    return true;
}

}  // namespace ofdBase
