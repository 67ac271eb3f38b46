#pragma once

#include "OFDStamper.h"
#include "SignatureVerifier.h"

#include <string>
#include <vector>

namespace ofdSession {

// What verification says of one signature, with what a person needs to recognise it.
// `result` holds the verdict (status), each check's outcome with its sentence (checks, in
// the order of ofdBase::Check), the reason and what was checked against (signing time,
// seal, certificates, files left unprotected or added after signing).
struct SignatureReport {
    int index = 0;  // counted from 1 in the signature list: the first entry naming it
    ofdBase::VerifyResult result;
    std::string signer;  // common name of the signer's certificate
    std::string time;    // as the signature file writes it
    std::string digest;  // digest algorithm name
    std::string method;  // signature algorithm name
    int page = 0;        // page of its first stamp, counted from 1; 0 without a stamp
    // Pages of all its stamps, counted from 1, in the order of its stamp annotations: a seal
    // across pages has one per page. Empty without a stamp.
    std::vector<int> pages;
};

// Verifies signature `index` (from 1) of the document with `verifier`, made for that
// document; files already digested in the verifier's run are not read again.
SignatureReport MakeSignatureReport(const ofdBase::OFDReader& reader, const ofdBase::SignatureVerifier& verifier,
                                    int index);
// The same with a verifier of its own.
SignatureReport MakeSignatureReport(const ofdBase::OFDReader& reader, int index, ofdBase::DigestCache& digests);
SignatureReport MakeSignatureReport(const ofdBase::OFDReader& reader, int index, ofdBase::DigestCache& digests,
                                    const ofdBase::VerifyOptions& options);

}  // namespace ofdSession
