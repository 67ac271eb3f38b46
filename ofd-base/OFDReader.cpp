#include "OFDReader.h"

#include "PackageDirs.h"
#include "PackageLoc.h"
#include "STBase.h"
#include "zlibHelper.h"

#include <numeric>

namespace ofdBase {

namespace {

const char* const kOutOfRange = "index is out of Range";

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

void OFDReader::Close()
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
    xml.SetFilePath(IsRegularFile(standardEntry) ? standardEntry : ofdPkg::OFDDir(m_filePath).GetXmlFile());
    xml.DecodeOFDXml(m_ofd);

    const std::string documentFile = LocateDocument();
    xml.SetFilePath(documentFile);
    if (!IsRegularFile(documentFile) || (!xml.DecodeDocumentXml(m_document) && !xml.IsWellFormed()))
        return Refuse(LoadError::NoDocument);
    if (m_document.GetPages().size() > kMaxPages)
        return Refuse(LoadError::TooManyPages);

    LoadResources(xml);
    LoadAnnotations(xml);
    LoadAttachments(xml);
    m_locator.Init(&m_publicRes, &m_documentRes, &m_document);
    m_locator.SetBasePath(m_docFolder);
    m_locator.SetPackageRoot(m_filePath);
    LoadTemplates(xml);
    if (!LoadPages(xml))
        return Refuse(LoadError::TooManyPages);
    LoadSignatures(xml);
    return true;
}

bool OFDReader::Refuse(LoadError error)
{
    m_loadError = error;
    m_document = Document();
    m_pages.clear();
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
                             bool (XmlHelper::*decode)(Res&) const, Res& res) const
{
    std::vector<std::string> paths;
    for (const std::string& loc : named)
        paths.push_back(Resolve(loc));
    if (paths.empty())
        paths.push_back(m_docFolder + "/" + usual);
    for (const std::string& path : paths) {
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
    if (index.empty())
        return;
    xml.SetFilePath(index);
    xml.DecodeAnnotationsXml(m_annotations);
    for (const AnnPage& entry : m_annotations.GetPages()) {
        const std::string fileLoc = entry.GetFileLoc().GetLoc();
        PageAnnot pageAnnot;
        std::vector<CT_PageBlock> appearances;
        xml.SetFilePath(ResolveLoc(m_filePath, ParentFolder(index), fileLoc));
        xml.DecodeAnnotationXml(pageAnnot, &appearances);
        m_pageAnnots[fileLoc] = pageAnnot;
        m_annotAppearances[fileLoc] = std::move(appearances);
    }
}

void OFDReader::LoadAttachments(XmlHelper xml)
{
    const std::string list = Resolve(m_document.GetAttachmentsPath().GetLoc());
    if (list.empty())
        return;
    xml.SetFilePath(list);
    xml.DecodeAttachments(m_attachments);
    for (const CT_Attachment& attachment : m_attachments.GetAttachments()) {
        const std::string path = GetAttachmentFile(attachment);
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
    xml.SetFilePath(listFile);
    xml.DecodeSignaturesXml(m_signatures);
    const ofdPkg::SignsDir signFolders(ParentFolder(listFile));
    const std::vector<SignatureNode> nodes = m_signatures.GetSignatureNodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        Signature signature;
        xml.SetFilePath(SignatureFile(listFile, nodes[i], signFolders.GetSignDir(static_cast<int>(i))));
        xml.DecodeSignatureXml(signature);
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
        if (PraseTemplate(xml, Resolve(entry.GetBaseLocStr()), data.page)) {
            data.id = entry.GetID().ToString();
            m_templates.push_back(std::move(data));
        }
    }
}

// False, loading nothing, when the folders hold more pages than a document may have.
bool OFDReader::LoadPages(const XmlHelper& xml)
{
    const std::string pagesFolder = ofdPkg::DocDir(m_docFolder).GetPagesDir();
    const bool standardFolder = !pagesFolder.empty() && NameContains(pagesFolder, "Pages");
    const ofdPkg::PagesDir pages(standardFolder ? pagesFolder : m_docFolder);
    if (static_cast<size_t>(pages.GetPageDirCount()) > kMaxPages)
        return false;
    for (int i = 0; i < pages.GetPageDirCount(); ++i) {
        if (standardFolder || NameContains(pages.GetPageDir(i), "Page"))
            AddPage(xml, pages.GetPageDir(i), true);
    }
    if (m_pages.empty())
        LoadPagesFromDocumentList(xml);
    return true;
}

void OFDReader::LoadPagesFromDocumentList(const XmlHelper& xml)
{
    for (const Page& page : m_document.GetPages()) {
        const std::string path = Resolve(page.GetBaseLoc().GetLoc());
        if (path.find("Content") != std::string::npos)
            AddPage(xml, path, false);
    }
}

// A page whose content cannot be read still takes its place, as a blank page of its size.
void OFDReader::AddPage(const XmlHelper& xml, const std::string& path, bool isFolder)
{
    PageElement page;
    if (!PraseSignlePage(xml, path, page, isFolder)) {
        ++m_pageErrors;
        page = PageElement();
        page.SetBoundary(m_document.GetPhysicalBoxStr());
    }
    m_pages.push_back(std::move(page));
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
    return GetPageInfo(index).GetPageArea().GetPhysicalBox();
}

const PageElement& OFDReader::GetPageInfo(unsigned index) const
{
    if (index >= m_pages.size())
        throw kOutOfRange;
    return m_pages[index];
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

int OFDReader::GetDroppedObjectCount() const
{
    int dropped = 0;
    for (const PageElement& page : m_pages)
        dropped += page.GetDroppedObjectCount();
    for (const CT_TemplatePage_Data& data : m_templates)
        dropped += data.page.GetDroppedObjectCount();
    return dropped;
}

}  // namespace ofdBase
