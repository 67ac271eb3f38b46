/*
 * Collects named byte entries in a vector, in the order added and with duplicates kept, and writes
 * them either as a deflated zip archive or as files under a folder. The free functions build
 * minimal OFD.xml, Document.xml and page Content.xml text, which AddStandardDocument chains into
 * one package whose paths agree with each other.
 */
#include "PackageBuilder.h"

#include "ZipEntryName.h"

#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ofdTest {

namespace fs = std::filesystem;

PackageBuilder& PackageBuilder::Add(const std::string& name, const std::string& bytes)
{
    m_entries.emplace_back(name, bytes);
    return *this;
}

PackageBuilder& PackageBuilder::AddDir(const std::string& name)
{
    return Add(name, "");
}

PackageBuilder& PackageBuilder::Remove(const std::string& name)
{
    // Erase-remove drops every entry with exactly that name; an absent name changes nothing.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == name; }),
                    m_entries.end());
    return *this;
}

PackageBuilder& PackageBuilder::AddStandardDocument(const std::vector<std::string>& pageObjects)
{
    Add("OFD.xml", OfdXml());
    Add("Doc_0/Document.xml", DocumentXml(static_cast<int>(pageObjects.size())));
    // Page i is stored at Page_i, the path DocumentXml gives to the page with ID i+1.
    for (size_t i = 0; i < pageObjects.size(); ++i)
        Add("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", PageContentXml(pageObjects[i]));
    return *this;
}

bool PackageBuilder::WriteZip(const std::string& path) const
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : m_entries) {
        // A fixed date keeps generated packages byte-for-byte reproducible.
        zip_fileinfo info{};
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 2024;
        // Once a step fails, ok short-circuits every later zip call, but the loop and zipClose
        // still run so the archive handle is released; the result is then false.
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, 6, 0) == ZIP_OK;
        // Empty bodies, such as directory entries, skip the write call.
        ok = ok && (bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool PackageBuilder::WriteFolder(const std::string& folder) const
{
    for (const auto& [name, bytes] : m_entries) {
        // Stops at the first unsafe name; entries before it are already on disk.
        if (!ofdZlib::IsSafeEntryName(name))
            return false;
        const fs::path target = fs::path(folder) / name;
        std::error_code ec;
        if (!name.empty() && (name.back() == '/' || name.back() == '\\')) {
            // A name ending in a slash or backslash makes only a directory; errors from
            // create_directories are not checked here.
            fs::create_directories(target, ec);
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        // Opened for appending, so a name added twice, or a file already in the folder, ends up
        // with these bytes after its existing content. A failed open or write makes the stream
        // test false.
        std::ofstream out(target, std::ios::binary | std::ios::app);
        if (!(out << bytes))
            return false;
    }
    return true;
}

std::string OfdXml(const std::string& docRoot, const std::string& signatures)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" DocType=\"OFD\" Version=\"1.0\">"
           "<ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID>"
           "<ofd:Creator>SolvaneOFD tests</ofd:Creator></ofd:DocInfo>"
           "<ofd:DocRoot>" + docRoot + "</ofd:DocRoot>"
           + (signatures.empty() ? "" : "<ofd:Signatures>" + signatures + "</ofd:Signatures>")
           + "</ofd:DocBody></ofd:OFD>";
}

std::string DocumentXml(int pageCount, const std::string& extraCommonData, const std::string& extraChildren)
{
    std::string pages;
    for (int i = 0; i < pageCount; ++i) {
        // IDs count from 1 and folders from 0: pageCount 2 gives ID 1 at Page_0 and ID 2 at
        // Page_1.
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i)
               + "/Content.xml\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\">"
           "<ofd:CommonData><ofd:MaxUnitID>1000</ofd:MaxUnitID>"
           "<ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>"
           + extraCommonData + "</ofd:CommonData>"
           "<ofd:Pages>" + pages + "</ofd:Pages>" + extraChildren + "</ofd:Document>";
}

std::string PageContentXml(const std::string& objects, int templateId)
{
    // Zero or a negative ID leaves the template reference out.
    const std::string tpl = templateId > 0 ? "<ofd:Template TemplateID=\"" + std::to_string(templateId) + "\"/>" : "";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">" + tpl +
           "<ofd:Content><ofd:Layer ID=\"900\">" + objects + "</ofd:Layer></ofd:Content>"
           "</ofd:Page>";
}

}  // namespace ofdTest
