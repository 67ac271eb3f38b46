/*
 * Reads an extracted package through the package directory model and collects each document folder
 * whose document file exists, together with its page and signature folders, as paths relative to
 * the root.
 */
#include "PackageSummary.h"

#include "PackageDirs.h"

#include <sys/stat.h>

namespace {

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Relative(const std::string& root, const std::string& path)
{
    // Strips "root/" only when the path starts with it; root "/t" and path "/t/Doc_0" give
    // "Doc_0", and any other path is kept whole.
    return path.compare(0, root.size() + 1, root + "/") == 0 ? path.substr(root.size() + 1) : path;
}

DocumentSummary SummarizeDocument(const std::string& root, const ofdPkg::DocDir& doc)
{
    DocumentSummary summary;
    summary.folder = Relative(root, doc.GetFullPath());
    const std::string pagesFolder = doc.GetPagesDir();
    // When GetPagesDir gives an empty path, no page folders are listed.
    if (!pagesFolder.empty()) {
        const ofdPkg::PagesDir pages(pagesFolder);
        for (int i = 0; i < pages.GetPageDirCount(); ++i)
            summary.pages.push_back(Relative(root, pages.GetPageDir(i)));
    }
    const ofdPkg::SignsDir signs(doc.GetSignsDir());
    for (int i = 0; i < signs.GetSignDirCount(); ++i)
        summary.signatures.push_back(Relative(root, signs.GetSignDir(i)));
    return summary;
}

}  // namespace

std::vector<DocumentSummary> SummarizePackage(const std::string& root)
{
    std::vector<DocumentSummary> documents;
    const ofdPkg::OFDDir package(root);
    for (const std::string& folder : package.GetDirList()) {
        const ofdPkg::DocDir doc(folder);
        // Folders without a regular document file are left out of the summary.
        if (IsFile(doc.GetDocument()))
            documents.push_back(SummarizeDocument(root, doc));
    }
    return documents;
}
