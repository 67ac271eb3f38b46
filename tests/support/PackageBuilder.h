#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ofdTest {

// Writes a small OFD package for a test: raw entries in the order they were added,
// under any name (hostile ones too), zipped into an .ofd file or laid out as a folder.
class PackageBuilder {
public:
    PackageBuilder& Add(const std::string& name, const std::string& bytes);
    // A directory entry; the name should end in "/".
    PackageBuilder& AddDir(const std::string& name);
    // Leaves out every entry of that name.
    PackageBuilder& Remove(const std::string& name);
    // OFD.xml, Doc_0/Document.xml and one Content.xml per entry of `pageObjects`
    // (the objects of the page's single layer; empty gives a blank page).
    PackageBuilder& AddStandardDocument(const std::vector<std::string>& pageObjects);

    bool WriteZip(const std::string& path) const;
    // Writes the entries as files below `folder`; false for a name leading outside it.
    bool WriteFolder(const std::string& folder) const;

    const std::vector<std::pair<std::string, std::string>>& Entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

// OFD.xml naming one document root and, when given, its signatures list.
std::string OfdXml(const std::string& docRoot = "Doc_0/Document.xml", const std::string& signatures = "");
// Document.xml with pages Pages/Page_<i>/Content.xml, an A4 physical box, and extra
// children appended to CommonData and to the document (outlines, annotations, ...).
std::string DocumentXml(int pageCount, const std::string& extraCommonData = "",
                        const std::string& extraChildren = "");
// A page with one layer holding `objects`; `templateId` > 0 adds a template reference.
std::string PageContentXml(const std::string& objects, int templateId = 0);

}  // namespace ofdTest
