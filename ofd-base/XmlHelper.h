#pragma once

#include "DocumentModel.h"
#include "GraphicUnits.h"
#include "Outline.h"
#include "PageContent.h"
#include "Resources.h"

#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

namespace ofdBase {

class Annotations;
class PageAnnot;
class Attachments;
class OriginalInvoice;
class Signatures;
class Signature;
class SignedInfo;
class StampAnnot;
class References;

// Reads the XML parts of a package into the model. Each Decode call parses the file at
// the current path anew. Names are matched by their local part, whatever the prefix.
// Decoders return false when the file cannot be read or a required element is missing;
// what was read before stays in the target.
class XmlHelper {
public:
    using XMLElement = tinyxml2::XMLElement;

    XmlHelper() = default;
    explicit XmlHelper(const std::string& path) : m_path(path) {}
    void SetFilePath(const std::string& path) { m_path = path; }
    const std::string& GetFilePath() const { return m_path; }
    // The extracted package's root folder; locations starting with "/" are taken from it.
    void SetPackageRoot(const std::string& root) { m_root = root; }
    bool DecodeXmlFile() const { return true; }
    // Whether the file at the current path parses (within the parser's size and depth limits).
    bool IsWellFormed() const;

    // OFD.xml and Document.xml
    bool DecodeOFDXml(OFD& ofd) const;
    // With `rootNamespace`, the namespace the root element's name is in (empty when it names
    // none) once the file has loaded.
    bool DecodeDocumentXml(Document& document, std::string* rootNamespace = nullptr) const;
    bool ParseCommonDataNode(const XMLElement* element, CT_CommonData& commonData) const;
    bool ParsePagesNode(const XMLElement* element, Document& document) const;
    bool ParseAreaNode(const XMLElement* element, CT_PageArea& area) const;

    // Content.xml of pages and templates
    bool DecodeContentXml(PageElement& page) const;
    bool ParseTextObject(const XMLElement* element, TextObject& text) const;
    bool ParsePathObject(const XMLElement* element, PathObject& path) const;
    bool ParseImageObject(const XMLElement* element, ImageObject& image) const;
    bool ParseCompositeObject(const XMLElement* element, CompositeObject& composite) const;
    bool ParseCGTransformNode(const XMLElement* element, CT_CGTransfrom& transform) const;
    bool ParseTextCodeNode(const XMLElement* element, TextCode& code) const;
    bool ParseColorNode(const XMLElement* element, CT_Color& color) const;

    // PublicRes.xml and DocumentRes.xml (any resource file)
    bool DecodePublicResXml(PublicRes& res) const;
    bool DecodeDocumentResXml(DocumentRes& res) const;
    bool ParseFontNode(const XMLElement* element, Font& font) const;
    bool ParseMultiMediaNode(const XMLElement* element, CT_MultiMedia& media) const;
    bool ParseCompositeGraphicUnits(const XMLElement* element, CompositeGraphicUnit& unit) const;

    // Outline of Document.xml
    void ParseOutlinesNode(const XMLElement* element, Outlines& outlines) const;
    void ParseOutlineElemNode(const XMLElement* element, CT_OutlineElem& entry) const;
    void ParseActiosNode(const XMLElement* element, Actions& actions) const;
    void ParseActioNode(const XMLElement* element, CT_Action& action) const;
    void ParseGotoNode(const XMLElement* element, Goto& gotoAction) const;
    void ParseDestNode(const XMLElement* element, CT_Dest& dest) const;

    // Annotation index and one page's annotation file. `appearances`, when given, receives
    // one block per annotation added: the drawing objects of its appearance.
    bool DecodeAnnotationsXml(Annotations& annotations) const;
    bool DecodeAnnotationXml(PageAnnot& pageAnnot, std::vector<CT_PageBlock>* appearances = nullptr) const;

    // Attachment list and one invoice data file
    bool DecodeAttachments(Attachments& attachments) const;
    bool DecodeAttachmentFile(OriginalInvoice& invoice) const;

    // Signature files: readers
    bool DecodeSignaturesXml(Signatures& signatures) const;
    bool DecodeSignatureXml(Signature& signature) const;
    bool ParseSignedInfoNode(const XMLElement* element, SignedInfo& info) const;
    // Signature files: writers. Each builds the whole file, then saves it through a
    // temporary file renamed over the target; true when saved.
    bool AppendToOFDXml(const std::string& signaturesLoc) const;
    bool AddToSignaturesXml(const std::string& baseLoc, const std::string& id, const std::string& type) const;
    bool CreateSignatureXml(const std::string& folder, const std::string& method, const std::string& dateTime,
                            const std::vector<StampAnnot>& annots, const References& references) const;

private:
    // Parses the file at the current path; false when it is missing or malformed.
    bool Load(tinyxml2::XMLDocument& doc) const;
    // The current path, or the file below the package root matching it ignoring case.
    std::string ReadablePath() const;
    // The objects below `container` in document order, page blocks opened where they stand.
    // Objects lacking a required value are left out and counted in `dropped`.
    void ParseObjects(const XMLElement* container, CT_PageBlock& block, int& dropped) const;
    void ParseLayers(const XMLElement* content, Content& out, int& dropped) const;
    void ParseGraphicUnit(const XMLElement* element, CT_GraphicUnit& unit) const;
    bool ParseTextBody(const XMLElement* element, CT_Text& text) const;
    bool ParsePathBody(const XMLElement* element, CT_Path& path) const;
    void ParseClips(const XMLElement* element, CT_GraphicUnit& unit) const;
    std::shared_ptr<const CT_Color> ChildColor(const XMLElement* element, const char* name) const;
    std::shared_ptr<const CT_Pattern> ParsePattern(const XMLElement* element) const;
    std::shared_ptr<const CT_Shading> ParseShading(const XMLElement* element) const;
    bool DecodeRes(CT_Res& res) const;
    CT_DrawParam ParseDrawParam(const XMLElement* element) const;
    std::string ResFolder(const std::string& baseLoc) const;

    std::string m_path;
    std::string m_root;
};

}  // namespace ofdBase
