#pragma once

#include "DocumentModel.h"
#include "PageContent.h"
#include "ResourceLocator.h"
#include "Resources.h"
#include "XmlHelper.h"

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

    OFDReader() = default;
    explicit OFDReader(const std::string& path) : m_filePath(path) {}
    OFDReader(const OFDReader&) = delete;
    OFDReader& operator=(const OFDReader&) = delete;

    static bool UnZip(const std::string& zipFile, const std::string& folder);
    void SetFilePath(const std::string& path) { m_filePath = path; }
    std::string GetFilePath() const { return m_filePath; }
    bool PraseOFD();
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

    // Pages whose content could not be read (they are in the page list as blank pages),
    // and objects left out because they lacked a required value.
    int GetPageErrorCount() const { return m_pageErrors; }
    int GetDroppedObjectCount() const;

private:
    std::string LocateDocument();
    void LoadResources(const XmlHelper& xml);
    template <typename Res>
    void LoadResFiles(XmlHelper xml, const std::vector<std::string>& named, const char* usual,
                      bool (XmlHelper::*decode)(Res&) const, Res& res) const;
    void LoadTemplates(const XmlHelper& xml);
    void LoadPages(const XmlHelper& xml);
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
    std::string m_docFolder;
    int m_pageErrors = 0;
};

}  // namespace ofdBase
