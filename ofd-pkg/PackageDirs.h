#pragma once

#include "VirtualContainer.h"

#include <string>

namespace ofdPkg {

// The package root: its entry file and its document folder.
class OFDDir : public VirtualContainer {
public:
    explicit OFDDir(const std::string& root);
    ~OFDDir() override = default;
    std::string GetXmlFile() const;
    std::string GetDirPath() const;
};

// One document folder (Doc_0 in a package).
class DocDir : public VirtualContainer {
public:
    explicit DocDir(const std::string& folder);
    ~DocDir() override = default;
    std::string GetDocument() const { return Join("Document.xml"); }
    std::string GetPublicRes() const { return Join("PublicRes.xml"); }
    std::string GetDocumentRes() const { return Join("DocumentRes.xml"); }
    std::string getAnnotations() const { return Join("Annotations.xml"); }
    std::string GetAttachments() const { return Join("Attachments.xml"); }
    std::string GetSignatures() const { return Join("Signatures.xml"); }
    std::string GetResDir() const { return Join("Res"); }
    std::string GetSignsDir() const { return Join("Signs"); }
    // The first subfolder whose own name contains "Page"; empty if none.
    std::string GetPagesDir() const;
};

// The folder holding the page folders, in page-number order.
class PagesDir : public VirtualContainer {
public:
    explicit PagesDir(const std::string& folder);
    ~PagesDir() override = default;
    int GetPageDirCount() const { return static_cast<int>(m_dirList.size()); }
    std::string GetPageDir(int index) const;
    void SortPageDir();
    static int GetPageNum(const std::string& path);
};

// One page folder.
class PageDir : public VirtualContainer {
public:
    explicit PageDir(const std::string& folder);
    ~PageDir() override = default;
    std::string GetContent() const { return Join("Content.xml"); }
    std::string GetPageAnnot() const { return Join("Annotation.xml"); }
    std::string GetPageRes() const { return Join("PageRes.xml"); }
    std::string GetResDir() const { return Join("Res"); }
};

// The signatures folder, its signature folders in number order.
class SignsDir : public VirtualContainer {
public:
    explicit SignsDir(const std::string& folder);
    ~SignsDir() override = default;
    int GetSignDirCount() const { return static_cast<int>(m_dirList.size()); }
    std::string GetSignDir(int index) const;
    std::string GetSignaturesXml() const;
    void SortSignDir();
    static int GetPageNum(const std::string& path);
};

// One signature folder; its names are fixed, so it is not listed.
class SignDir : public VirtualContainer {
public:
    explicit SignDir(const std::string& folder);
    ~SignDir() override = default;
    std::string GetSignature() const { return Join("Signature.xml"); }
    std::string GetSeal() const { return Join("Seal.esl"); }
    std::string GetSignedValue() const { return Join("SignedValue.dat"); }
};

}  // namespace ofdPkg
