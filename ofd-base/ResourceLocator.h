#pragma once

#include "DocumentModel.h"
#include "Resources.h"

#include <string>

namespace ofdBase {

// Finds the files and definitions that page objects refer to by resource ID. Fonts and
// media are looked for in the folder their resource file names (its BaseLoc), then in the
// document folder's "Res", where most packages keep them.
class ResourceLocator {
public:
    void Init(const PublicRes* publicRes, const DocumentRes* documentRes, const Document* document);
    // The document folder, without a trailing "/".
    void SetBasePath(const std::string& path) { m_basePath = path; }
    // The package root; file names starting with "/" are taken from it.
    void SetPackageRoot(const std::string& root) { m_root = root; }

    std::string GetFontFile(const char* fontId) const;
    bool GetFontInfo(const char* fontId, Font& out) const;
    std::string GetMediaFile(const char* mediaId) const;
    // The medium with that ID; null when there is none.
    const CT_MultiMedia* GetMedia(const char* mediaId) const { return FindMedia(mediaId); }
    std::string GetPageContent(size_t index) const;
    const CT_DrawParam* GetDrawParam(const std::string& id) const;
    const CT_ColorSpace* GetColorSpace(const std::string& id) const;
    const CompositeGraphicUnit* GetCompositeUnit(const std::string& id) const;

private:
    const Font* FindFont(const char* id) const;
    const CT_MultiMedia* FindMedia(const char* id) const;
    std::string PathOf(const std::string& resFolder, const std::string& fileText, const std::string& legacy) const;

    const PublicRes* m_publicRes = nullptr;
    const DocumentRes* m_documentRes = nullptr;
    const Document* m_document = nullptr;
    std::string m_basePath;
    std::string m_root;
};

}  // namespace ofdBase
