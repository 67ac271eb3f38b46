/*
 * Turns an .ofd file into a loaded document. Extract checks that the path is a regular readable
 * file and unpacks the archive into the folder through PackageExtraction, passing IsPagePart to
 * pick out page content files. It then maps each extraction code to a short message and requires
 * OFD.xml at the folder's root. OpenPackage builds the reader on that folder, records archive
 * entries that occur more than once as warnings and as repeated files, and gives the reader a
 * fetcher that extracts or peeks parts on demand through the shared extraction. Any failure
 * returns null with a non-empty reason.
 */
#include "PackageOpener.h"

#include "zlibHelper.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace ofdSession {

namespace {

// Compares bytes as they are, so the caller lower-cases first; "Page_3" only matches once it reads
// "page_3".
bool StartsWithPage(const std::string& segment)
{
    return segment.size() >= 4 && segment.compare(0, 4, "page") == 0;
}

// A page's content file, "…/Page_N/Content.xml" in any letter case, and the pages' folders:
// extracted only when the page is shown (or in the background).
bool IsPagePart(const std::string& entryName)
{
    // Backslashes become slashes and letters lower case. For example,
    // "Doc_0\Pages\Page_3\Content.xml" becomes "doc_0/pages/page_3/content.xml". Its last segment
    // is "content.xml" and its parent segment "page_3" starts with "page", so it counts.
    std::string name(entryName.size(), '\0');
    std::transform(entryName.begin(), entryName.end(), name.begin(),
                   [](unsigned char c) { return c == '\\' ? '/' : static_cast<char>(std::tolower(c)); });
    // A trailing slash marks a folder entry and is dropped, so that the folder's own name becomes
    // the last segment. For example, "Doc_0/Pages/" gives "pages", which also starts with "page".
    const bool folder = !name.empty() && name.back() == '/';
    if (folder)
        name.pop_back();
    const size_t slash = name.rfind('/');
    const std::string last = name.substr(slash == std::string::npos ? 0 : slash + 1);
    if (folder)
        return StartsWithPage(last);
    // A name with no slash has an empty parent, which fails StartsWithPage.
    const std::string parent = slash == std::string::npos ? std::string() : name.substr(0, slash);
    const size_t parentSlash = parent.rfind('/');
    return last == "content.xml" && StartsWithPage(parent.substr(parentSlash == std::string::npos ? 0 : parentSlash + 1));
}

// A zip archive starts with a local entry header; one cut short still does.
bool LooksLikeZip(const std::string& file)
{
    // Zeroed first so that a file shorter than four bytes, or one that cannot be opened, compares
    // unequal and counts as not a zip.
    char head[4] = {};
    std::ifstream(file, std::ios::binary).read(head, sizeof head);
    return head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

std::string Extract(const std::string& file, const std::string& folder, ofdZlib::PackageExtraction& extraction)
{
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return "文件不存在";
    if (!S_ISREG(st.st_mode) || !std::ifstream(file, std::ios::binary))
        return "不是可读的文件";
    // Codes -1 and -2 are told apart by the file's first bytes. A zip signature means a damaged
    // archive; anything else means it is not a zip at all.
    switch (extraction.Extract(file, folder, IsPagePart)) {
    case 0:
        break;
    case -6:
        return "压缩包中含有指向包外的路径，已拒绝";
    case -7:
        return "压缩包过大或压缩比异常，已拒绝";
    case -1:
    case -2:
        return LooksLikeZip(file) ? "压缩包不完整或已损坏" : "不是OFD文件（无法识别的压缩包）";
    default:
        return "压缩包已损坏";
    }
    // A successful extraction is not enough: OFD.xml must exist as a regular file at the package
    // root.
    struct stat entry;
    if (::stat((folder + "/OFD.xml").c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return "不是OFD文件（缺少OFD.xml）";
    return {};
}

}  // namespace

std::shared_ptr<ofdBase::OFDReader> OpenPackage(const std::string& file, const std::string& folder,
                                                const std::shared_ptr<ofdZlib::PackageExtraction>& extraction,
                                                std::string& reason)
{
    // An empty reason from Extract means the folder is ready to be read.
    reason = Extract(file, folder, *extraction);
    if (!reason.empty())
        return nullptr;
    auto reader = std::make_shared<ofdBase::OFDReader>(folder);
    std::vector<std::string> repeated;
    // The warning shows the entry's name, while the reader gets the entry's path as a repeated
    // file.
    for (const ofdZlib::PackageExtraction::RepeatedEntry& entry : extraction->RepeatedEntries()) {
        reader->GetDiagnostics().Add(ofdBase::Warning::Kind::EntryRepeated, 0,
                                     "压缩包中有多个名为 " + entry.name + " 的条目，只读取了最后一个");
        repeated.push_back(entry.path);
    }
    reader->SetRepeatedFiles(std::move(repeated));
    // Both lambdas capture the shared_ptr by value, so the extraction lives as long as the reader
    // keeps its fetcher, beyond this call.
    reader->SetPartFetcher({[extraction](const std::string& path) { return extraction->Ensure(path); },
                            [extraction](const std::string& path, size_t count, std::string& start) {
                                return extraction->Peek(path, count, start);
                            }});
    if (reader->PraseOFD())
        return reader;
    // Only TooManyPages gets its own message; every other load error is reported as a missing
    // readable Document.xml.
    if (reader->GetLoadError() == ofdBase::OFDReader::LoadError::TooManyPages)
        reason = "解析失败，页数过多（超过 " + std::to_string(ofdBase::OFDReader::kMaxPages) + " 页）";
    else
        reason = "解析失败，缺少可读的文档（Document.xml）";
    return nullptr;
}

}  // namespace ofdSession
