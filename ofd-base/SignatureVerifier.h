#pragma once

#include "OFDReader.h"
#include "SignatureVerification.h"

namespace ofdBase {

// Makes every check of a signature of a loaded document, each on its own, and gives the
// verdict: valid when integrity, signature, seal, the two periods and the binding hold (and
// a time stamp, when there is one), invalid when one of them fails, unknown when none fails
// but one could not be made. Trust and coverage are reported without deciding the verdict.
// Reads the package; never writes.
class SignatureVerifier {
public:
    SignatureVerifier(const OFDReader& reader, const VerifyOptions& options, DigestCache& digests);

    // Signature `position`, counted from 1 in the signature list.
    VerifyResult Verify(int position) const;

private:
    const OFDReader& m_reader;
    const VerifyOptions& m_options;
    DigestCache& m_digests;
};

}  // namespace ofdBase
