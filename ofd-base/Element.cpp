/*
 * Implements the generic element tree. Attributes live in a map keyed by name, so adding an
 * existing key overwrites its value, while children live in a list kept in insertion order.
 * Lookups by name scan the children from the front and take the first match. The single-result
 * lookups throw std::invalid_argument, with a fixed prefix plus the names tried, when nothing
 * matches; GetElements and IsElementExist instead report an empty list or false. Results returned
 * by value are independent copies; GetElementRef is the only way to edit a child in place.
 */
#include "Element.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace ofdBase {

namespace {

// Prefix of every lookup failure message; the missing name or names are appended to it.
const char* const kNoChild = "没有任何子节点,错误的Action结构:";

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A template, so one search serves both the const and the mutable child list and yields the
// matching iterator kind.
template <typename Children>
auto FindChild(Children& children, const std::string& name)
{
    return std::find_if(children.begin(), children.end(),
                        [&name](const Element& child) { return child.GetName() == name; });
}

// Returns a reference into the list, so the caller chooses whether to copy it (GetElement) or keep
// the reference (GetElementRef).
template <typename Children>
auto& ChildNamed(Children& children, const std::string& name)
{
    const auto found = FindChild(children, name);
    if (found == children.end())
        throw std::invalid_argument(kNoChild + name);
    return *found;
}

}  // namespace

Element::Element(const std::string& name, const std::string& text) : m_name(name), m_text(text) {}

void Element::AddAttribute(const std::string& name, const std::string& value)
{
    // operator[] inserts or overwrites, so the last value given for a name wins.
    m_attributes[name] = value;
}

std::string Element::GetAttribute(const std::string& name) const
{
    const auto found = m_attributes.find(name);
    return found == m_attributes.end() ? std::string() : found->second;
}

// Builds the child in place, with no attributes or children.
void Element::AddElement(const std::string& name, const std::string& text)
{
    m_children.emplace_back(name, text);
}

void Element::AddElement(const Element& child)
{
    m_children.push_back(child);
}

void Element::AddElements(const std::list<Element>& children)
{
    // Copies each child and appends it after the existing ones; an empty list changes nothing.
    m_children.insert(m_children.end(), children.begin(), children.end());
}

std::list<Element> Element::GetElements(const std::string& name) const
{
    // Copies of every matching child in document order; empty when none match.
    std::list<Element> named;
    std::copy_if(m_children.begin(), m_children.end(), std::back_inserter(named),
                 [&name](const Element& child) { return child.GetName() == name; });
    return named;
}

Element Element::GetElement(const std::string& name) const
{
    return ChildNamed(m_children, name);
}

// The reference survives other insertions because std::list does not move nodes, but
// RemoveElementByNames or SetElement on that name invalidates it.
Element& Element::GetElementRef(const std::string& name)
{
    return ChildNamed(m_children, name);
}

Element Element::GetElement(const std::vector<std::string>& names) const
{
    // Collects each tried name followed by a space; with names {"A", "B"} and neither present, the
    // message is the prefix followed by "A B ".
    std::string tried;
    // The order of names sets priority, not the order of children: for {"B", "A"} with children A
    // then B, the B child is returned.
    for (const std::string& name : names) {
        const auto found = FindChild(m_children, name);
        if (found != m_children.end())
            return *found;
        tried += name + " ";
    }
    throw std::invalid_argument(kNoChild + tried);
}

void Element::RemoveElementByNames(const std::vector<std::string>& names)
{
    // Removes every child whose name is listed, not just the first; an empty list removes nothing.
    m_children.remove_if([&names](const Element& child) { return Contains(names, child.GetName()); });
}

void Element::SetElement(const Element& child)
{
    // Copy first: `child` may be one of the children about to be removed.
    Element copy = child;
    RemoveElementByNames({copy.GetName()});
    m_children.push_back(std::move(copy));
}

bool Element::IsElementExist(const std::string& name) const
{
    return FindChild(m_children, name) != m_children.end();
}

}  // namespace ofdBase
