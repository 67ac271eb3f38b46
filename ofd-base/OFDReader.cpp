#include "OFDReader.h"

#include "PackageDirs.h"
#include "PackageLoc.h"
#include "PageAreaScan.h"
#include "STBase.h"
#include "zlibHelper.h"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace ofdBase {

namespace {

const char* const kOutOfRange = "index is out of Range";

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string LastSegment(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool NameContains(const std::string& path, const char* part)
{
    return LastSegment(path).find(part) != std::string::npos;
}

}  // namespace

bool OFDReader::UnZip(const std::string& zipFile, const std::string& folder)
{
    return ofdZlib::zlibHelper::ZipExtract(zipFile.c_str(), folder.c_str()) == 0;
}

void OFDReader::Close() const
{
    ofdZlib::zlibHelper::DeleteFolder(m_filePath);
}

void OFDReader::SetFileZoomLevel(float zoom)
{
    STBase::ZoomLevel = zoom;
}

float OFDReader::ConvertToPix(float mm)
{
    return STBase::ConvertToPix(mm);
}

bool OFDReader::PraseOFD()
{
    if (m_filePath.empty())
        return Refuse(LoadError::NoDocument);
    XmlHelper xml;
    xml.SetPackageRoot(m_filePath);

    // The entry file is OFD.xml; a package without one falls back to the first root file.
    const std::string standardEntry = m_filePath + "/OFD.xml";
    const std::string entry = IsRegularFile(standardEntry) ? standardEntry : ofdPkg::OFDDir(m_filePath).GetXmlFile();
    xml.SetFilePath(entry);
    xml.DecodeOFDXml(m_ofd);
    // OFD.xml is rewritten when a signature list is first added; any other entry file decides
    // what is shown.
    if (entry != standardEntry)
        Note(entry, true);
    // Signatures first: no page, template or resource is ever read from their files.
    LoadSignatures(xml);

    m_documentFile = LocateDocument();
    xml.SetFilePath(m_documentFile);
    std::string rootNamespace;
    const bool unreadable = !IsRegularFile(m_documentFile) || Refused(m_documentFile)
        || (!xml.DecodeDocumentXml(m_document, &rootNamespace) && !xml.IsWellFormed());
    WarnOfForeignNamespace(rootNamespace);
    if (unreadable)
        return Refuse(LoadError::NoDocument);
    if (m_document.GetPages().size() > kMaxPages)
        return Refuse(LoadError::TooManyPages);
    Note(m_documentFile, true);

    LoadResources(xml);
    LoadAnnotations(xml);
    LoadAttachments(xml);
    m_locator.Init(&m_publicRes, &m_documentRes, &m_document);
    m_locator.SetBasePath(m_docFolder);
    m_locator.SetPackageRoot(m_filePath);
    CheckResourceFiles();
    LoadTemplates(xml);
    if (!LoadPages())
        return Refuse(LoadError::TooManyPages);
    return true;
}

void OFDReader::Note(const std::string& path, bool drawn)
{
    if (!path.empty() && IsRegularFile(path))
        m_readFiles.push_back({path, drawn});
}

bool OFDReader::Refused(const std::string& path) const
{
    return m_reserved.count(path) > 0;
}

std::vector<ShownFile> OFDReader::GetShownFiles() const
{
    std::vector<ShownFile> files = m_readFiles;
    for (const PageSlot& slot : m_slots) {
        // A page named at a refused file is told too: the document names it, and it is drawn
        // as a blank page.
        const std::string content = ContentFile(slot.content);
        const std::string named = slot.content.empty() ? std::string() : ExistingIgnoringCase(m_filePath, slot.content);
        files.push_back({content.empty() && Refused(named) ? named : content, true});
    }
    for (const CT_Res* res : {static_cast<const CT_Res*>(&m_publicRes), static_cast<const CT_Res*>(&m_documentRes)}) {
        for (const Font& font : res->GetFontList())
            files.push_back({GetFontFile(font.GetID().c_str()), true});
        for (const CT_MultiMedia& media : res->GetMediaList())
            files.push_back({GetMediaFile(media.GetID().c_str()), true});
    }
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const ShownFile& file) { return !IsRegularFile(file.path); }),
                files.end());
    return files;
}

// Fonts and media whose files the package lacks are drawn without them; say so once.
void OFDReader::CheckResourceFiles() const
{
    for (const CT_Res* res : {static_cast<const CT_Res*>(&m_publicRes), static_cast<const CT_Res*>(&m_documentRes)}) {
        for (const Font& font : res->GetFontList()) {
            const std::string file = GetFontFile(font.GetID().c_str());
            if (!font.GetFontFileText().empty() && !IsRegularFile(file))
                m_diagnostics->Add(Warning::Kind::FontMissing, 0, "嵌入字体文件缺失：" + font.GetFontFileText());
        }
        for (const CT_MultiMedia& media : res->GetMediaList()) {
            const std::string file = GetMediaFile(media.GetID().c_str());
            if (!media.GetMediaFileText().empty() && !IsRegularFile(file))
                m_diagnostics->Add(Warning::Kind::ResourceMissing, 0, "多媒体文件缺失：" + media.GetMediaFileText());
        }
    }
}

// Parts are read by their names whatever namespace they are in, but a writer with a
// vocabulary of its own may use names this reader does not know: its pages then show blank.
void OFDReader::WarnOfForeignNamespace(const std::string& uri) const
{
    if (!uri.empty() && uri.find("ofdspec.org") == std::string::npos)
        m_diagnostics->Add(Warning::Kind::FeatureNotDrawn, 0,
                           "文档使用了非标准的命名空间 " + uri + "，其内容可能无法识别，页面可能显示为空白");
}

bool OFDReader::Refuse(LoadError error)
{
    m_loadError = error;
    m_document = Document();
    m_slots.clear();
    return false;
}

// The document OFD.xml names, and its folder; without a usable DocRoot, Document.xml in
// the first root folder.
std::string OFDReader::LocateDocument()
{
    const std::string docRoot = ResolveLoc(m_filePath, m_filePath, m_ofd.GetDocBody().GetDocRoot().GetLoc());
    if (IsRegularFile(docRoot)) {
        m_docFolder = ParentFolder(docRoot);
        return docRoot;
    }
    m_docFolder = ofdPkg::OFDDir(m_filePath).GetDirPath();
    return ofdPkg::DocDir(m_docFolder).GetDocument();
}

std::string OFDReader::Resolve(const std::string& loc) const
{
    return ResolveLoc(m_filePath, m_docFolder, loc);
}

// The resource files Document.xml names, or the usual file name when it names none.
template <typename Res>
void OFDReader::LoadResFiles(XmlHelper xml, const std::vector<std::string>& named, const char* usual,
                             bool (XmlHelper::*decode)(Res&) const, Res& res)
{
    std::vector<std::string> paths;
    for (const std::string& loc : named)
        paths.push_back(Resolve(loc));
    if (paths.empty())
        paths.push_back(m_docFolder + "/" + usual);
    for (const std::string& path : paths) {
        Note(path, true);
        if (Refused(path))
            continue;
        xml.SetFilePath(path);
        (xml.*decode)(res);
    }
}

void OFDReader::LoadResources(const XmlHelper& xml)
{
    const CT_CommonData& common = m_document.GetCommonData();
    LoadResFiles(xml, common.GetDocumentResList(), "DocumentRes.xml", &XmlHelper::DecodeDocumentResXml, m_documentRes);
    LoadResFiles(xml, common.GetPublicResList(), "PublicRes.xml", &XmlHelper::DecodePublicResXml, m_publicRes);
}

void OFDReader::LoadAnnotations(XmlHelper xml)
{
    const std::string index = Resolve(m_document.GetAnnotationsPath().GetLoc());
    Note(index, true);
    if (index.empty() || Refused(index))
        return;
    xml.SetFilePath(index);
    xml.DecodeAnnotationsXml(m_annotations);
    for (const AnnPage& entry : m_annotations.GetPages()) {
        const std::string fileLoc = entry.GetFileLoc().GetLoc();
        PageAnnot pageAnnot;
        std::vector<CT_PageBlock> appearances;
        const std::string file = ResolveLoc(m_filePath, ParentFolder(index), fileLoc);
        Note(file, true);
        if (Refused(file))
            continue;
        xml.SetFilePath(file);
        xml.DecodeAnnotationXml(pageAnnot, &appearances);
        m_pageAnnots[fileLoc] = pageAnnot;
        m_annotAppearances[fileLoc] = std::move(appearances);
    }
}

void OFDReader::LoadAttachments(XmlHelper xml)
{
    const std::string location = m_document.GetAttachmentsPath().GetLoc();
    if (location.empty())
        return;
    const std::string list = Resolve(location);
    Note(list, false);
    xml.SetFilePath(list);
    if (list.empty() || !xml.DecodeAttachments(m_attachments)) {
        m_attachmentListUnreadable = true;
        m_diagnostics->Add(Warning::Kind::ResourceMissing, 0, "附件列表无法读取：" + location);
    }
    for (const CT_Attachment& attachment : m_attachments.GetAttachments()) {
        const std::string path = GetAttachmentFile(attachment);
        Note(path, false);
        OriginalInvoice invoice;
        xml.SetFilePath(path);
        if (attachment.GetFormat() == "xml" && !path.empty() && xml.DecodeAttachmentFile(invoice))
            m_invoices[path] = invoice;
    }
}

// An attachment without a file location (or with an empty one) is listed but has no file.
std::string OFDReader::GetAttachmentFile(const CT_Attachment& attachment) const
{
    if (!attachment.IsElementExist("FileLoc"))
        return {};
    const std::string list = Resolve(m_document.GetAttachmentsPath().GetLoc());
    return ResolveLoc(m_filePath, ParentFolder(list), attachment.GetFileLoc().GetLoc());
}

// The list file OFD.xml names: a list file it does not name, such as one left behind in a
// Signs folder, lists no signatures. Each entry of the list is read from the Signature.xml
// its BaseLoc names, or else from the Sign_N folder at the entry's position.
void OFDReader::LoadSignatures(XmlHelper xml)
{
    const std::string listFile = ResolveLoc(m_filePath, m_filePath, m_ofd.GetDocBody().GetSignatures().GetLoc());
    if (!IsRegularFile(listFile))
        return;
    m_reserved.insert(listFile);
    xml.SetFilePath(listFile);
    m_signatureListRead = xml.DecodeSignaturesXml(m_signatures);
    const ofdPkg::SignsDir signFolders(ParentFolder(listFile));
    const std::vector<SignatureNode> nodes = m_signatures.GetSignatureNodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        Signature signature;
        xml.SetFilePath(SignatureFile(listFile, nodes[i], signFolders.GetSignDir(static_cast<int>(i))));
        xml.DecodeSignatureXml(signature);
        m_reserved.insert({signature.GetFilePath(), signature.GetSignedValuePath(), signature.GetSealPath()});
        m_signatureList.push_back(std::move(signature));
    }
}

std::string OFDReader::SignatureFile(const std::string& listFile, const SignatureNode& node,
                                     const std::string& folderAtPosition) const
{
    const std::string named = ResolveLoc(m_filePath, ParentFolder(listFile), node.GetBaseLoc().GetLoc());
    if (IsRegularFile(named))
        return named;
    return folderAtPosition.empty() ? std::string() : ofdPkg::SignDir(folderAtPosition).GetSignature();
}

void OFDReader::LoadTemplates(const XmlHelper& xml)
{
    for (const CT_TemplatePage& entry : m_document.GetCommonData().GetTemplatePages()) {
        if (entry.GetBaseLocStr().empty())
            continue;
        CT_TemplatePage_Data data;
        const std::string path = Resolve(entry.GetBaseLocStr());
        Note(path, true);
        if (Refused(path))
            continue;
        if (PraseTemplate(xml, path, data.page)) {
            data.id = entry.GetID().ToString();
            m_templates.push_back(std::move(data));
        }
    }
}

// The pages are those Document.xml lists, in its order; the page folders decide only when
// the list is missing or names no readable page. False, loading nothing, when there are
// more pages than a document may have.
bool OFDReader::LoadPages()
{
    std::vector<PageSlot> slots = PagesFromDocumentList();
    if (slots.empty())
        slots = PagesFromFolders();
    if (slots.size() > kMaxPages)
        return false;
    m_slots = std::move(slots);
    m_boxes.assign(m_slots.size(), std::nullopt);
    m_pageById.reserve(m_slots.size());
    // Of pages that share an ID, the first is the one named.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].id.empty())
            m_pageById.emplace(m_slots[i].id, static_cast<int>(i));
    }
    return true;
}

std::vector<OFDReader::PageSlot> OFDReader::PagesFromDocumentList() const
{
    const std::vector<Page>& pages = m_document.GetPages();
    const LocBase base(m_filePath, m_docFolder);
    std::vector<PageSlot> slots;
    slots.reserve(pages.size());
    bool anyReadable = false;
    for (const Page& page : pages) {
        slots.push_back({base.Path(page.GetBaseLocStr()), page.GetID().ToString()});
        anyReadable = anyReadable || !ContentFile(slots.back().content).empty();
    }
    return anyReadable ? slots : std::vector<PageSlot>();
}

// Page folders in number order: the document's Pages folder, else folders named Page_N
// directly in the document folder. They take the IDs of the list's entries by position.
std::vector<OFDReader::PageSlot> OFDReader::PagesFromFolders() const
{
    // The folders must all be there to be scanned.
    if (m_fetcher.fetch)
        m_fetcher.fetch("");
    const std::string pagesFolder = ofdPkg::DocDir(m_docFolder).GetPagesDir();
    const bool standardFolder = !pagesFolder.empty() && NameContains(pagesFolder, "Pages");
    const ofdPkg::PagesDir pages(standardFolder ? pagesFolder : m_docFolder);
    std::vector<PageSlot> slots;
    const std::vector<Page>& listed = m_document.GetPages();
    for (int i = 0; i < pages.GetPageDirCount() && slots.size() <= kMaxPages; ++i) {
        if (!standardFolder && !NameContains(pages.GetPageDir(i), "Page"))
            continue;
        const std::string id = slots.size() < listed.size() ? listed[slots.size()].GetID().ToString() : std::string();
        slots.push_back({ofdPkg::PageDir(pages.GetPageDir(i)).GetContent(), id});
    }
    return slots;
}

// The page's content file, had from a package extracted on demand and found ignoring letter
// case; a location naming the page's folder means its Content.xml. Empty when there is none.
std::string OFDReader::ContentFile(const std::string& location) const
{
    if (location.empty() || (m_fetcher.fetch && !m_fetcher.fetch(location)))
        return {};
    const std::string found = ExistingIgnoringCase(m_filePath, location);
    if (IsRegularFile(found))
        return Refused(found) ? std::string() : found;
    return IsFolder(found) ? ContentFile(ofdPkg::PageDir(found).GetContent()) : std::string();
}

// The page's size from the start of its content file; the whole page is read only when that
// does not tell. A page without a size of its own takes the document's.
ST_Box OFDReader::MeasurePage(unsigned index) const
{
    std::string box;
    const std::string content = AreaInPackage(m_slots[index].content, box) ? std::string() : ContentFile(m_slots[index].content);
    if (!content.empty()) {
        const PageAreaScan scan = ScanPageArea(content);
        if (scan.complete) {
            box = scan.physicalBox;
        } else {
            XmlHelper xml;
            xml.SetPackageRoot(m_filePath);
            PageElement page;
            PraseSignlePage(xml, content, page, false);
            box = page.GetPageArea().GetPhysicalBoxStr();
        }
    }
    CT_PageArea area;
    area.SetPhysicalBoxStr(box.empty() ? m_document.GetPhysicalBoxStr() : box);
    return area.GetPhysicalBox();
}

// A page still in the package is measured from the start of its content file, read there.
bool OFDReader::AreaInPackage(const std::string& location, std::string& box) const
{
    // The page's Area comes first; a page whose start does not tell is read whole.
    constexpr size_t kStart = 16 * 1024;
    std::string start;
    if (location.empty() || Refused(location) || !m_fetcher.peek || !m_fetcher.peek(location, kStart, start))
        return false;
    const PageAreaScan scan = ScanPageAreaIn(start);
    box = scan.physicalBox;
    return scan.complete;
}

bool OFDReader::PraseTemplate(XmlHelper xml, const std::string& path, PageElement& page) const
{
    return PraseSignlePage(std::move(xml), path, page, false);
}

bool OFDReader::PraseSignlePage(XmlHelper xml, const std::string& path, PageElement& page, bool isFolder) const
{
    xml.SetFilePath(isFolder ? ofdPkg::PageDir(path).GetContent() : path);
    bool ok;
    try {
        ok = xml.DecodeContentXml(page);
    } catch (const std::exception&) {
        ok = false;
    }
    if (page.GetPageArea().GetPhysicalBoxStr().empty())
        page.SetBoundary(m_document.GetPhysicalBoxStr());
    return ok;
}

ST_Box OFDReader::GetPageSize(unsigned index) const
{
    if (index >= m_slots.size())
        throw std::out_of_range(kOutOfRange);
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (m_boxes[index])
            return *m_boxes[index];
    }
    const ST_Box box = MeasurePage(index);
    std::lock_guard<std::mutex> lock(m_storeMutex);
    if (!m_boxes[index])
        m_boxes[index] = box;
    return *m_boxes[index];
}

std::shared_ptr<const PageElement> OFDReader::GetPageInfo(unsigned index) const
{
    if (index >= m_slots.size())
        throw std::out_of_range(kOutOfRange);
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        for (auto entry = m_store.begin(); entry != m_store.end(); ++entry) {
            if (entry->first == index) {
                m_store.splice(m_store.begin(), m_store, entry);
                return entry->second;
            }
        }
    }
    // Read outside the lock so that other pages are served meanwhile; when two threads read
    // the same page at once, the first one stored is kept.
    std::shared_ptr<const PageElement> page = ReadPage(index);
    std::lock_guard<std::mutex> lock(m_storeMutex);
    for (const auto& entry : m_store) {
        if (entry.first == index)
            return entry.second;
    }
    m_store.emplace_front(index, page);
    if (m_store.size() > kKeptPages)
        m_store.pop_back();
    return page;
}

std::shared_ptr<const PageElement> OFDReader::ReadPage(unsigned index) const
{
    auto page = std::make_shared<PageElement>();
    ReadPageContent(index, *page);
    return page;
}

// False when the page cannot be read; it is then a blank page of its size. What is wrong
// with the page goes into the diagnostics (once, however often the page is read).
bool OFDReader::ReadPageContent(unsigned index, PageElement& page) const
{
    const PageSlot& slot = m_slots[index];
    XmlHelper xml;
    xml.SetPackageRoot(m_filePath);
    const int number = static_cast<int>(index) + 1;
    const std::string content = ContentFile(slot.content);
    const bool present = !content.empty();
    const bool read = present && PraseSignlePage(xml, content, page, false);
    if (!read) {
        page = PageElement();
        m_diagnostics->Add(Warning::Kind::PageUnreadable, number,
                          present ? "页面内容无法读取" : "页面内容文件不存在");
    }
    page.SetBoundary(GetPageSize(index).ToString());
    if (page.GetDroppedObjectCount() > 0)
        m_diagnostics->Add(Warning::Kind::ObjectDropped, number,
                          std::to_string(page.GetDroppedObjectCount()) + " 个对象缺少必需的属性，未绘制");
    return read;
}

bool OFDReader::GetTemplatePage(const std::string& id, PageElement& out) const
{
    for (const CT_TemplatePage_Data& data : m_templates) {
        if (data.id == id) {
            out = data.page;
            return true;
        }
    }
    return false;
}

std::string OFDReader::GetPageId(int pageNumber) const
{
    const std::vector<Page>& pages = m_document.GetPages();
    if (pages.empty())
        return {};
    const size_t index = pageNumber <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(pageNumber), pages.size()) - 1;
    return pages[index].GetID().ToString();
}

int OFDReader::GetPageIndex(const std::string& pageId) const
{
    const std::vector<Page>& pages = m_document.GetPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].GetID().ToString() == pageId)
            return static_cast<int>(i) + 1;
    }
    return 1;
}

std::string OFDReader::GetMaxSignID() const
{
    return m_signatureList.empty() ? "1" : m_signatures.GetMaxSignID();
}

std::string OFDReader::GetSignaturesPath() const
{
    if (m_signatureList.empty())
        return {};
    const std::string loc = m_ofd.GetDocBody().GetSignatures().GetLoc();
    const size_t slash = loc.rfind('/');
    return slash == std::string::npos ? loc : loc.substr(0, slash);
}

std::string OFDReader::GetDocRoot() const
{
    return m_ofd.GetDocBody().GetDocRoot().GetLoc().substr(0, 5);
}

int OFDReader::FindPage(const std::string& pageId) const
{
    const auto found = m_pageById.find(pageId);
    return found == m_pageById.end() ? -1 : found->second;
}

// Counting reads every page once, outside the store, so the pages in use stay kept.
void OFDReader::CountPageProblems() const
{
    std::call_once(m_counted, [this] {
        for (unsigned i = 0; i < m_slots.size(); ++i) {
            PageElement page;
            if (!ReadPageContent(i, page))
                ++m_pageErrors;
            m_droppedObjects += page.GetDroppedObjectCount();
        }
    });
}

int OFDReader::GetPageErrorCount() const
{
    CountPageProblems();
    return m_pageErrors;
}

int OFDReader::GetDroppedObjectCount() const
{
    CountPageProblems();
    int dropped = m_droppedObjects;
    for (const CT_TemplatePage_Data& data : m_templates)
        dropped += data.page.GetDroppedObjectCount();
    return dropped;
}

}  // namespace ofdBase
