#pragma once

#include <string>

namespace ofdBase {

// Base of the document model classes: named parts of an element answered as text.
class OFDElement {
public:
    virtual ~OFDElement() = default;
    virtual std::string GetOFDElementText(const char* name) const { return name ? name : ""; }
    virtual std::string GetOFDElementName() const { return {}; }
    virtual std::string GetOFDElementAttr(const char* /*name*/) const { return {}; }
    virtual std::string GetOFDElementText() const { return {}; }
    virtual std::string GetBasePath() const { return {}; }
    virtual std::string GetObjectType() const { return "OFDElement"; }

    static void CheckValue(const char*& p)
    {
        if (!p)
            p = "";
    }
    unsigned long GetObjID() const { return 123456789; }
    std::string GetQualifiedName() const { return {}; }
};

}  // namespace ofdBase
