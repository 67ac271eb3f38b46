#pragma once

#include "OFDElement.h"
#include "ST_Box.h"
#include "ST_ID.h"
#include "ST_Loc.h"

#include <string>
#include <vector>

namespace ofdBase {

// One entry of a document's signature list: where that signature's Signature.xml lies.
class SignatureNode : public OFDElement {
public:
    SignatureNode() = default;
    SignatureNode(const std::string& id, const std::string& type, const std::string& baseLoc);
    const std::string& GetID() const { return m_id; }
    const std::string& GetType() const { return m_type; }
    const ST_Loc& GetBaseLoc() const { return m_baseLoc; }

private:
    std::string m_id;
    std::string m_type;
    ST_Loc m_baseLoc;
};

// The signature list of a document (Signatures.xml).
class Signatures : public OFDElement {
public:
    void SetMaxSignID(const std::string& maxSignId) { m_maxSignId = maxSignId; }
    void AddSignatureNode(const SignatureNode& node) { m_nodes.push_back(node); }
    // The max-ID text as written in the file.
    const std::string& GetMaxSignID() const { return m_maxSignId; }
    const std::vector<SignatureNode>& GetSignatureNodes() const { return m_nodes; }
    size_t GetSealCount() const { return m_nodes.size(); }

private:
    std::string m_maxSignId;
    std::vector<SignatureNode> m_nodes;
};

// The software that made a signature.
class Provider : public OFDElement {
public:
    void Init(const std::string& providerName, const std::string& version, const std::string& company);
    const std::string& GetProviderName() const { return m_providerName; }
    const std::string& GetVersion() const { return m_version; }
    const std::string& GetCompany() const { return m_company; }

private:
    std::string m_providerName;
    std::string m_version;
    std::string m_company;
};

// One signed package file and its Base64 digest text.
class Reference : public OFDElement {
public:
    Reference() = default;
    Reference(const std::string& fileRef, const std::string& checkValue);
    const ST_Loc& GetFileRef() const { return m_fileRef; }
    const std::string& GetCheckValue() const { return m_checkValue; }

private:
    ST_Loc m_fileRef;
    std::string m_checkValue;
};

// The signed files of a signature, in file order, with the digest method that covers them.
class References : public OFDElement {
public:
    void SetCheckMethod(const std::string& checkMethod) { m_checkMethod = checkMethod; }
    void AddReference(const Reference& reference) { m_references.push_back(reference); }
    const std::string& GetCheckMethod() const { return m_checkMethod; }
    const std::vector<Reference>& GetReferences() const { return m_references; }
    // True when some reference names exactly this file; never for an empty name.
    bool HasFile(const std::string& name) const;

private:
    std::string m_checkMethod;
    std::vector<Reference> m_references;
};

// Where a seal picture is placed: the page it stands on and its box in millimetres. The
// optional Clip keeps part of the picture visible (a strip of a cross-page seal); its
// coordinates are relative to the Boundary's top-left corner.
class StampAnnot : public OFDElement {
public:
    // Null texts count as empty. A box text with a non-number item throws
    // std::invalid_argument (or std::out_of_range); the annotation is then left unchanged.
    void Init(const char* id, const char* pageRef, const char* boundary, const char* clip);
    const std::string& GetID() const { return m_id; }
    const ST_RefID& GetPageRef() const { return m_pageRef; }
    const ST_Box& GetBoundary() const { return m_boundary; }
    // The Boundary text exactly as given to Init.
    const std::string& GetBoundaryStr() const { return m_boundaryStr; }
    const ST_Box& GetClip() const { return m_clip; }
    bool HasClip() const { return m_clip.GetRawWidth() > 0 && m_clip.GetRawHeight() > 0; }
    // The part of the page (millimetres) where the seal shows: the Boundary, or its part the
    // Clip keeps. A Clip that lies outside the Boundary when read relative to it, but inside
    // when read in page coordinates, is taken in page coordinates, as some producers write it.
    ST_Box VisibleBox() const;

private:
    std::string m_id;
    ST_RefID m_pageRef;
    ST_Box m_boundary;
    ST_Box m_clip;
    std::string m_boundaryStr;
};

// The seal file a signature was made with.
class Seal : public OFDElement {
public:
    void SetBaseLoc(const std::string& baseLoc) { m_baseLoc = ST_Loc(baseLoc); }
    const ST_Loc& GetBaseLoc() const { return m_baseLoc; }

private:
    ST_Loc m_baseLoc;
};

// What a signature covers and how it was made.
class SignedInfo : public OFDElement {
public:
    void Init(const Provider& provider, const std::string& signatureMethod, const std::string& signatureDateTime,
              const References& references, const Seal& seal);
    void AddStampAnnot(const StampAnnot& annot) { m_stampAnnots.push_back(annot); }
    const Provider& GetProvider() const { return m_provider; }
    const std::string& GetSignatureMethod() const { return m_signatureMethod; }
    const std::string& GetSignatureDateTime() const { return m_signatureDateTime; }
    const References& GetReferences() const { return m_references; }
    const Seal& GetSeal() const { return m_seal; }
    const std::vector<StampAnnot>& GetStampAnnots() const { return m_stampAnnots; }

private:
    Provider m_provider;
    std::string m_signatureMethod;
    std::string m_signatureDateTime;
    References m_references;
    Seal m_seal;
    std::vector<StampAnnot> m_stampAnnots;
};

// One signature (Signature.xml).
class Signature : public OFDElement {
public:
    void Init(const SignedInfo& signedInfo, const std::string& signedValue);
    // Records the Signature.xml file at `path` and its folder.
    void SetAbsPath(const std::string& path);
    // The Signature.xml this signature was read from; empty when none was.
    const std::string& GetFilePath() const { return m_file; }
    const SignedInfo& GetSignedInfo() const { return m_signedInfo; }
    const ST_Loc& GetSignedValue() const { return m_signedValue; }
    // The signed value's file name in the folder of the Signature.xml, whatever folder
    // the SignedValue text names: a signature's files always lie together.
    std::string GetSignedValuePath() const;
    // The seal file's name (Seal/BaseLoc) in the same folder; empty when no seal file is named.
    std::string GetSealPath() const;

private:
    SignedInfo m_signedInfo;
    ST_Loc m_signedValue;
    std::string m_folder;
    std::string m_file;
};

}  // namespace ofdBase
