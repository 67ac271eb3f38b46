#include "SignatureModel.h"
#include "STBase.h"
#include "AtomicFile.h"
#include "XmlHelper.h"
#include "XmlNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

namespace ofdBase {

using namespace xml;

namespace {

const char* const kOfdNamespace = "http://www.ofdspec.org/2016";

// Finders work on const elements; the documents edited here are our own, non-const ones.
XMLElement* Editable(const XMLElement* element)
{
    return const_cast<XMLElement*>(element);
}

// The root element's namespace prefix with its colon ("ofd:", another one, or empty for a
// default namespace), so that added elements stay in the namespace the file already uses.
std::string RootPrefix(const tinyxml2::XMLDocument& doc)
{
    const char* name = doc.RootElement()->Name();
    return std::string(name, LocalName(name));
}

const XMLElement* MaxIdElement(const XMLElement* root)
{
    const XMLElement* maxId = FirstChild(root, "MaxSignId");
    return maxId ? maxId : FirstChild(root, "MaxSignID");
}

// The ID after a max-ID text; such texts may begin with "s". False for anything but a
// whole non-negative number whose successor fits an int.
bool NextId(const std::string& maxId, int& next)
{
    const char* const blanks = " \t\r\n";
    std::string number = maxId;
    number.erase(0, number.find_first_not_of(blanks));
    number.erase(number.find_last_not_of(blanks) + 1);
    if (!number.empty() && number[0] == 's')
        number.erase(0, 1);
    try {
        const int value = STBase::ParseInt(number);
        if (value < 0 || value == INT_MAX)
            return false;
        next = value + 1;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadReferences(const XMLElement* element, References& references)
{
    const XMLElement* first = FirstChild(element, "Reference");
    if (!first)
        return false;
    references.SetCheckMethod(AttrOr(element, "CheckMethod"));
    for (const XMLElement* e = first; e; e = NextSibling(e, "Reference")) {
        if (const XMLElement* checkValue = FirstChild(e, "CheckValue"))
            references.AddReference(Reference(AttrOr(e, "FileRef"), Text(checkValue)));
    }
    return true;
}

bool ReadStampAnnot(const XMLElement* element, StampAnnot& annot)
{
    if (!element)
        return false;
    try {
        annot.Init(Attr(element, "ID"), Attr(element, "PageRef"), Attr(element, "Boundary"), Attr(element, "Clip"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// An absent seal element leaves the location empty; a present one must name it.
bool ReadSeal(const XMLElement* element, Seal& seal)
{
    if (!element)
        return true;
    const XMLElement* baseLoc = FirstChild(element, "BaseLoc");
    if (!baseLoc)
        return false;
    seal.SetBaseLoc(Text(baseLoc));
    return true;
}

bool IsAbsent(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// Writes `doc` over `path` atomically: the target is either replaced whole or left untouched.
bool SaveReplacing(tinyxml2::XMLDocument& doc, const std::string& path)
{
    return !path.empty() && ofdPublic::AtomicFile::WriteWith(path, [&doc](int fd, const std::string&) {
        const int copy = dup(fd);
        FILE* file = copy >= 0 ? fdopen(copy, "wb") : nullptr;
        if (!file) {
            if (copy >= 0)
                close(copy);
            return false;
        }
        bool ok = doc.SaveFile(file) == tinyxml2::XML_SUCCESS;
        // The printer does not report failed writes; the stream's error flag does.
        ok = ok && std::fflush(file) == 0 && !std::ferror(file);
        return std::fclose(file) == 0 && ok;
    });
}

// A new document: the XML declaration and a root element in the OFD namespace.
XMLElement* NewRoot(tinyxml2::XMLDocument& doc, const char* name)
{
    doc.InsertFirstChild(doc.NewDeclaration());
    XMLElement* root = doc.NewElement(name);
    root->SetAttribute("xmlns:ofd", kOfdNamespace);
    doc.InsertEndChild(root);
    return root;
}

// Sets the max-ID element to the max ID + 1. A list without one gets "MaxSignId" as its first
// child, taking the ID being added as the max ID. False, with nothing changed, for a max ID
// that is not a number.
bool RaiseMaxId(tinyxml2::XMLDocument& doc, const std::string& id)
{
    XMLElement* root = doc.RootElement();
    XMLElement* maxId = Editable(MaxIdElement(root));
    int next = 0;
    if (!NextId(maxId ? Text(maxId) : id, next))
        return false;
    if (!maxId) {
        maxId = doc.NewElement((RootPrefix(doc) + "MaxSignId").c_str());
        root->InsertFirstChild(maxId);
    }
    maxId->SetText(std::to_string(next).c_str());
    return true;
}

void AppendSignedFiles(XMLElement* signedInfo, const References& references)
{
    XMLElement* list = signedInfo->InsertNewChildElement("ofd:References");
    list->SetAttribute("CheckMethod", references.GetCheckMethod().c_str());
    for (const Reference& reference : references.GetReferences()) {
        XMLElement* entry = list->InsertNewChildElement("ofd:Reference");
        entry->SetAttribute("FileRef", reference.GetFileRef().GetLoc().c_str());
        entry->InsertNewChildElement("ofd:CheckValue")->SetText(reference.GetCheckValue().c_str());
    }
}

void AppendSignedInfo(XMLElement* root, const std::string& folder, const std::string& method,
                      const std::string& dateTime, const std::vector<StampAnnot>& annots, const References& references)
{
    XMLElement* signedInfo = root->InsertNewChildElement("ofd:SignedInfo");
    XMLElement* provider = signedInfo->InsertNewChildElement("ofd:Provider");
    provider->SetAttribute("Company", "QVRA");
    provider->SetAttribute("ProviderName", "SolvaneReader");
    provider->SetAttribute("Version", "1.0");
    signedInfo->InsertNewChildElement("ofd:SignatureMethod")->SetText(method.c_str());
    signedInfo->InsertNewChildElement("ofd:SignatureDateTime")->SetText(dateTime.c_str());
    AppendSignedFiles(signedInfo, references);
    for (const StampAnnot& annot : annots) {
        XMLElement* stamp = signedInfo->InsertNewChildElement("ofd:StampAnnot");
        stamp->SetAttribute("Boundary", annot.GetBoundary().ToString().c_str());
        stamp->SetAttribute("ID", annot.GetID().c_str());
        stamp->SetAttribute("PageRef", annot.GetPageRef().ToString().c_str());
        if (annot.HasClip())
            stamp->SetAttribute("Clip", annot.GetClip().ToString().c_str());
    }
    XMLElement* seal = signedInfo->InsertNewChildElement("ofd:Seal");
    seal->InsertNewChildElement("ofd:BaseLoc")->SetText((folder + "/Seal.esl").c_str());
}

}  // namespace

bool XmlHelper::DecodeSignaturesXml(Signatures& signatures) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* root = doc.RootElement();
    const XMLElement* maxId = MaxIdElement(root);
    if (!maxId)
        return false;
    signatures.SetMaxSignID(Text(maxId));
    const XMLElement* first = FirstChild(root, "Signature");
    for (const XMLElement* e = first; e; e = NextSibling(e, "Signature")) {
        if (HasAttr(e, "BaseLoc"))
            signatures.AddSignatureNode(SignatureNode(AttrOr(e, "ID"), AttrOr(e, "Type"), AttrOr(e, "BaseLoc")));
    }
    return first != nullptr;
}

bool XmlHelper::DecodeSignatureXml(Signature& signature) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    const XMLElement* root = doc.RootElement();
    SignedInfo info;
    if (!ParseSignedInfoNode(FirstChild(root, "SignedInfo"), info))
        return false;
    const XMLElement* signedValue = FirstChild(root, "SignedValue");
    if (!signedValue)
        return false;
    signature.Init(info, Text(signedValue));
    signature.SetAbsPath(ReadablePath());
    return true;
}

bool XmlHelper::ParseSignedInfoNode(const XMLElement* element, SignedInfo& info) const
{
    if (!element)
        return false;
    Provider provider;
    if (const XMLElement* e = FirstChild(element, "Provider"))
        provider.Init(AttrOr(e, "ProviderName"), AttrOr(e, "Version"), AttrOr(e, "Company"));
    const XMLElement* method = FirstChild(element, "SignatureMethod");
    const XMLElement* dateTime = FirstChild(element, "SignatureDateTime");
    References references;
    StampAnnot annot;
    Seal seal;
    // A digital signature has no stamp; a stamp that is there must read. A seal across pages
    // has one annotation per page; a later one that does not read is left out.
    const XMLElement* firstStamp = FirstChild(element, "StampAnnot");
    if (!method || !dateTime || !ReadReferences(FirstChild(element, "References"), references)
        || (firstStamp && !ReadStampAnnot(firstStamp, annot)) || !ReadSeal(FirstChild(element, "Seal"), seal))
        return false;
    info.Init(provider, Text(method), Text(dateTime), references, seal);
    if (firstStamp)
        info.AddStampAnnot(annot);
    for (const XMLElement* e = NextSibling(firstStamp, "StampAnnot"); e; e = NextSibling(e, "StampAnnot")) {
        StampAnnot more;
        if (ReadStampAnnot(e, more))
            info.AddStampAnnot(more);
    }
    return true;
}

bool XmlHelper::AppendToOFDXml(const std::string& signaturesLoc) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!Load(doc))
        return false;
    XMLElement* body = Editable(FirstChild(doc.RootElement(), "DocBody"));
    if (!body || FirstChild(body, "Signatures"))
        return false;
    body->InsertNewChildElement((RootPrefix(doc) + "Signatures").c_str())->SetText(signaturesLoc.c_str());
    return SaveReplacing(doc, m_path);
}

bool XmlHelper::AddToSignaturesXml(const std::string& baseLoc, const std::string& id, const std::string& type) const
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (IsAbsent(m_path))
        NewRoot(doc, "ofd:Signatures");
    else if (!Load(doc))
        return false;
    if (!RaiseMaxId(doc, id))
        return false;
    XMLElement* node = doc.RootElement()->InsertNewChildElement((RootPrefix(doc) + "Signature").c_str());
    node->SetAttribute("BaseLoc", baseLoc.c_str());
    node->SetAttribute("ID", id.c_str());
    node->SetAttribute("Type", type.c_str());
    return SaveReplacing(doc, m_path);
}

bool XmlHelper::CreateSignatureXml(const std::string& folder, const std::string& method, const std::string& dateTime,
                                   const std::vector<StampAnnot>& annots, const References& references) const
{
    if (!IsAbsent(m_path))
        return false;
    tinyxml2::XMLDocument doc;
    XMLElement* root = NewRoot(doc, "ofd:Signature");
    AppendSignedInfo(root, folder, method, dateTime, annots, references);
    root->InsertNewChildElement("ofd:SignedValue")->SetText((folder + "/SignedValue.dat").c_str());
    return SaveReplacing(doc, m_path);
}

}  // namespace ofdBase
