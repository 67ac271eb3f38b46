/*
 * Builds the outline tree from an Outlines element. Each OutlineElem becomes an entry with its
 * title, its actions and, recursively, its child entries, and each action is read down through
 * Goto to its Dest. Every Parse call fills an object that its caller then adds, so a part that is
 * missing or incomplete still leaves an entry or action behind, only with fewer fields set.
 */
#include "XmlHelper.h"
#include "XmlNames.h"

namespace ofdBase {

// Entries and actions are taken from the elements of their own name; other elements
// among them are skipped.

void XmlHelper::ParseOutlinesNode(const XMLElement* element, Outlines& outlines) const
{
    for (const XMLElement* e = xml::FirstChild(element, "OutlineElem"); e; e = xml::NextSibling(e, "OutlineElem")) {
        CT_OutlineElem entry;
        ParseOutlineElemNode(e, entry);
        outlines.AddOutlineElem(entry);
    }
}

void XmlHelper::ParseOutlineElemNode(const XMLElement* element, CT_OutlineElem& entry) const
{
    if (const char* title = xml::Attr(element, "Title"))
        entry.SetTitle(title);
    Actions actions;
    // A missing Actions element gives null here and so an empty action list, which is still set on
    // the entry.
    ParseActiosNode(xml::FirstChild(element, "Actions"), actions);
    entry.SetActions(actions);
    for (const XMLElement* e = xml::FirstChild(element, "OutlineElem"); e; e = xml::NextSibling(e, "OutlineElem")) {
        CT_OutlineElem child;
        ParseOutlineElemNode(e, child);
        entry.AddOutlineElem(child);
    }
}

void XmlHelper::ParseActiosNode(const XMLElement* element, Actions& actions) const
{
    for (const XMLElement* e = xml::FirstChild(element, "Action"); e; e = xml::NextSibling(e, "Action")) {
        CT_Action action;
        // The action is added even when it had no Goto and was left unset.
        ParseActioNode(e, action);
        actions.AddAction(action);
    }
}

void XmlHelper::ParseActioNode(const XMLElement* element, CT_Action& action) const
{
    const XMLElement* gotoElement = xml::FirstChild(element, "Goto");
    if (!gotoElement)
        return;
    Goto gotoAction;
    ParseGotoNode(gotoElement, gotoAction);
    action.SetAction(gotoAction);
}

void XmlHelper::ParseGotoNode(const XMLElement* element, Goto& gotoAction) const
{
    const XMLElement* destElement = xml::FirstChild(element, "Dest");
    if (!destElement)
        return;
    CT_Dest dest;
    ParseDestNode(destElement, dest);
    gotoAction.SetDest(dest);
}

void XmlHelper::ParseDestNode(const XMLElement* element, CT_Dest& dest) const
{
    const char* pageId = xml::Attr(element, "PageID");
    const char* type = xml::Attr(element, "Type");
    // Nothing is set unless both attributes are present; the Goto still receives this default
    // Dest.
    if (!pageId || !type)
        return;
    dest.SetType(DestType::GetInstance(type));
    dest.SetPageID(ST_RefID::GetInstance(pageId));
}

}  // namespace ofdBase
