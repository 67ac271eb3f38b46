/*
 * Fills and reads the value classes of the OFD document model. Each Init stores its texts as
 * given, and each GetOFDElementText or GetOFDElementAttr maps an element or attribute name to one
 * stored string by exact, case-sensitive comparison. A null or unknown name gives an empty string.
 * Box texts stay unparsed until a getter asks for an ST_Box, and a parse failure there becomes a
 * default box rather than an exception. OFD::InitDocBody builds a DocInfo holding only the
 * document ID and copies it into the body.
 */
#include "DocumentModel.h"

#include <cstring>
#include <stdexcept>

namespace ofdBase {

namespace {

// True only for a non-null name equal to expected, so a null name never matches any case in the
// lookups below.
bool Is(const char* name, const char* expected)
{
    return name && std::strcmp(name, expected) == 0;
}

// A null pointer becomes an empty string; building std::string from a null pointer is undefined
// behaviour.
std::string OrEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

}  // namespace

void CT_DocInfo::Init(const std::string& docId, const std::string& creator, const std::string& creatorVersion,
                      const std::string& creationDate)
{
    m_docId = docId;
    m_creator = creator;
    m_creatorVersion = creatorVersion;
    m_creationDate = creationDate;
}

// Names compare case-sensitively, so "docid" falls through to the empty result.
std::string CT_DocInfo::GetOFDElementText(const char* name) const
{
    if (Is(name, "DocID"))
        return m_docId;
    if (Is(name, "Creator"))
        return m_creator;
    if (Is(name, "CreatorVersion"))
        return m_creatorVersion;
    if (Is(name, "CreationDate"))
        return m_creationDate;
    return {};
}

// Copies docInfo in, so later changes to the caller's object are not seen here.
void DocBody::Init(const std::string& docRoot, const std::string& signatures, const CT_DocInfo& docInfo)
{
    m_docRoot = docRoot;
    m_signatures = signatures;
    m_docInfo = docInfo;
}

std::string DocBody::GetOFDElementText(const char* name) const
{
    if (Is(name, "DocRoot"))
        return m_docRoot;
    if (Is(name, "Signatures"))
        return m_signatures;
    return {};
}

// Only Version and DocType count as attributes here; every other name, element names included,
// gives empty text.
std::string OFD::GetOFDElementAttr(const char* name) const
{
    if (Is(name, "Version"))
        return m_version;
    if (Is(name, "DocType"))
        return m_docType;
    return {};
}

// Creator, version and date keep the Init defaults, so a DocInfo built here answers those names
// with empty text.
void OFD::InitDocBody(const std::string& docId, const std::string& docRoot, const std::string& signatures)
{
    CT_DocInfo info;
    info.Init(docId);
    m_docBody.Init(docRoot, signatures, info);
}

// Any null pointer is stored as empty text, which BoxOf later turns into a default box if ST_Box
// rejects it.
void CT_PageArea::Init(const char* physical, const char* application, const char* content, const char* bleed)
{
    m_physical = OrEmpty(physical);
    m_application = OrEmpty(application);
    m_content = OrEmpty(content);
    m_bleed = OrEmpty(bleed);
}

std::string CT_PageArea::GetOFDElementText(const char* name) const
{
    if (Is(name, "PhysicalBox"))
        return m_physical;
    if (Is(name, "ApplicationBox"))
        return m_application;
    if (Is(name, "ContentBox"))
        return m_content;
    if (Is(name, "BleedBox"))
        return m_bleed;
    return {};
}

// Any std::exception thrown while parsing is swallowed; exceptions of other types still propagate
// to the caller.
ST_Box CT_PageArea::BoxOf(const std::string& text)
{
    try {
        return ST_Box(text);
    } catch (const std::exception&) {
        return ST_Box();
    }
}

void Page::Init(const std::string& id, const std::string& baseLoc)
{
    m_id = id;
    m_baseLoc = baseLoc;
}

std::string Page::GetOFDElementAttr(const char* name) const
{
    if (Is(name, "ID"))
        return m_id;
    if (Is(name, "BaseLoc"))
        return m_baseLoc;
    return {};
}

// Name and ZOrder are set empty, so calling this overload clears values an earlier four-argument
// call stored.
void CT_TemplatePage::Init(const std::string& id, const std::string& baseLoc)
{
    Init(id, "", "", baseLoc);
}

void CT_TemplatePage::Init(const std::string& id, const std::string& name, const std::string& zOrder,
                           const std::string& baseLoc)
{
    m_id = id;
    m_name = name;
    m_zOrder = zOrder;
    m_baseLoc = baseLoc;
}

// Both lists are cleared first, so a second Init replaces earlier resources. An empty location
// adds nothing, leaving the list empty rather than holding a blank entry. Template pages are left
// untouched.
void CT_CommonData::Init(const std::string& maxUnitId, const CT_PageArea& pageArea, const std::string& publicRes,
                         const std::string& documentRes)
{
    m_maxUnitId = maxUnitId;
    m_pageArea = pageArea;
    m_publicRes.clear();
    m_documentRes.clear();
    if (!publicRes.empty())
        m_publicRes.push_back(publicRes);
    if (!documentRes.empty())
        m_documentRes.push_back(documentRes);
}

// PageArea answers with the physical box text only. PublicRes and DocumentRes give the first entry
// of each list, as ST_Loc::GetLoc reports it.
std::string CT_CommonData::GetOFDElementText(const char* name) const
{
    if (Is(name, "MaxUnitID"))
        return m_maxUnitId;
    if (Is(name, "PageArea"))
        return m_pageArea.GetPhysicalBoxStr();
    if (Is(name, "PublicRes"))
        return GetPublicRes().GetLoc();
    if (Is(name, "DocumentRes"))
        return GetDocumentRes().GetLoc();
    return {};
}

}  // namespace ofdBase
