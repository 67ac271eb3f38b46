/*
 * Gathers, once per document, the package facts that every signature check reads. These are the
 * sorted list of every file below the package root, the set of files exempt from signing, whether
 * DocRoot names the loaded Document.xml exactly, and the files whose names clash. The constructor
 * does all the work, and the accessors only read what it stored.
 */
#include "PackageFacts.h"

#include "PackageLoc.h"
#include "ZipEntryName.h"
#include "zlibHelper.h"

#include <algorithm>
#include <map>

namespace ofdBase {

PackageFacts::PackageFacts(const OFDReader& reader) : m_root(reader.GetFilePath()), m_shown(reader.GetShownFiles())
{
    std::vector<std::string> folders;
    ofdZlib::zlibHelper::ListAllFiles(m_root, m_files, folders);
    // Sorted, so the file list and anything built from it come out in a stable order.
    std::sort(m_files.begin(), m_files.end());
    m_exempt.insert(m_root + "/OFD.xml");
    const std::string list = reader.GetOFD().GetDocBody().GetSignatures().GetLoc();
    if (!list.empty())
        m_exempt.insert(ResolveLoc(m_root, m_root, list));
    for (const Signature& signature : reader.GetSignatureList())
        m_exempt.insert({signature.GetFilePath(), signature.GetSignedValuePath(), signature.GetSealPath()});
    const std::string docRoot = reader.GetOFD().GetDocBody().GetDocRoot().GetLoc();
    // Compared with LocPath, not ResolveLoc, so a DocRoot that only matches ignoring letter case
    // does not count as exact.
    m_docRootExact = !docRoot.empty() && LocPath(m_root, m_root, docRoot) == reader.GetDocumentFile();
    FindAmbiguous(reader.GetRepeatedFiles());
}

void PackageFacts::FindAmbiguous(const std::vector<std::string>& repeated)
{
    m_ambiguous.insert(repeated.begin(), repeated.end());
    std::map<std::string, std::vector<std::string>> byLowerCase;
    for (const std::string& file : m_files)
        byLowerCase[ofdZlib::LowerCaseName(file)].push_back(file);
    // A lower-case name shared by two or more files, such as /Doc_0/a.xml and /Doc_0/A.xml, marks
    // every one of them ambiguous.
    for (const auto& [lower, files] : byLowerCase) {
        if (files.size() > 1)
            m_ambiguous.insert(files.begin(), files.end());
    }
}

std::string PackageFacts::Relative(const std::string& path) const
{
    // Only a path that starts with the root text loses it: root /tmp/p and /tmp/p/Doc_0/x.xml give
    // /Doc_0/x.xml.
    return path.compare(0, m_root.size(), m_root) == 0 ? path.substr(m_root.size()) : path;
}

}  // namespace ofdBase
