/*
 * Declares the records a resource file can list (fonts, multimedia, composite graphic units,
 * colour spaces and drawing parameters) and CT_Res, which keeps each kind in its own vector in the
 * order added. The Add methods push copies, so changing a record after adding it leaves the listed
 * one as it was. Font and CT_MultiMedia carry a ResFolder that callers set on their own. The path
 * getters shown here build "/Res/"-based paths from the stored file text and do not read that
 * folder. PublicRes and DocumentRes differ from CT_Res only in that DocumentRes reports its own
 * element name.
 */
#pragma once

#include "GraphicUnits.h"
#include "OFDElement.h"
#include "PageContent.h"
#include "Units.h"

#include <string>
#include <vector>

namespace ofdBase {

// Resources know the folder their files are looked for in: the folder of the resource
// file that lists them joined with that file's BaseLoc (full path, no trailing "/").
// It stays empty for resources built in code; look-ups then use the "Res" folder.

class Font : public OFDElement {
public:
    void Init(const std::string& name, const std::string& familyName, const std::string& id);
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetFamilyName() const { return m_familyName; }
    void SetFamilyName(const std::string& family) { m_familyName = family; }
    // "/Res/" + the FontFile text.
    std::string GetFontFile() const { return GetBaseLoc() + m_fontFile; }
    // This is a fixed "/Res/" whatever m_resFolder holds. GetFontFile prepends it, so a FontFile
    // text "f.ttf" gives "/Res/f.ttf".
    std::string GetBaseLoc() const { return "/Res/"; }
    const std::string& GetFontFileText() const { return m_fontFile; }
    void SetFontFile(const std::string& text) { m_fontFile = text; }
    const std::string& GetID() const { return m_id; }
    void SetID(const std::string& id) { m_id = id; }
    const std::string& GetResFolder() const { return m_resFolder; }
    void SetResFolder(const std::string& folder) { m_resFolder = folder; }

private:
    std::string m_name;
    std::string m_familyName;
    std::string m_fontFile;
    std::string m_id;
    // It stays empty until SetResFolder is called, and no getter in this class uses it to build a
    // path.
    std::string m_resFolder;
};

class CT_MultiMedia : public OFDElement {
public:
    void Init(const std::string& id, const std::string& format, const std::string& type, const std::string& mediaFile);
    std::string GetOFDElementName() const override { return "ofd:MultiMedia"; }
    std::string GetOFDElementText(const char* name) const override;
    std::string GetOFDElementAttr(const char* name) const override;
    // This is the same fixed "/Res/" as Font::GetBaseLoc. GetMediaFile builds its path on its own
    // and does not call this.
    std::string GetBasePath() const override { return "/Res/"; }
    const std::string& GetID() const { return m_id; }
    const std::string& GetFormat() const { return m_format; }
    const std::string& GetType() const { return m_type; }
    // "/" + text when the text starts with "Res/", otherwise "/Res/" + text.
    std::string GetMediaFile() const;
    // This is the MediaFile text as given to Init, the same value GetOFDElementText("MediaFile")
    // answers.
    const std::string& GetMediaFileText() const { return m_mediaFile; }
    const std::string& GetResFolder() const { return m_resFolder; }
    void SetResFolder(const std::string& folder) { m_resFolder = folder; }

private:
    std::string m_id;
    std::string m_format;
    std::string m_type;
    std::string m_mediaFile;
    std::string m_resFolder;
};

// A colour space resource: Type (GRAY, RGB, CMYK), bits per component, profile file.
struct CT_ColorSpace {
    const std::string& GetID() const { return id; }
    std::string id;
    std::string type;
    // It is 8 when the record is built without a value.
    int bitsPerComponent = 8;
    std::string profile;
};

// Shared drawing parameters that objects refer to by DrawParam.
struct CT_DrawParam {
    const std::string& GetID() const { return id; }
    std::string id;
    std::string relative;
    double lineWidth = kDefaultLineWidthMm;
    std::string join;
    std::string cap;
    double miterLimit = 4.234;
    // An empty optional means the parameter carries no fill colour. The same holds for strokeColor
    // and the stroke colour.
    std::optional<CT_Color> fillColor;
    std::optional<CT_Color> strokeColor;
};

class CT_VectorG : public OFDElement {
public:
    void Init(double width, double height);
    double GetWidth() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double GetHeight() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    const CT_PageBlock& GetContent() const { return m_content; }
    void setContent(const CT_PageBlock& content) { m_content = content; }
    ST_RefID GetThumbnail() const { return m_thumbnail; }
    void setThumbnail(const ST_RefID& id) { m_thumbnail = id; }
    ST_RefID GetSubstitution() const { return m_substitution; }
    void setSubstitution(const ST_RefID& id) { m_substitution = id; }

private:
    // Width and height start at -1 until Init or the setters give a value, so a negative size
    // shows that none was set.
    double m_width = -1;
    double m_height = -1;
    CT_PageBlock m_content;
    ST_RefID m_thumbnail;
    ST_RefID m_substitution;
};

// A CT_VectorG with its own string ID. CT_Res keeps this type in its graphic unit list.
class CompositeGraphicUnit : public CT_VectorG {
public:
    const std::string& GetID() const { return m_id; }
    void SetID(const std::string& id) { m_id = id; }

private:
    std::string m_id;
};

// Everything a resource file can list. A package may put any kind of resource in
// either resource file, so both kinds of file are read alike.
class CT_Res : public OFDElement {
public:
    std::string GetOFDElementAttr(const char* name) const override;
    // Only the BaseLoc is set; the resource lists keep whatever they already hold.
    void Init(const std::string& baseLoc) { m_baseLoc = baseLoc; }
    const std::string& GetBaseLoc() const { return m_baseLoc; }

    void AddFont(const Font& font) { m_fonts.push_back(font); }
    const std::vector<Font>& GetFontList() const { return m_fonts; }
    void AddMediaInfo(const CT_MultiMedia& media) { m_media.push_back(media); }
    // It does the same as AddMediaInfo: both append to the one media list.
    void AddMultiMedia(const CT_MultiMedia& media) { AddMediaInfo(media); }
    const std::vector<CT_MultiMedia>& GetMediaList() const { return m_media; }
    void AddCompositeGraphicUnit(const CompositeGraphicUnit& unit) { m_units.push_back(unit); }
    const std::vector<CompositeGraphicUnit>& GetCompositeGraphicUnits() const { return m_units; }
    void AddColorSpace(const CT_ColorSpace& space) { m_colorSpaces.push_back(space); }
    const std::vector<CT_ColorSpace>& GetColorSpaces() const { return m_colorSpaces; }
    void AddDrawParam(const CT_DrawParam& param) { m_drawParams.push_back(param); }
    const std::vector<CT_DrawParam>& GetDrawParams() const { return m_drawParams; }

private:
    // GetOFDElementAttr("BaseLoc") answers this value. It is empty until Init.
    std::string m_baseLoc;
    std::vector<Font> m_fonts;
    std::vector<CT_MultiMedia> m_media;
    std::vector<CompositeGraphicUnit> m_units;
    std::vector<CT_ColorSpace> m_colorSpaces;
    std::vector<CT_DrawParam> m_drawParams;
};

// Adds no members or overrides to CT_Res.
class PublicRes : public CT_Res {};

class DocumentRes : public CT_Res {
public:
    // This is the only override of the pair; PublicRes keeps whatever name it inherits.
    std::string GetOFDElementName() const override { return "DocumentRes"; }
};

}  // namespace ofdBase
