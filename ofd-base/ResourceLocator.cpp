/*
 * Answers the resource look-ups of page objects. FindById searches two resource sets in a fixed
 * order: public first for fonts, draw parameters and colour spaces, document first for media and
 * composite units. PathOf turns a resource's file name into a path that exists where possible.
 * Look-ups give null or empty until Init supplies the resource sets, and file paths also depend on
 * SetPackageRoot and SetBasePath.
 */
#include "ResourceLocator.h"

#include "PackageLoc.h"

namespace ofdBase {

namespace {

// The first entry with that ID in the public, then the document resources.
template <typename T, typename List>
const T* FindById(const CT_Res* first, const CT_Res* second, List (CT_Res::*list)() const, const std::string& id)
{
    for (const CT_Res* res : {first, second}) {
        // Either resource set may be null; a null one is skipped.
        if (!res)
            continue;
        for (const T& item : (res->*list)()) {
            if (item.GetID() == id)
                return &item;
        }
    }
    return nullptr;
}

}  // namespace

void ResourceLocator::Init(const PublicRes* publicRes, const DocumentRes* documentRes, const Document* document)
{
    m_publicRes = publicRes;
    m_documentRes = documentRes;
    m_document = document;
}

const Font* ResourceLocator::FindFont(const char* id) const
{
    // A null id gives null rather than being turned into a string.
    return id ? FindById<Font>(m_publicRes, m_documentRes, &CT_Res::GetFontList, id) : nullptr;
}

const CT_MultiMedia* ResourceLocator::FindMedia(const char* id) const
{
    // Media search the document resources first, the reverse of fonts.
    return id ? FindById<CT_MultiMedia>(m_documentRes, m_publicRes, &CT_Res::GetMediaList, id) : nullptr;
}

std::string ResourceLocator::PathOf(const std::string& resFolder, const std::string& fileText,
                                    const std::string& legacy) const
{
    // With no BaseLoc folder there is no declared path, and only the Res fallback is tried.
    const std::string declared = resFolder.empty() ? std::string() : ResolveLoc(m_root, resFolder, fileText);
    // `legacy` is "/Res/..." below the document folder, not a location from the package root.
    const std::string inRes = ResolveLoc(m_root, m_basePath, legacy.substr(1));
    // Exact regular files are tried first, declared before Res. Only when neither exists is each
    // candidate tried ignoring case.
    for (const std::string& candidate : {declared, inRes}) {
        if (!candidate.empty() && IsRegularFile(candidate))
            return candidate;
    }
    for (const std::string& candidate : {declared, inRes}) {
        const std::string found = candidate.empty() ? std::string() : FindIgnoringCase(m_root, candidate);
        if (!found.empty())
            return found;
    }
    // When nothing exists either way, the declared path (or the Res one when there is none) is
    // returned unchecked.
    return declared.empty() ? inRes : declared;
}

std::string ResourceLocator::GetFontFile(const char* fontId) const
{
    const Font* font = FindFont(fontId);
    // A font with no font file gives empty rather than a Res path.
    if (!font || font->GetFontFileText().empty())
        return {};
    return PathOf(font->GetResFolder(), font->GetFontFileText(), font->GetFontFile());
}

bool ResourceLocator::GetFontInfo(const char* fontId, Font& out) const
{
    const Font* font = FindFont(fontId);
    // `out` is left untouched when no font has that ID.
    if (font)
        out = *font;
    return font != nullptr;
}

std::string ResourceLocator::GetMediaFile(const char* mediaId) const
{
    const CT_MultiMedia* media = FindMedia(mediaId);
    if (!media || media->GetMediaFileText().empty())
        return {};
    return PathOf(media->GetResFolder(), media->GetMediaFileText(), media->GetMediaFile());
}

std::string ResourceLocator::GetPageContent(size_t index) const
{
    // Returns empty when there is no document or the index is past the last page.
    if (!m_document || index >= m_document->GetPages().size())
        return {};
    // The page's BaseLoc as written, not resolved to a full path.
    return m_document->GetPages()[index].GetBaseLoc().GetLoc();
}

const CT_DrawParam* ResourceLocator::GetDrawParam(const std::string& id) const
{
    return FindById<CT_DrawParam>(m_publicRes, m_documentRes, &CT_Res::GetDrawParams, id);
}

const CT_ColorSpace* ResourceLocator::GetColorSpace(const std::string& id) const
{
    return FindById<CT_ColorSpace>(m_publicRes, m_documentRes, &CT_Res::GetColorSpaces, id);
}

const CompositeGraphicUnit* ResourceLocator::GetCompositeUnit(const std::string& id) const
{
    return FindById<CompositeGraphicUnit>(m_documentRes, m_publicRes, &CT_Res::GetCompositeGraphicUnits, id);
}

}  // namespace ofdBase
