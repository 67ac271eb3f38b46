/*
 * Resolves package locations to full paths in two stages. LocPath and LocBase join a location onto
 * the package root or a base folder as text only, and they keep ".." from climbing above the root.
 * ResolveLoc then checks the file system and falls back to an entry that matches ignoring letter
 * case. SegmentPath keeps the joined path as one string plus the offset of each segment, so ".."
 * is a plain truncation. LocBase splits the root and the base once and copies those SegmentPaths
 * for each location.
 */
#include "PackageLoc.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "FolderListing.h"
#include "ZipEntryName.h"

namespace ofdBase {

namespace {

// A path built segment by segment, "/" between them (and before the first in an absolute
// path); ".." takes the last one back. Kept as one string: a long document resolves a
// location for each of its pages.
class SegmentPath {
public:
    explicit SegmentPath(bool absolute) : m_absolute(absolute) {}

    // Appends the segments of `path`, resolving "." and "..". False when ".." would climb
    // above the first `floor` segments.
    bool Append(const std::string& path, size_t floor)
    {
        size_t start = 0;
        // The `<=` lets the loop reach the piece after a trailing "/", which is empty and skipped:
        // "a/" yields "a", then an empty segment.
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string_view segment(path.data() + start, end - start);
            if (segment == "..") {
                // `floor` is the root's segment count. With floor 2 and root /p/q, one ".." from
                // /p/q/x gives /p/q, and a second ".." returns false. On false the text is left
                // part-built, so callers work on a copy.
                if (m_starts.size() <= floor)
                    return false;
                // Each start points at the segment's own "/", so truncating there also drops the
                // separator.
                m_text.resize(m_starts.back());
                m_starts.pop_back();
            } else if (!segment.empty() && segment != ".") {
                m_starts.push_back(m_text.size());
                // A relative path gets no leading separator ("a" then "b" gives "a/b"), while an
                // absolute one gives "/a/b".
                if (!m_text.empty() || m_absolute)
                    m_text += '/';
                m_text += segment;
            }
            start = end + 1;
        }
        return true;
    }

    size_t Count() const { return m_starts.size(); }
    std::vector<std::string> Segments() const
    {
        std::vector<std::string> segments;
        for (size_t i = 0; i < m_starts.size(); ++i) {
            // Skips the stored "/" so each segment comes back bare; the first segment of a
            // relative path has none to skip.
            const size_t start = m_text[m_starts[i]] == '/' ? m_starts[i] + 1 : m_starts[i];
            const size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_text.size();
            segments.push_back(m_text.substr(start, end - start));
        }
        return segments;
    }
    const std::string& Text() const { return m_text; }

private:
    bool m_absolute;
    std::string m_text;
    std::vector<size_t> m_starts;  // where each segment starts in the text, its "/" included
};

// The package root as LocPath writes paths below it ("." and ".." resolved).
std::string RootPath(const std::string& packageRoot)
{
    // Writes the root the way LocBase does, so a root spelled "/tmp/./p" becomes "/tmp/p" and is
    // still a prefix of the paths built below it.
    SegmentPath root(!packageRoot.empty() && packageRoot[0] == '/');
    root.Append(packageRoot, 0);
    return root.Text();
}

}  // namespace

std::string ResolveLoc(const std::string& packageRoot, const std::string& baseFolder, const std::string& loc)
{
    const std::string path = LocPath(packageRoot, baseFolder, loc);
    // An empty path or root skips the file-system look-up entirely.
    return path.empty() || packageRoot.empty() ? path : ExistingIgnoringCase(RootPath(packageRoot), path);
}

std::string LocPath(const std::string& packageRoot, const std::string& baseFolder, const std::string& loc)
{
    return LocBase(packageRoot, baseFolder).Path(loc);
}

struct LocBase::Paths {
    SegmentPath root;
    SegmentPath base;
};

LocBase::LocBase(const std::string& packageRoot, const std::string& baseFolder)
{
    // With no package root, the base folder decides whether built paths are absolute.
    const std::string& anchor = packageRoot.empty() ? baseFolder : packageRoot;
    SegmentPath root(!anchor.empty() && anchor[0] == '/');
    root.Append(packageRoot, 0);
    SegmentPath base = root;
    // The base folder must begin with the root's text, and the rest is appended with the root's
    // segments as the floor. A base folder that climbs out of the root therefore makes every
    // relative location give an empty path.
    const bool insideRoot = baseFolder.compare(0, packageRoot.size(), packageRoot) == 0;
    m_baseInside = insideRoot && base.Append(baseFolder.substr(packageRoot.size()), root.Count());
    // Held const and shared, so copies of a LocBase reuse the split paths instead of copying them.
    m_paths = std::make_shared<const Paths>(Paths{root, base});
}

std::string LocBase::Path(const std::string& loc) const
{
    if (loc.empty())
        return {};
    // "/x" starts from the root and "x" from the base. For example, with root /p and base
    // /p/Doc_0, "../Res/a.png" gives /p/Res/a.png, while "../../a" would climb above /p and gives
    // empty.
    const bool fromRoot = loc[0] == '/';
    if (!fromRoot && !m_baseInside)
        return {};
    SegmentPath path = fromRoot ? m_paths->root : m_paths->base;
    return path.Append(loc, m_paths->root.Count()) ? path.Text() : std::string();
}

std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // For example, /p/Doc_0/Document.xml gives /p/Doc_0, and a name with no slash is returned
    // whole.
    return slash == std::string::npos ? path : path.substr(0, slash);
}

namespace {

// The entry of `folder` named `name` ignoring case; empty when none.
std::string MatchInFolder(const std::string& folder, const std::string& name)
{
    ofdZlib::FolderListing listing;
    if (!ofdZlib::ListFolder(folder, listing))
        return {};
    const std::string wanted = ofdZlib::LowerCaseName(name);
    // Folders are checked before files, and the first match in listing order wins.
    for (const auto* names : {&listing.dirs, &listing.files}) {
        for (const std::string& entry : *names) {
            if (ofdZlib::LowerCaseName(entry) == wanted)
                return entry;
        }
    }
    return {};
}

// The entry below `packageRoot` matching `path` segment by segment ignoring case; empty when none.
std::string MatchIgnoringCase(const std::string& packageRoot, const std::string& path)
{
    // Only the part of the path after the root's text is matched by segment.
    if (packageRoot.empty() || path.compare(0, packageRoot.size(), packageRoot) != 0)
        return {};
    SegmentPath below(false);
    // A floor of 0 makes any ".." that would climb above the root fail the match.
    if (!below.Append(path.substr(packageRoot.size()), 0))
        return {};
    std::string found = packageRoot;
    for (const std::string& segment : below.Segments()) {
        const std::string entry = MatchInFolder(found, segment);
        if (entry.empty())
            return {};
        // Each segment is looked up inside the folder found so far, so every level may differ in
        // case: /p/doc_0/RES can match /p/Doc_0/Res.
        found += "/" + entry;
    }
    return found;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FindIgnoringCase(const std::string& packageRoot, const std::string& path)
{
    const std::string found = MatchIgnoringCase(packageRoot, path);
    // Unlike ExistingIgnoringCase, a match that is a folder is rejected.
    return IsRegularFile(found) ? found : std::string();
}

std::string ExistingIgnoringCase(const std::string& packageRoot, const std::string& path)
{
    // An exact hit needs no folder listing; when nothing matches ignoring case either, `path`
    // comes back unchanged.
    if (path.empty() || Exists(path))
        return path;
    const std::string found = MatchIgnoringCase(packageRoot, path);
    return found.empty() ? path : found;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace ofdBase
