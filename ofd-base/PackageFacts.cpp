#include "PackageFacts.h"

#include "PackageLoc.h"
#include "zlibHelper.h"

#include <algorithm>

namespace ofdBase {

PackageFacts::PackageFacts(const OFDReader& reader) : m_root(reader.GetFilePath()), m_shown(reader.GetShownFiles())
{
    std::vector<std::string> folders;
    ofdZlib::zlibHelper::ListAllFiles(m_root, m_files, folders);
    std::sort(m_files.begin(), m_files.end());
    m_exempt.insert(m_root + "/OFD.xml");
    const std::string list = reader.GetOFD().GetDocBody().GetSignatures().GetLoc();
    if (!list.empty())
        m_exempt.insert(ResolveLoc(m_root, m_root, list));
    for (const Signature& signature : reader.GetSignatureList())
        m_exempt.insert({signature.GetFilePath(), signature.GetSignedValuePath(), signature.GetSealPath()});
    const std::string docRoot = reader.GetOFD().GetDocBody().GetDocRoot().GetLoc();
    m_docRootExact = !docRoot.empty() && LocPath(m_root, m_root, docRoot) == reader.GetDocumentFile();
}

std::string PackageFacts::Relative(const std::string& path) const
{
    return path.compare(0, m_root.size(), m_root) == 0 ? path.substr(m_root.size()) : path;
}

}  // namespace ofdBase
