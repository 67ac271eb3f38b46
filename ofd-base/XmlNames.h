#pragma once

#include <tinyxml2.h>

#include <string>

namespace ofdBase {

// OFD parts use the namespace http://www.ofdspec.org/2016 under any prefix the writer
// chose ("ofd:", another one, or a default namespace). These helpers match element and
// attribute names by their local name, the part after any prefix.
namespace xml {

using tinyxml2::XMLElement;

const char* LocalName(const char* qualifiedName);
bool NameIs(const XMLElement* element, const char* localName);

// First child element (or next sibling element) with that local name; null when none.
const XMLElement* FirstChild(const XMLElement* parent, const char* localName);
const XMLElement* NextSibling(const XMLElement* element, const char* localName);

// The attribute with that local name; null when absent.
const char* Attr(const XMLElement* element, const char* localName);
// The attribute's value, or `fallback` when absent.
std::string AttrOr(const XMLElement* element, const char* localName, const std::string& fallback = "");
bool HasAttr(const XMLElement* element, const char* localName);

// The element's text (empty for null or an element without text).
std::string Text(const XMLElement* element);
// The text of the first child with that local name, empty when absent.
std::string ChildText(const XMLElement* parent, const char* localName);

}  // namespace xml
}  // namespace ofdBase
