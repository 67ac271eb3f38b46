#pragma once

#include "Element.h"
#include "ST_ID.h"

#include <string>
#include <vector>

namespace ofdBase {

// Destination types of a Goto: 0 XYZ, 1 Fit, 2 FitH, 3 FitV, 4 FitR; -1 unknown ("ERROR").
class DestType {
public:
    explicit DestType(int type = -1) : m_type(type) {}
    int GetValue() const { return m_type; }
    std::string ToString() const;
    // Exact, case-sensitive match of the five names; -1 otherwise.
    static DestType GetInstance(const std::string& text);

private:
    int m_type;
};

// Action events: 1 DO, 2 PO, 3 CLICK; anything else is "ERROR" and reads back as -1.
class EventType {
public:
    explicit EventType(int type = -1) : m_type(type) {}
    int GetValue() const { return m_type; }
    std::string ToString() const;
    static EventType GetInstance(const std::string& text);

private:
    int m_type;
};

// A Goto destination, "ofd:Dest": Type, PageID and the optional view numbers.
class OFDGotoTarget : public Element {
public:
    explicit OFDGotoTarget(const std::string& name) : Element(name, "") {}
    static class CT_Dest GetInstance(const Element& element);
};

class CT_Dest : public OFDGotoTarget {
public:
    CT_Dest();
    explicit CT_Dest(const Element& element);

    void SetType(const DestType& type);
    DestType GetType() const;
    void SetPageID(const ST_RefID& pageId);
    ST_RefID GetPageID() const;
    // Written with "%f"; the getters throw std::out_of_range for a missing attribute and
    // std::invalid_argument for an unparsable one.
    void SetLeft(double v);
    void SetRignt(double v);
    void SetTop(double v);
    void SetBottom(double v);
    void SetZoom(double v);
    double GetLeft() const;
    double GetRight() const;
    double GetTop() const;
    double GetBottom() const;
    double GetZoom() const;

private:
    void SetNumber(const std::string& name, double v);
    double GetNumber(const std::string& name) const;
};

// An action element ("ofd:Goto", "ofd:URI", ...); its target is its first child.
class OFDAction : public Element {
public:
    explicit OFDAction(const std::string& name) : Element(name, "") {}
    static class Goto GetInstance(const Element& element);
};

class Goto : public OFDAction {
public:
    Goto();
    explicit Goto(const CT_Dest& dest);
    void SetDest(const CT_Dest& dest);
    // The first target as a destination; std::out_of_range when there is none.
    CT_Dest GetTarget() const;
};

class CT_Action : public Element {
public:
    CT_Action();
    explicit CT_Action(const Element& element);
    CT_Action(const EventType& event, const OFDAction& action);

    void SetEvent(const EventType& event);
    EventType GetEvent() const;
    void SetAction(const OFDAction& action);
    // The first action child, "ofd:Goto" preferred; throws as Element::GetElement when none.
    Goto GetAction() const;
    void SetRegion() {}
    void GetRegion() const {}
};

class Actions : public Element {
public:
    Actions();
    explicit Actions(const Element& element);
    void AddAction(const CT_Action& action);
    std::vector<CT_Action> GetActions() const;
};

class CT_OutlineElem : public Element {
public:
    CT_OutlineElem();
    explicit CT_OutlineElem(const std::string& title);
    explicit CT_OutlineElem(const Element& element);

    void SetTitle(const std::string& title);
    std::string GetTitle() const;
    void SetCount(int count);
    int GetCount() const;
    void SetExpanded(bool expanded);
    bool GetExpanded() const;
    void SetActions(const Actions& actions);
    Actions GetActions() const;
    void AddOutlineElem(const CT_OutlineElem& child);
    std::vector<CT_OutlineElem> GetOutlineElems() const;
};

class Outlines : public Element {
public:
    Outlines();
    explicit Outlines(const Element& element);
    void AddOutlineElem(const CT_OutlineElem& entry);
    std::vector<CT_OutlineElem> GetOutlineElems() const;
};

}  // namespace ofdBase
