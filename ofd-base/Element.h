#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

namespace ofdBase {

// A generic XML-like node: name, text, attributes sorted by key, children in order.
// Elements are values; copying one copies its subtree.
class Element {
public:
    Element() = default;
    Element(const std::string& name, const std::string& text);

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetText(const std::string& text) { m_text = text; }
    const std::string& GetText() const { return m_text; }
    void SetAttributes(const std::map<std::string, std::string>& attributes) { m_attributes = attributes; }
    const std::map<std::string, std::string>& GetAttributes() const { return m_attributes; }

    void AddAttribute(const std::string& name, const std::string& value);
    // The value, or empty when absent.
    std::string GetAttribute(const std::string& name) const;

    void AddElement(const std::string& name, const std::string& text);
    void AddElement(const Element& child);
    void AddElements(const std::list<Element>& children);
    const std::list<Element>& GetElements() const { return m_children; }
    std::list<Element> GetElements(const std::string& name) const;

    // The first child with that name; std::invalid_argument
    // ("没有任何子节点,错误的Action结构:" + name) when there is none.
    Element GetElement(const std::string& name) const;
    Element& GetElementRef(const std::string& name);
    // The first child of the earliest listed name that has one.
    Element GetElement(const std::vector<std::string>& names) const;

    void RemoveElementByNames(const std::vector<std::string>& names);
    // Replaces the children of the same name by a copy of `child`, appended last.
    void SetElement(const Element& child);
    bool IsElementExist(const std::string& name) const;

private:
    std::map<std::string, std::string> m_attributes;
    std::list<Element> m_children;
    std::string m_name;
    std::string m_text;
};

}  // namespace ofdBase
