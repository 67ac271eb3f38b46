/*
 * Builds the document-wide verification: each distinct signature file in the signature list is
 * verified once, sharing one digest cache and one verifier. It then adds findings about the list
 * and the package: repeated entries, an unreadable or empty list, signature files the list does
 * not reach, and stamp annotations on pages. AllValid and AnyInvalid condense the result for
 * callers.
 */
#include "DocumentVerification.h"

#include <strings.h>

#include <algorithm>
#include <map>

namespace ofdSession {

namespace {

using Kind = DocumentFinding::Kind;

// "Doc_0/Signs/Sign_0/Signature.xml" gives "Signature.xml"; a path without '/' is returned whole.
std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Signature files in the package that no entry of the list leads to: a list that was cut
// down, or removed, to hide a signature that no longer holds.
void FindUnlistedSignatures(const ofdBase::PackageFacts& facts, std::vector<DocumentFinding>& findings)
{
    for (const std::string& file : facts.Files()) {
        const std::string name = FileName(file);
        // Case-insensitive, so "signature.XML" counts too; files the facts exempt are skipped.
        const bool signatureFile =
            strcasecmp(name.c_str(), "Signature.xml") == 0 || strcasecmp(name.c_str(), "SignedValue.dat") == 0;
        if (signatureFile && !facts.Exempt(file))
            findings.push_back({Kind::UnlistedSignature, "有签章文件未列入签章列表：" + facts.Relative(file),
                                facts.Relative(file)});
    }
}

void FindUnlistedStamps(const ofdBase::OFDReader& reader, std::vector<DocumentFinding>& findings)
{
    constexpr int kStampType = 3;
    for (const auto& [file, annotations] : reader.GetPageAnnots()) {
        for (const ofdBase::Annot& annot : annotations.GetAnnots()) {
            // One finding per annotation file at most: the break stops at its first stamp.
            if (annot.GetType() == kStampType) {
                findings.push_back({Kind::UnlistedStamp, "页面注释中有不属于任何签章的印章：" + file, file});
                break;
            }
        }
    }
}

}  // namespace

bool DocumentVerification::AllValid(bool allowUnsigned) const
{
    // Duplicates are told; the signature itself is verified.
    const bool blocked = std::any_of(findings.begin(), findings.end(), [allowUnsigned](const DocumentFinding& finding) {
        // Any other finding, including an unreadable list or an unlisted signature, makes the
        // document not valid whatever its signatures say.
        return finding.kind != Kind::DuplicateEntry && !(allowUnsigned && finding.kind == Kind::NoSignatures);
    });
    if (blocked)
        return false;
    // With allowUnsigned and no signatures, all_of over an empty list is true, so such a document
    // passes.
    return std::all_of(signatures.begin(), signatures.end(),
                       [](const SignatureReport& report) { return report.result.valid; });
}

bool DocumentVerification::AnyInvalid() const
{
    return std::any_of(signatures.begin(), signatures.end(), [](const SignatureReport& report) {
        // Only an explicit Invalid status counts; reports with any other status do not.
        return report.result.status == ofdBase::VerifyStatus::Invalid;
    });
}

DocumentVerification VerifyDocument(const ofdBase::OFDReader& reader, const ofdBase::VerifyOptions& options)
{
    DocumentVerification verification;
    ofdBase::DigestCache digests;
    const ofdBase::SignatureVerifier verifier(reader, options, digests);
    std::map<std::string, std::pair<int, int>> seen;  // Signature.xml: first position, times listed
    const std::vector<ofdBase::Signature>& list = reader.GetSignatureList();
    for (size_t i = 0; i < list.size(); ++i) {
        // emplace never overwrites, so the first position is kept. Example: the list A, B, A gives
        // A → (1, 2) and B → (2, 1); reports are made for positions 1 and 2, and A gets a finding
        // saying "2 次".
        auto [entry, first] = seen.emplace(list[i].GetFilePath(), std::make_pair(static_cast<int>(i) + 1, 0));
        ++entry->second.second;
        if (first)
            verification.signatures.push_back(MakeSignatureReport(reader, verifier, static_cast<int>(i) + 1));
    }
    const ofdBase::PackageFacts& facts = verifier.Facts();
    // Duplicate findings follow the map's path order, not the list's order.
    for (const auto& [file, listed] : seen) {
        if (listed.second > 1)
            verification.findings.push_back({Kind::DuplicateEntry,
                                             "签章列表把同一个签章列出了 " + std::to_string(listed.second)
                                                 + " 次，只验证一次：" + facts.Relative(file),
                                             facts.Relative(file)});
    }
    // An unreadable list takes precedence, so the same document is never also reported as having
    // no signatures.
    if (reader.SignatureListUnreadable())
        verification.findings.push_back({Kind::ListUnreadable,
                                         "签章列表缺失或无法读取：" + reader.GetOFD().GetDocBody().GetSignatures().GetLoc(),
                                         reader.GetOFD().GetDocBody().GetSignatures().GetLoc()});
    else if (list.empty())
        verification.findings.push_back({Kind::NoSignatures, "没有签章", ""});
    FindUnlistedSignatures(facts, verification.findings);
    FindUnlistedStamps(reader, verification.findings);
    return verification;
}

}  // namespace ofdSession
