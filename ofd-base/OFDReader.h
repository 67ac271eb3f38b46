#pragma once

#include "Annotations.h"
#include "Attachments.h"
#include "DocumentModel.h"
#include "PageContent.h"
#include "ResourceLocator.h"
#include "Resources.h"
#include "SignatureModel.h"
#include "XmlHelper.h"

#include <map>
#include <string>
#include <vector>

namespace ofdBase {

// The parsed model of one OFD package extracted into a working folder. Everything is
// read by PraseOFD; afterwards the reader only answers. It holds pointers into itself
// (the resource locator), so it is neither copied nor moved.
class OFDReader {
public:
    struct CT_TemplatePage_Data {
        PageElement page;
        std::string id;
    };
    // Why PraseOFD refused a package.
    enum class LoadError {
        None,
        NoDocument,    // no document file, or one that is not well-formed XML
        TooManyPages,  // more than kMaxPages pages listed or laid out
    };
    // Pages beyond any real document; their list alone would cost more than it could show.
    static constexpr size_t kMaxPages = 100000;

    OFDReader() = default;
    explicit OFDReader(const std::string& path) : m_filePath(path) {}
    OFDReader(const OFDReader&) = delete;
    OFDReader& operator=(const OFDReader&) = delete;

    static bool UnZip(const std::string& zipFile, const std::string& folder);
    void SetFilePath(const std::string& path) { m_filePath = path; }
    std::string GetFilePath() const { return m_filePath; }
    // False, with GetLoadError() telling why, when no folder was set or the package is
    // refused; the reader then holds no pages. Anything else loads, damaged parts as well
    // as they can be read.
    bool PraseOFD();
    LoadError GetLoadError() const { return m_loadError; }
    void Close();

    static void SetFileZoomLevel(float zoom);
    static float ConvertToPix(float mm);

    // Pages, counted from 0 in load order; both throw "index is out of Range".
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    ST_Box GetPageSize(unsigned index) const;
    const PageElement& GetPageInfo(unsigned index) const;
    bool GetTemplatePage(const std::string& id, PageElement& out) const;
    const std::vector<CT_TemplatePage_Data>& GetTemplateList() const { return m_templates; }

    // Page identities, counted from 1 in Document.xml's page list.
    const std::vector<Page>& GetAllPageAnnot() const { return m_document.GetPages(); }
    std::string GetPageId(int pageNumber) const;
    int GetPageIndex(const std::string& pageId) const;

    const OFD& GetOFD() const { return m_ofd; }
    const Document& GetDocument() const { return m_document; }
    const DocumentRes& GetDocRes() const { return m_documentRes; }
    const PublicRes& GetPublicRes() const { return m_publicRes; }
    const ResourceLocator& GetResourceLocator() const { return m_locator; }
    bool GetFontInfo(const char* fontId, Font& out) const { return m_locator.GetFontInfo(fontId, out); }
    std::string GetFontFile(const char* fontId) const { return m_locator.GetFontFile(fontId); }
    std::string GetMediaFile(const char* mediaId) const { return m_locator.GetMediaFile(mediaId); }
    std::string GetDocRoot() const;
    // The full path of the document folder that was loaded.
    const std::string& GetDocumentFolder() const { return m_docFolder; }

    // Annotations: the index, each annotation file's list keyed by the index's FileLoc
    // text, and for each of those lists the drawing objects of every annotation's appearance.
    const Annotations& GetAnnotations() const { return m_annotations; }
    const std::map<std::string, PageAnnot>& GetPageAnnots() const { return m_pageAnnots; }
    const std::map<std::string, std::vector<CT_PageBlock>>& GetAnnotAppearances() const { return m_annotAppearances; }

    // Attachments, and the invoice data of XML attachments keyed by the file's full path.
    const Attachments& GetAttachments() const { return m_attachments; }
    const std::map<std::string, OriginalInvoice>& GetInvoices() const { return m_invoices; }
    // The full path of an attachment's file; empty when it has no usable location.
    std::string GetAttachmentFile(const CT_Attachment& attachment) const;

    // Signatures, numbered by their place in the signature list file.
    const Signatures& GetSignatures() const { return m_signatures; }
    int GetSignatureCount() const { return static_cast<int>(m_signatureList.size()); }
    const std::vector<Signature>& GetSignatureList() const { return m_signatureList; }
    std::string GetMaxSignID() const;
    std::string GetSignaturesPath() const;

    // Pages whose content could not be read (they are in the page list as blank pages),
    // and objects left out because they lacked a required value.
    int GetPageErrorCount() const { return m_pageErrors; }
    int GetDroppedObjectCount() const;

private:
    bool Refuse(LoadError error);
    std::string LocateDocument();
    void LoadResources(const XmlHelper& xml);
    template <typename Res>
    void LoadResFiles(XmlHelper xml, const std::vector<std::string>& named, const char* usual,
                      bool (XmlHelper::*decode)(Res&) const, Res& res) const;
    void LoadAnnotations(XmlHelper xml);
    void LoadAttachments(XmlHelper xml);
    void LoadSignatures(XmlHelper xml);
    std::string SignatureFile(const std::string& listFile, const SignatureNode& node,
                              const std::string& folderAtPosition) const;
    void LoadTemplates(const XmlHelper& xml);
    bool LoadPages(const XmlHelper& xml);
    void LoadPagesFromDocumentList(const XmlHelper& xml);
    bool PraseTemplate(XmlHelper xml, const std::string& path, PageElement& page) const;
    bool PraseSignlePage(XmlHelper xml, const std::string& path, PageElement& page, bool isFolder) const;
    void AddPage(const XmlHelper& xml, const std::string& path, bool isFolder);
    std::string Resolve(const std::string& loc) const;

    std::string m_filePath;
    OFD m_ofd;
    Document m_document;
    DocumentRes m_documentRes;
    PublicRes m_publicRes;
    std::vector<PageElement> m_pages;
    ResourceLocator m_locator;
    std::vector<CT_TemplatePage_Data> m_templates;
    Annotations m_annotations;
    std::map<std::string, PageAnnot> m_pageAnnots;
    std::map<std::string, std::vector<CT_PageBlock>> m_annotAppearances;
    Attachments m_attachments;
    std::map<std::string, OriginalInvoice> m_invoices;
    Signatures m_signatures;
    std::vector<Signature> m_signatureList;
    std::string m_docFolder;
    int m_pageErrors = 0;
    LoadError m_loadError = LoadError::None;
};

}  // namespace ofdBase
