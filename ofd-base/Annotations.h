#pragma once

#include "Element.h"
#include "GraphicUnits.h"
#include "ST_Box.h"
#include "ST_ID.h"
#include "ST_Loc.h"

#include <map>
#include <string>
#include <vector>

namespace ofdBase {

// Annotation kinds: 0 Link, 1 Path, 2 Highlight, 3 Stamp, 4 Watermark; -1 unknown ("ERROR").
class AnnotType {
public:
    explicit AnnotType(int type = -1) : m_type(type) {}
    int GetValue() const { return m_type; }
    std::string ToString() const;
    // Exact, case-sensitive match of the five names; -1 otherwise.
    static int GetInstance(const std::string& text);

private:
    int m_type;
};

// One entry of the annotation index: a page and the location of its annotation file.
class AnnPage : public Element {
public:
    AnnPage();
    explicit AnnPage(const Element& element) : Element(element) {}
    void SetPageID(const ST_RefID& pageId);
    ST_RefID GetPageID() const;
    void SetFileLoc(const ST_Loc& loc);
    // Throws std::invalid_argument when the entry has no location.
    ST_Loc GetFileLoc() const;
};

class Annotations : public Element {
public:
    Annotations();
    void AddPage(const AnnPage& page) { AddElement(page); }
    std::vector<AnnPage> GetPages() const;
};

// What an annotation looks like: a composite object placed in a box (millimetres).
class Appearance : public Element {
public:
    Appearance();
    explicit Appearance(const Element& element);
    explicit Appearance(const ST_Box& boundary);
    void SetBoundary(const ST_Box& boundary);
    ST_Box GetBoundary() const;
    void SetCompositeObject(const CompositeObject& object);
    // The first composite object; std::invalid_argument when there is none.
    CompositeObject GetCompositeObject() const;
};

class Annot : public Element {
public:
    Annot();
    explicit Annot(const Element& element);

    void SetID(const ST_ID& id);
    ST_ID GetID() const;
    void SetType(const AnnotType& type);
    int GetType() const;
    void SetCreator(const std::string& creator) { AddAttribute("Creator", creator); }
    std::string GetCreator() const { return GetAttribute("Creator"); }
    void SetLastModDate(const std::string& date) { AddAttribute("LastModDate", date); }
    std::string GetLastModDate() const { return GetAttribute("LastModDate"); }
    void SetSubtype(const std::string& subtype) { AddAttribute("Subtype", subtype); }
    std::string GetSubtype() const { return GetAttribute("Subtype"); }

    void SetVisible(bool on) { SetFlag("Visible", on); }
    void SetVisible(const std::string& text) { SetFlag("Visible", text == "true"); }
    bool GetVisible() const { return GetFlag("Visible"); }
    void SetPrint(bool on) { SetFlag("Print", on); }
    void SetPrint(const std::string& text) { SetFlag("Print", text == "true"); }
    bool GetPrint() const { return GetFlag("Print"); }
    void SetNoZoom(bool on) { SetFlag("NoZoom", on); }
    void SetNoZoom(const std::string& text) { SetFlag("NoZoom", text == "true"); }
    bool GetNoZoom() const { return GetFlag("NoZoom"); }
    void SetNoRotate(bool on) { SetFlag("NoRotate", on); }
    void SetNoRotate(const std::string& text) { SetFlag("NoRotate", text == "true"); }
    bool GetNoRotate() const { return GetFlag("NoRotate"); }
    void SetReadOnly(bool on) { SetFlag("ReadOnly", on); }
    void SetReadOnly(const std::string& text) { SetFlag("ReadOnly", text == "true"); }
    bool GetReadOnly() const { return GetFlag("ReadOnly"); }

    void SetRemark(const std::string& remark) { AddAttribute("Remark", remark); }
    std::string GetRemaek() const { return GetAttribute("Remark"); }

    void AddParameter(const std::string& name, const std::string& value);
    // Later parameters of the same name replace earlier ones.
    std::map<std::string, std::string> GetParameters() const;

    void SetAppearance(const Appearance& appearance) { SetElement(appearance); }
    // The appearance, or an empty one when there is none.
    Appearance GetAppearance() const;

private:
    void SetFlag(const char* name, bool on) { AddAttribute(name, on ? "true" : "false"); }
    bool GetFlag(const char* name) const { return GetAttribute(name) == "true"; }
};

// The annotations of one page's annotation file, in file order.
class PageAnnot : public Element {
public:
    PageAnnot();
    explicit PageAnnot(const Element& element);
    void AddAnnot(const Annot& annot) { AddElement(annot); }
    std::vector<Annot> GetAnnots() const;
};

}  // namespace ofdBase
