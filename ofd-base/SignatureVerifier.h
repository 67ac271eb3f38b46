#pragma once

#include "OFDReader.h"
#include "PackageFacts.h"
#include "SignatureVerification.h"

#include <memory>
#include <mutex>

namespace ofdBase {

// Makes every check of a signature of a loaded document, each on its own, and gives the
// verdict: valid when the files the shown document reads are all protected and intact, the
// algorithms are strong, the value and the seal verify, the periods and the binding hold at a
// trusted time and the signer's and the seal maker's certificates chain to the trust store;
// invalid when one of them fails; unknown when none fails but one could not be made.
// What the package holds is looked at once, however many signatures are verified.
// Reads the package; never writes.
class SignatureVerifier {
public:
    SignatureVerifier(const OFDReader& reader, const VerifyOptions& options, DigestCache& digests);

    // Signature `position`, counted from 1 in the signature list.
    VerifyResult Verify(int position) const;
    // What the package holds, found on first use.
    const PackageFacts& Facts() const;

private:
    const OFDReader& m_reader;
    const VerifyOptions& m_options;
    DigestCache& m_digests;
    mutable std::once_flag m_factsOnce;
    mutable std::unique_ptr<PackageFacts> m_facts;
};

}  // namespace ofdBase
