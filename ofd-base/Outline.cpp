/*
 * Gives typed views of OFD outline and action XML over the generic Element tree. Each class is an
 * Element with a fixed tag and holds its data only as attributes and child elements, so setters
 * write attributes and getters parse them again on each call. Enumerated attributes, destination
 * type and event type, pass through small value-to-text tables, with "ERROR" and -1 for anything
 * outside them. Child lists come back as vectors of views built from the matching child elements.
 */
#include "Outline.h"

#include "STBase.h"

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace ofdBase {

namespace {

struct NamedValue {
    int value;
    const char* text;
};

const NamedValue kDestTypes[] = {{0, "XYZ"}, {1, "Fit"}, {2, "FitH"}, {3, "FitV"}, {4, "FitR"}};
const NamedValue kEventTypes[] = {{1, "DO"}, {2, "PO"}, {3, "CLICK"}};

// Linear search in which the first match wins. Example: TextOf(kDestTypes, 2) gives "FitH", and 7
// gives "ERROR".
template <size_t N>
std::string TextOf(const NamedValue (&table)[N], int value)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [value](const NamedValue& entry) { return entry.value == value; });
    return found == std::end(table) ? "ERROR" : found->text;
}

template <size_t N>
int ValueOf(const NamedValue (&table)[N], const std::string& text)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [&text](const NamedValue& entry) { return text == entry.text; });
    return found == std::end(table) ? -1 : found->value;
}

// Every action element name SetAction removes before adding, so exactly one action child remains
// after it.
const std::vector<std::string> kActionNames = {"ofd:Goto", "ofd:URI", "ofd:Sound", "ofd:GotoA", "ofd:Movie"};

template <typename View>
std::vector<View> ViewsOf(const std::list<Element>& elements)
{
    return std::vector<View>(elements.begin(), elements.end());
}

}  // namespace

std::string DestType::ToString() const
{
    return TextOf(kDestTypes, m_type);
}

DestType DestType::GetInstance(const std::string& text)
{
    return DestType(ValueOf(kDestTypes, text));
}

std::string EventType::ToString() const
{
    return TextOf(kEventTypes, m_type);
}

EventType EventType::GetInstance(const std::string& text)
{
    return EventType(ValueOf(kEventTypes, text));
}

CT_Dest OFDGotoTarget::GetInstance(const Element& element)
{
    // Takes only the attributes, so the destination keeps Type, PageID and coordinates but no
    // children.
    CT_Dest dest;
    dest.SetAttributes(element.GetAttributes());
    return dest;
}

CT_Dest::CT_Dest() : OFDGotoTarget("ofd:Dest") {}

CT_Dest::CT_Dest(const Element& element) : CT_Dest()
{
    // Read through the tables, so an unknown Type becomes DestType(-1) and is stored back as
    // "ERROR". Left, Right, Top, Bottom and Zoom of the element are not carried over.
    SetType(DestType::GetInstance(element.GetAttribute("Type")));
    SetPageID(ST_RefID::GetInstance(element.GetAttribute("PageID")));
}

void CT_Dest::SetType(const DestType& type)
{
    AddAttribute("Type", type.ToString());
}

DestType CT_Dest::GetType() const
{
    return DestType::GetInstance(GetAttribute("Type"));
}

void CT_Dest::SetPageID(const ST_RefID& pageId)
{
    AddAttribute("PageID", pageId.ToString());
}

ST_RefID CT_Dest::GetPageID() const
{
    return ST_RefID::GetInstance(GetAttribute("PageID"));
}

void CT_Dest::SetLeft(double v) { SetNumber("Left", v); }
void CT_Dest::SetRignt(double v) { SetNumber("Right", v); }
void CT_Dest::SetTop(double v) { SetNumber("Top", v); }
void CT_Dest::SetBottom(double v) { SetNumber("Bottom", v); }
void CT_Dest::SetZoom(double v) { SetNumber("Zoom", v); }
double CT_Dest::GetLeft() const { return GetNumber("Left"); }
double CT_Dest::GetRight() const { return GetNumber("Right"); }
double CT_Dest::GetTop() const { return GetNumber("Top"); }
double CT_Dest::GetBottom() const { return GetNumber("Bottom"); }
double CT_Dest::GetZoom() const { return GetNumber("Zoom"); }

void CT_Dest::SetNumber(const std::string& name, double v)
{
    // Six decimals in fixed notation, with a point whatever the process locale.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6) << v;
    // Example: 12.5 is stored as "12.500000".
    AddAttribute(name, out.str());
}

double CT_Dest::GetNumber(const std::string& name) const
{
    // Looked up with at() rather than defaulted, so the caller must know the coordinate is
    // present.
    return STBase::ParseDouble(GetAttributes().at(name));
}

Goto OFDAction::GetInstance(const Element& element)
{
    Goto action;
    // The Element base is overwritten with the given element, so the returned Goto holds that
    // element's data.
    static_cast<Element&>(action) = element;
    return action;
}

Goto::Goto() : OFDAction("ofd:Goto") {}

Goto::Goto(const CT_Dest& dest) : Goto()
{
    SetDest(dest);
}

void Goto::SetDest(const CT_Dest& dest)
{
    AddElement(dest);
}

CT_Dest Goto::GetTarget() const
{
    // Throws rather than inventing a default destination; the first child is taken as the
    // destination.
    if (GetElements().empty())
        throw std::out_of_range("Goto without a destination");
    return OFDGotoTarget::GetInstance(GetElements().front());
}

CT_Action::CT_Action() : Element("Action", "") {}

CT_Action::CT_Action(const Element& element) : Element(element) {}

CT_Action::CT_Action(const EventType& event, const OFDAction& action) : CT_Action()
{
    SetEvent(event);
    SetAction(action);
}

void CT_Action::SetEvent(const EventType& event)
{
    AddAttribute("Event", event.ToString());
}

EventType CT_Action::GetEvent() const
{
    return EventType::GetInstance(GetAttribute("Event"));
}

void CT_Action::SetAction(const OFDAction& action)
{
    // Removes any earlier action child first, so setting twice replaces rather than accumulates.
    RemoveElementByNames(kActionNames);
    AddElement(action);
}

Goto CT_Action::GetAction() const
{
    // Whichever action element is found is returned as a Goto view.
    return OFDAction::GetInstance(GetElement(kActionNames));
}

Actions::Actions() : Element("Actions", "") {}

Actions::Actions(const Element& element) : Actions()
{
    // Only the children are adopted, not the source's attributes.
    AddElements(element.GetElements());
}

void Actions::AddAction(const CT_Action& action)
{
    AddElement(action);
}

std::vector<CT_Action> Actions::GetActions() const
{
    return ViewsOf<CT_Action>(GetElements("Action"));
}

CT_OutlineElem::CT_OutlineElem() : Element("OutlineElem", "") {}

CT_OutlineElem::CT_OutlineElem(const std::string& title) : CT_OutlineElem()
{
    SetTitle(title);
}

CT_OutlineElem::CT_OutlineElem(const Element& element) : Element(element) {}

void CT_OutlineElem::SetTitle(const std::string& title)
{
    AddAttribute("Title", title);
}

std::string CT_OutlineElem::GetTitle() const
{
    return GetAttribute("Title");
}

void CT_OutlineElem::SetCount(int count)
{
    AddAttribute("Count", std::to_string(count));
}

int CT_OutlineElem::GetCount() const
{
    const std::string count = GetAttribute("Count");
    // A missing Count reads as 0.
    return count.empty() ? 0 : STBase::ParseInt(count);
}

void CT_OutlineElem::SetExpanded(bool expanded)
{
    AddAttribute("Expanded", expanded ? "true" : "false");
}

bool CT_OutlineElem::GetExpanded() const
{
    // Only the exact text "true" counts as true; "1" or "TRUE" read as false.
    return GetAttribute("Expanded") == "true";
}

void CT_OutlineElem::SetActions(const Actions& actions)
{
    AddElement(actions);
}

Actions CT_OutlineElem::GetActions() const
{
    return Actions(GetElement("Actions"));
}

void CT_OutlineElem::AddOutlineElem(const CT_OutlineElem& child)
{
    AddElement(child);
}

std::vector<CT_OutlineElem> CT_OutlineElem::GetOutlineElems() const
{
    return ViewsOf<CT_OutlineElem>(GetElements("OutlineElem"));
}

Outlines::Outlines() : Element("Outlines", "") {}

Outlines::Outlines(const Element& element) : Outlines()
{
    // The given element becomes a single child, unlike Actions(const Element&), which adopts the
    // children.
    AddElement(element);
}

void Outlines::AddOutlineElem(const CT_OutlineElem& entry)
{
    AddElement(entry);
}

std::vector<CT_OutlineElem> Outlines::GetOutlineElems() const
{
    // Takes every child whatever its tag, unlike CT_OutlineElem::GetOutlineElems, which keeps only
    // OutlineElem children.
    return ViewsOf<CT_OutlineElem>(GetElements());
}

}  // namespace ofdBase
