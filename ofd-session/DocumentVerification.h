#pragma once

#include "SignatureReport.h"

#include <string>
#include <vector>

namespace ofdSession {

// Something about a document's signatures as a whole that keeps it from counting as signed
// and valid, whatever its signatures say.
struct DocumentFinding {
    enum class Kind {
        NoSignatures,        // the document has no signature
        ListUnreadable,      // OFD.xml names a signature list that is missing or cannot be read
        UnlistedSignature,   // a signature's files that the list does not name
        UnlistedStamp,       // a stamp annotation among the page annotations: drawn like a seal, signed by none
        DuplicateEntry,      // the list names one signature more than once; it is verified once
    };
    Kind kind = Kind::NoSignatures;
    std::string text;  // one sentence for people
    std::string file;  // the package path ("/Doc_0/...") it concerns; empty for none
};

// The verdicts of a document's signatures, each signature once however often the list names
// it, and what was found about them as a whole.
struct DocumentVerification {
    std::vector<SignatureReport> signatures;
    std::vector<DocumentFinding> findings;

    // Every signature is valid and nothing but duplicates was found; `allowUnsigned`: a
    // document without signatures (and nothing else found) counts as well.
    bool AllValid(bool allowUnsigned = false) const;
    bool AnyInvalid() const;
};

// Verifies every signature of a loaded document; the package is looked at once.
DocumentVerification VerifyDocument(const ofdBase::OFDReader& reader, const ofdBase::VerifyOptions& options);

}  // namespace ofdSession
