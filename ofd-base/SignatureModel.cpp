/*
 * Builds the signature model read from Signatures.xml and Signature.xml: initialisers store parsed
 * values, and References finds signed files by exact path. StampAnnot works out where a seal shows
 * on its page, and Signature finds its companion files in the folder of its Signature.xml.
 * SetAbsPath must run before GetSignedValuePath or GetSealPath give folder-based paths; until then
 * both give bare file names. Box geometry here uses raw millimetre values, so ZoomLevel has no
 * effect on it.
 */
#include "SignatureModel.h"

#include "PackageLoc.h"

#include <algorithm>

namespace ofdBase {

namespace {

std::string OrEmpty(const char* text)
{
    // Lets Init treat null attribute texts as empty strings.
    return text ? std::string(text) : std::string();
}

// The overlap of two boxes; an empty box when they do not overlap.
ST_Box Intersection(const ST_Box& a, const ST_Box& b)
{
    const double left = std::max(a.GetRawLX(), b.GetRawLX());
    const double top = std::max(a.GetRawLY(), b.GetRawLY());
    const double right = std::min(a.GetRawLX() + a.GetRawWidth(), b.GetRawLX() + b.GetRawWidth());
    const double bottom = std::min(a.GetRawLY() + a.GetRawHeight(), b.GetRawLY() + b.GetRawHeight());
    // Boxes that only touch at an edge count as not overlapping and give the zero-size default
    // box.
    if (right <= left || bottom <= top)
        return ST_Box();
    return ST_Box(left, top, right - left, bottom - top);
}

bool Contains(const ST_Box& outer, const ST_Box& inner, double slack)
{
    // slack widens outer on every side, so edges that differ only by rounding still count as
    // inside.
    return inner.GetRawLX() >= outer.GetRawLX() - slack && inner.GetRawLY() >= outer.GetRawLY() - slack
        && inner.GetRawLX() + inner.GetRawWidth() <= outer.GetRawLX() + outer.GetRawWidth() + slack
        && inner.GetRawLY() + inner.GetRawHeight() <= outer.GetRawLY() + outer.GetRawHeight() + slack;
}

}  // namespace

SignatureNode::SignatureNode(const std::string& id, const std::string& type, const std::string& baseLoc)
    : m_id(id), m_type(type), m_baseLoc(baseLoc)
{
}

void Provider::Init(const std::string& providerName, const std::string& version, const std::string& company)
{
    m_providerName = providerName;
    m_version = version;
    m_company = company;
}

Reference::Reference(const std::string& fileRef, const std::string& checkValue)
    : m_fileRef(fileRef), m_checkValue(checkValue)
{
}

bool References::HasFile(const std::string& name) const
{
    // Paths are compared as exact text, so "/Doc_0/Page.xml" and "Doc_0/Page.xml" do not match.
    return !name.empty() && std::any_of(m_references.begin(), m_references.end(), [&name](const Reference& r) {
               return r.GetFileRef().GetLoc() == name;
           });
}

void StampAnnot::Init(const char* id, const char* pageRef, const char* boundary, const char* clip)
{
    // Both boxes are parsed before anything is stored, so a throw leaves the annotation as it was.
    const ST_Box boundaryBox(OrEmpty(boundary));
    const ST_Box clipBox(OrEmpty(clip));
    m_id = OrEmpty(id);
    m_pageRef = ST_RefID::GetInstance(OrEmpty(pageRef));
    m_boundary = boundaryBox;
    m_clip = clipBox;
    m_boundaryStr = OrEmpty(boundary);
}

ST_Box StampAnnot::VisibleBox() const
{
    // A clip with zero or negative width or height, including the default all-zero box, shows the
    // whole Boundary.
    if (!HasClip())
        return m_boundary;
    // The Clip is read as relative to the Boundary. Boundary 100 50 40 40 with Clip 0 0 20 40
    // gives 100 50 20 40.
    const ST_Box relative(m_boundary.GetRawLX() + m_clip.GetRawLX(), m_boundary.GetRawLY() + m_clip.GetRawLY(),
                          m_clip.GetRawWidth(), m_clip.GetRawHeight());
    const double slack = 0.01;
    // Example: Boundary 100 50 40 40 and Clip 110 50 20 40. The relative box 210 100 20 40 falls
    // outside, but the raw clip fits inside, so the Clip is returned as it is.
    if (!Contains(m_boundary, relative, slack) && Contains(m_boundary, m_clip, slack))
        return m_clip;
    // Otherwise the relative clip is cut to the Boundary, which gives a zero-size box when the two
    // do not overlap.
    return Intersection(m_boundary, relative);
}

void SignedInfo::Init(const Provider& provider, const std::string& signatureMethod,
                      const std::string& signatureDateTime, const References& references, const Seal& seal)
{
    m_provider = provider;
    m_signatureMethod = signatureMethod;
    m_signatureDateTime = signatureDateTime;
    m_references = references;
    m_seal = seal;
}

void Signature::Init(const SignedInfo& signedInfo, const std::string& signedValue)
{
    m_signedInfo = signedInfo;
    // The SignedValue text is stored as written; GetSignedValuePath later uses only its file name.
    m_signedValue = ST_Loc(signedValue);
}

void Signature::SetAbsPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The folder keeps its trailing slash: "/Doc_0/Signs/Sign_0/Signature.xml" gives
    // "/Doc_0/Signs/Sign_0/".
    m_folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    m_file = path;
}

std::string Signature::GetSignedValuePath() const
{
    if (m_folder.empty())
        return m_signedValue.GetFileName();
    // ExistingIgnoringCase receives the folder without its trailing slash, then the folder joined
    // with the SignedValue file name.
    return ExistingIgnoringCase(m_folder.substr(0, m_folder.size() - 1), m_folder + m_signedValue.GetFileName());
}

std::string Signature::GetSealPath() const
{
    const std::string name = m_signedInfo.GetSeal().GetBaseLoc().GetFileName();
    // Only the seal's file name is kept, and it is joined to the Signature.xml folder, which is
    // empty before SetAbsPath.
    return name.empty() ? std::string() : m_folder + name;
}

}  // namespace ofdBase
