#pragma once

#include "OFDReader.h"

#include <set>
#include <string>
#include <vector>

namespace ofdBase {

// What every signature of one document is checked against, found once per document: the
// files the shown document reads, every file of the package, and the files no signature is
// expected to protect (OFD.xml, the signature list, every listed signature's own files).
class PackageFacts {
public:
    explicit PackageFacts(const OFDReader& reader);

    const std::vector<ShownFile>& Shown() const { return m_shown; }
    const std::vector<std::string>& Files() const { return m_files; }
    bool Exempt(const std::string& path) const { return m_exempt.count(path) > 0; }
    // Files another entry of the archive also names, letter for letter or but for letter case:
    // readers differ in which of them they show.
    const std::set<std::string>& Ambiguous() const { return m_ambiguous; }
    // OFD.xml's DocRoot names, letter for letter, the Document.xml that was loaded.
    bool DocRootExact() const { return m_docRootExact; }
    // The package-relative form ("/Doc_0/...") of a full path.
    std::string Relative(const std::string& path) const;

private:
    void FindAmbiguous(const std::vector<std::string>& repeated);

    std::string m_root;
    std::vector<ShownFile> m_shown;
    std::vector<std::string> m_files;
    std::set<std::string> m_exempt;
    std::set<std::string> m_ambiguous;
    bool m_docRootExact = false;
};

}  // namespace ofdBase
