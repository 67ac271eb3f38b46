/*
 * Finds elements and attributes by local name, so an OFD part reads the same whatever namespace
 * prefix its writer used. LocalName strips the prefix. NameIs and Attr compare against the
 * stripped name, FirstChild hands off to NextSibling to walk the siblings, and the text helpers
 * turn a missing element or text into an empty string.
 */
#include "XmlNames.h"

#include <cstring>

namespace ofdBase {
namespace xml {

const char* LocalName(const char* qualifiedName)
{
    if (!qualifiedName)
        return "";
    // The last colon decides: "ofd:Title" gives "Title", and a name without any colon is returned
    // whole.
    const char* colon = std::strrchr(qualifiedName, ':');
    return colon ? colon + 1 : qualifiedName;
}

bool NameIs(const XMLElement* element, const char* localName)
{
    return element && std::strcmp(LocalName(element->Name()), localName) == 0;
}

const XMLElement* FirstChild(const XMLElement* parent, const char* localName)
{
    if (!parent)
        return nullptr;
    const XMLElement* child = parent->FirstChildElement();
    // A parent without child elements passes null here; NameIs rejects it and NextSibling returns
    // null for it.
    return NameIs(child, localName) ? child : NextSibling(child, localName);
}

const XMLElement* NextSibling(const XMLElement* element, const char* localName)
{
    for (const XMLElement* e = element ? element->NextSiblingElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (NameIs(e, localName))
            return e;
    }
    return nullptr;
}

const char* Attr(const XMLElement* element, const char* localName)
{
    if (!element)
        return nullptr;
    // Attributes are checked in document order, so the first whose local name matches wins,
    // whatever its prefix.
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(LocalName(a->Name()), localName) == 0)
            return a->Value();
    }
    return nullptr;
}

std::string AttrOr(const XMLElement* element, const char* localName, const std::string& fallback)
{
    const char* value = Attr(element, localName);
    return value ? std::string(value) : fallback;
}

bool HasAttr(const XMLElement* element, const char* localName)
{
    return Attr(element, localName) != nullptr;
}

std::string Text(const XMLElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

std::string ChildText(const XMLElement* parent, const char* localName)
{
    return Text(FirstChild(parent, localName));
}

}  // namespace xml
}  // namespace ofdBase
