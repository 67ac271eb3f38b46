/*
 * Declares the document model an OFD package is read into. OFD holds the version, the document
 * type and a DocBody that locates the document root and signatures and carries a CT_DocInfo.
 * Document gathers its CT_CommonData (page area, resource lists, template pages), its pages, its
 * outline entries and its annotation and attachment locations. Each class keeps raw attribute and
 * element texts and converts them to ST_Loc, ST_ID or ST_Box only when a getter is called,
 * building a fresh value on every call. Objects are filled through Init, Add and Set calls and
 * answer the generic OFDElement lookups by name.
 */
#pragma once

#include "OFDElement.h"
#include "Outline.h"
#include "ST_Box.h"
#include "ST_ID.h"
#include "ST_Loc.h"

#include <string>
#include <vector>

namespace ofdBase {

class CT_DocInfo : public OFDElement {
public:
    // Only docId is required; the others default to empty, and each call overwrites all four
    // fields.
    void Init(const std::string& docId, const std::string& creator = "", const std::string& creatorVersion = "",
              const std::string& creationDate = "");
    std::string GetOFDElementName() const override { return "ofd:DocInfo"; }
    // Answers DocID, Creator, CreatorVersion and CreationDate; any other name gives empty text.
    std::string GetOFDElementText(const char* name) const override;
    const std::string& GetDocID() const { return m_docId; }

private:
    std::string m_creator;
    std::string m_creatorVersion;
    std::string m_creationDate;
    std::string m_docId;
};

class DocBody : public OFDElement {
public:
    void Init(const std::string& docRoot, const std::string& signatures, const CT_DocInfo& docInfo);
    std::string GetOFDElementName() const override { return "ofd:DocBody"; }
    std::string GetOFDElementText(const char* name) const override;
    // Builds a new ST_Loc from the stored text on every call; the text is "DocRoot" until Init
    // replaces it.
    ST_Loc GetDocRoot() const { return ST_Loc(m_docRoot); }
    ST_Loc GetSignatures() const { return ST_Loc(m_signatures); }
    const CT_DocInfo& GetDocInfo() const { return m_docInfo; }

private:
    // Default root text, used while Init has not been called.
    std::string m_docRoot = "DocRoot";
    std::string m_signatures;
    CT_DocInfo m_docInfo;
};

class OFD : public OFDElement {
public:
    std::string GetOFDElementName() const override { return "ofd:OFD"; }
    std::string GetOFDElementAttr(const char* name) const override;
    // Replaces the whole body, including its DocInfo, which then holds only docId.
    void InitDocBody(const std::string& docId, const std::string& docRoot, const std::string& signatures);
    const DocBody& GetDocBody() const { return m_docBody; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetDocType() const { return m_docType; }

private:
    // Defaults reported by GetOFDElementAttr for Version and DocType; nothing in this class
    // changes them.
    std::string m_version = "1.0";
    std::string m_docType = "OFD";
    DocBody m_docBody;
};

// The four boxes of a page area, kept as written (millimetres).
class CT_PageArea : public OFDElement {
public:
    // Any argument may be null and is stored as empty text.
    void Init(const char* physical, const char* application, const char* content, const char* bleed);
    std::string GetOFDElementName() const override { return "ofd:PageArea"; }
    std::string GetOFDElementText(const char* name) const override;
    // A box text that does not parse gives an all-zero box.
    ST_Box GetPhysicalBox() const { return BoxOf(m_physical); }
    ST_Box GetApplicationBox() const { return BoxOf(m_application); }
    ST_Box GetContentBox() const { return BoxOf(m_content); }
    ST_Box GetBleedBox() const { return BoxOf(m_bleed); }
    const std::string& GetPhysicalBoxStr() const { return m_physical; }
    // Stores the text unchecked; a text that does not parse shows up only later, as the default
    // box from GetPhysicalBox.
    void SetPhysicalBoxStr(const std::string& text) { m_physical = text; }

private:
    static ST_Box BoxOf(const std::string& text);

    std::string m_physical;
    std::string m_application;
    std::string m_content;
    std::string m_bleed;
};

class Page : public OFDElement {
public:
    void Init(const std::string& id, const std::string& baseLoc);
    std::string GetOFDElementName() const override { return "ofd:Page"; }
    std::string GetOFDElementAttr(const char* name) const override;
    // Converted from the stored ID text on every call.
    ST_ID GetID() const { return ST_ID(m_id); }
    ST_Loc GetBaseLoc() const { return ST_Loc(m_baseLoc); }
    const std::string& GetBaseLocStr() const { return m_baseLoc; }

private:
    std::string m_id;
    std::string m_baseLoc;
};

class CT_TemplatePage : public OFDElement {
public:
    // Leaves Name and ZOrder empty.
    void Init(const std::string& id, const std::string& baseLoc);
    void Init(const std::string& id, const std::string& name, const std::string& zOrder, const std::string& baseLoc);
    ST_ID GetID() const { return ST_ID(m_id); }
    const std::string& GetIdStr() const { return m_id; }
    const std::string& GetPageName() const { return m_name; }
    // Kept as the raw attribute text; nothing here checks or converts it.
    const std::string& GetZOrder() const { return m_zOrder; }
    ST_Loc GetBaseLoc() const { return ST_Loc(m_baseLoc); }
    const std::string& GetBaseLocStr() const { return m_baseLoc; }

private:
    std::string m_id;
    std::string m_name;
    std::string m_zOrder;
    std::string m_baseLoc;
};

class CT_CommonData : public OFDElement {
public:
    void Init(const std::string& maxUnitId, const CT_PageArea& pageArea, const std::string& publicRes,
              const std::string& documentRes);
    std::string GetOFDElementName() const override { return "ofd:CommonData"; }
    std::string GetOFDElementText(const char* name) const override;
    // Appends without checking for a repeated ID, so duplicates are kept in insertion order.
    void AddTemplatePage(const CT_TemplatePage& page) { m_templatePages.push_back(page); }
    const std::vector<CT_TemplatePage>& GetTemplatePages() const { return m_templatePages; }
    // Parsed from the stored text on every call.
    ST_ID GetMaxUnitID() const { return ST_ID(m_maxUnitId); }
    const CT_PageArea& GetPageArea() const { return m_pageArea; }
    // The first resource file of each kind, as written.
    ST_Loc GetPublicRes() const { return ST_Loc(m_publicRes.empty() ? "" : m_publicRes.front()); }
    ST_Loc GetDocumentRes() const { return ST_Loc(m_documentRes.empty() ? "" : m_documentRes.front()); }
    // Every resource file of each kind, in document order.
    const std::vector<std::string>& GetPublicResList() const { return m_publicRes; }
    const std::vector<std::string>& GetDocumentResList() const { return m_documentRes; }
    // Adds after any location given to Init. Init clears both lists, so call it before these Add
    // calls or their entries are lost.
    void AddPublicRes(const std::string& loc) { m_publicRes.push_back(loc); }
    void AddDocumentRes(const std::string& loc) { m_documentRes.push_back(loc); }
    const std::string& GetPhysicalBoxStr() const { return m_pageArea.GetPhysicalBoxStr(); }
    // Writes through to the stored page area, changing only its physical box text.
    void SetPhysicalBoxStr(const std::string& text) { m_pageArea.SetPhysicalBoxStr(text); }

private:
    std::string m_maxUnitId;
    CT_PageArea m_pageArea;
    std::vector<std::string> m_publicRes;
    std::vector<std::string> m_documentRes;
    std::vector<CT_TemplatePage> m_templatePages;
};

class Document : public OFDElement {
public:
    std::string GetOFDElementName() const override { return "ofd:Document"; }
    // Copies the common data, so later changes to the caller's object do not reach this document.
    void Init(const CT_CommonData& commonData) { m_commonData = commonData; }
    const CT_CommonData& GetCommonData() const { return m_commonData; }
    const std::vector<Page>& GetPages() const { return m_pages; }
    // Pages keep insertion order; ReservePages only preallocates and adds no pages.
    void AddPage(Page page) { m_pages.push_back(std::move(page)); }
    void ReservePages(size_t count) { m_pages.reserve(count); }
    void AddOutlineElem(const CT_OutlineElem& entry) { m_outlines.AddOutlineElem(entry); }
    const Outlines& GetOutlines() const { return m_outlines; }
    // Empty until set; no check is made that the location exists.
    void SetAnnotationsPath(const ST_Loc& loc) { m_annotations = loc; }
    const ST_Loc& GetAnnotationsPath() const { return m_annotations; }
    void SetAttachmentsPath(const ST_Loc& loc) { m_attachments = loc; }
    const ST_Loc& GetAttachmentsPath() const { return m_attachments; }
    // Reads through the common data to the page area's physical box text, unparsed.
    const std::string& GetPhysicalBoxStr() const { return m_commonData.GetPhysicalBoxStr(); }

private:
    CT_CommonData m_commonData;
    Outlines m_outlines;
    std::vector<Page> m_pages;
    ST_Loc m_annotations;
    ST_Loc m_attachments;
};

}  // namespace ofdBase
