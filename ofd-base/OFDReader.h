#pragma once

#include "Annotations.h"
#include "Attachments.h"
#include "Diagnostics.h"
#include "DocumentModel.h"
#include "PageContent.h"
#include "ResourceLocator.h"
#include "Resources.h"
#include "SignatureModel.h"
#include "XmlHelper.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ofdBase {

// A file the shown document is read from, by its full path; `drawn` when it changes what the
// pages show (attachments and their list do not).
struct ShownFile {
    std::string path;
    bool drawn = true;
};

// The parsed model of one OFD package extracted into a working folder. PraseOFD reads the
// document, its resources, templates, annotations, attachments and signatures, and where each
// page lies and how large it is; a page's objects are read when the page is first asked for
// and kept while it is among the recently used pages, so the first page of a long document is
// ready at once and memory follows the pages in use.
//
// Thread safety: once PraseOFD has returned, the reader is immutable in what it answers and
// any number of threads may query it at the same time (the page store and the diagnostics
// lock for themselves). Share it as std::shared_ptr<const OFDReader>. It holds pointers into
// itself (the resource locator), so it is neither copied nor moved.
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
    // Parsed pages kept for reuse; others are read again when asked for.
    static constexpr size_t kKeptPages = 24;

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
    // Deletes the working folder; the model in memory stays.
    void Close() const;

    static void SetFileZoomLevel(float zoom);
    static float ConvertToPix(float mm);

    // Pages, counted from 0 in the document's order; both throw std::out_of_range
    // ("index is out of Range") for an index outside the document.
    int GetPageCount() const { return static_cast<int>(m_slots.size()); }
    // The page's physical box in millimetres (read from the page on first use).
    ST_Box GetPageSize(unsigned index) const;
    // The page's objects, read on first use. A page that cannot be read is blank.
    std::shared_ptr<const PageElement> GetPageInfo(unsigned index) const;
    bool GetTemplatePage(const std::string& id, PageElement& out) const;
    const std::vector<CT_TemplatePage_Data>& GetTemplateList() const { return m_templates; }

    // Page identities, counted from 1 in Document.xml's page list.
    const std::vector<Page>& GetAllPageAnnot() const { return m_document.GetPages(); }
    std::string GetPageId(int pageNumber) const;
    int GetPageIndex(const std::string& pageId) const;
    // The page (counted from 0) whose ID is `pageId`; -1 when no page has it. Seals and
    // annotations are drawn on the page this names.
    int FindPage(const std::string& pageId) const;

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
    // The full path of the Document.xml that was loaded.
    const std::string& GetDocumentFile() const { return m_documentFile; }
    // Every file the shown document is read from, as the loader found it (after its
    // tolerance of letter case and its fallbacks), OFD.xml excepted, and the signature files
    // it names as content but is never read from. Reads no page.
    std::vector<ShownFile> GetShownFiles() const;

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
    // Document.xml names an attachment list that is missing or cannot be read; the
    // document opens all the same, without the attachments the list could not give.
    bool AttachmentListUnreadable() const { return m_attachmentListUnreadable; }

    // Signatures, numbered by their place in the signature list file.
    const Signatures& GetSignatures() const { return m_signatures; }
    int GetSignatureCount() const { return static_cast<int>(m_signatureList.size()); }
    const std::vector<Signature>& GetSignatureList() const { return m_signatureList; }
    // OFD.xml names a signature list that is missing or cannot be read.
    bool SignatureListUnreadable() const
    {
        return !m_ofd.GetDocBody().GetSignatures().GetLoc().empty() && !m_signatureListRead;
    }
    std::string GetMaxSignID() const;
    std::string GetSignaturesPath() const;

    // Pages whose content could not be read (they are in the page list as blank pages),
    // and objects left out because they lacked a required value. Both read every page.
    int GetPageErrorCount() const;
    int GetDroppedObjectCount() const;
    // What could not be read or drawn as written, from loading and from every thread that
    // reads or draws this document. A reader made again on the same folder (after a stamp)
    // carries on the list of the one it replaces when given it before PraseOFD.
    Diagnostics& GetDiagnostics() const { return *m_diagnostics; }
    const std::shared_ptr<Diagnostics>& GetSharedDiagnostics() const { return m_diagnostics; }
    void ShareDiagnostics(std::shared_ptr<Diagnostics> diagnostics) { m_diagnostics = std::move(diagnostics); }

    // For packages whose pages are extracted only when needed: `fetch` is called with a
    // page's content file before the file is read, and with an empty path before the page
    // folders are scanned, false when the file cannot be had; `peek`, when set, gives the
    // first bytes of a page's content file still in the package without extracting it, so
    // that measuring every page writes nothing (false when it cannot: the file is fetched).
    // Set before PraseOFD.
    struct PartFetcher {
        std::function<bool(const std::string& path)> fetch;
        std::function<bool(const std::string& path, size_t count, std::string& start)> peek;
    };
    void SetPartFetcher(PartFetcher fetcher) { m_fetcher = std::move(fetcher); }
    const PartFetcher& GetPartFetcher() const { return m_fetcher; }

    // Files the archive named more than once (the last entry was kept), by their full paths;
    // set by whoever extracted the package.
    void SetRepeatedFiles(std::vector<std::string> paths) { m_repeatedFiles = std::move(paths); }
    const std::vector<std::string>& GetRepeatedFiles() const { return m_repeatedFiles; }

private:
    void WarnOfForeignNamespace(const std::string& uri) const;
    bool Refuse(LoadError error);
    void Note(const std::string& path, bool drawn);
    // The signature list and the signatures' files: never read as content.
    bool Refused(const std::string& path) const;
    std::string LocateDocument();
    void LoadResources(const XmlHelper& xml);
    void CheckResourceFiles() const;
    template <typename Res>
    void LoadResFiles(XmlHelper xml, const std::vector<std::string>& named, const char* usual,
                      bool (XmlHelper::*decode)(Res&) const, Res& res);
    void LoadAnnotations(XmlHelper xml);
    void LoadAttachments(XmlHelper xml);
    void LoadSignatures(XmlHelper xml);
    std::string SignatureFile(const std::string& listFile, const SignatureNode& node,
                              const std::string& folderAtPosition) const;
    void LoadTemplates(const XmlHelper& xml);
    struct PageSlot {
        std::string content;  // where the page's Content.xml is named to be; empty without a location
        std::string id;       // its ID in Document.xml's page list
    };
    bool LoadPages();
    std::vector<PageSlot> PagesFromDocumentList() const;
    std::vector<PageSlot> PagesFromFolders() const;
    std::string ContentFile(const std::string& location) const;
    ST_Box MeasurePage(unsigned index) const;
    bool AreaInPackage(const std::string& location, std::string& box) const;
    std::shared_ptr<const PageElement> ReadPage(unsigned index) const;
    bool ReadPageContent(unsigned index, PageElement& page) const;
    bool PraseTemplate(XmlHelper xml, const std::string& path, PageElement& page) const;
    bool PraseSignlePage(XmlHelper xml, const std::string& path, PageElement& page, bool isFolder) const;
    void CountPageProblems() const;
    std::string Resolve(const std::string& loc) const;

    std::string m_filePath;
    OFD m_ofd;
    Document m_document;
    DocumentRes m_documentRes;
    PublicRes m_publicRes;
    std::vector<PageSlot> m_slots;
    std::unordered_map<std::string, int> m_pageById;  // the page (from 0) each ID names
    ResourceLocator m_locator;
    std::vector<CT_TemplatePage_Data> m_templates;
    Annotations m_annotations;
    std::map<std::string, PageAnnot> m_pageAnnots;
    std::map<std::string, std::vector<CT_PageBlock>> m_annotAppearances;
    Attachments m_attachments;
    std::map<std::string, OriginalInvoice> m_invoices;
    bool m_attachmentListUnreadable = false;
    Signatures m_signatures;
    std::vector<Signature> m_signatureList;
    std::string m_docFolder;
    std::string m_documentFile;
    std::vector<ShownFile> m_readFiles;
    std::set<std::string> m_reserved;
    bool m_signatureListRead = false;
    LoadError m_loadError = LoadError::None;

    // Recently read pages, most recent first.
    mutable std::mutex m_storeMutex;
    mutable std::list<std::pair<unsigned, std::shared_ptr<const PageElement>>> m_store;
    mutable std::vector<std::optional<ST_Box>> m_boxes;  // under m_storeMutex
    mutable std::once_flag m_counted;
    mutable int m_pageErrors = 0;
    mutable int m_droppedObjects = 0;
    std::shared_ptr<Diagnostics> m_diagnostics = std::make_shared<Diagnostics>();
    PartFetcher m_fetcher;
    std::vector<std::string> m_repeatedFiles;
};

}  // namespace ofdBase
