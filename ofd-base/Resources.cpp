/*
 * Fills resource records from parsed values and answers element-text and attribute queries by
 * exact, case-sensitive name. A null or unknown name gives an empty string.
 */
#include "Resources.h"

#include <cstring>

namespace ofdBase {

void Font::Init(const std::string& name, const std::string& familyName, const std::string& id)
{
    m_name = name;
    m_familyName = familyName;
    m_id = id;
}

void CT_MultiMedia::Init(const std::string& id, const std::string& format, const std::string& type,
                         const std::string& mediaFile)
{
    m_id = id;
    m_format = format;
    m_type = type;
    m_mediaFile = mediaFile;
}

std::string CT_MultiMedia::GetOFDElementText(const char* name) const
{
    return name && std::strcmp(name, "MediaFile") == 0 ? m_mediaFile : std::string();
}

std::string CT_MultiMedia::GetOFDElementAttr(const char* name) const
{
    if (!name)
        return {};
    if (std::strcmp(name, "Format") == 0)
        return m_format;
    if (std::strcmp(name, "ID") == 0)
        return m_id;
    if (std::strcmp(name, "Type") == 0)
        return m_type;
    return {};
}

std::string CT_MultiMedia::GetMediaFile() const
{
    // compare with a count past the end only compares what is there, so a text shorter than four
    // characters falls through. For example, "Res/a.png" gives "/Res/a.png" and "img/a.png" gives
    // "/Res/img/a.png".
    if (m_mediaFile.compare(0, 4, "Res/") == 0)
        return "/" + m_mediaFile;
    return "/Res/" + m_mediaFile;
}

void CT_VectorG::Init(double width, double height)
{
    m_width = width;
    m_height = height;
}

std::string CT_Res::GetOFDElementAttr(const char* name) const
{
    return name && std::strcmp(name, "BaseLoc") == 0 ? m_baseLoc : std::string();
}

}  // namespace ofdBase
