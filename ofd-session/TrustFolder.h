#pragma once

#include "SignatureVerification.h"

#include <string>
#include <vector>

namespace ofdSession {

// The folder of CA certificates a verifier trusts when none is named: $SOLVANE_TRUST, else
// ~/.local/share/SolvaneOFD/trust. Nothing is trusted until certificates are put there.
std::string DefaultTrustFolder();

// Verification with the certificates of `folder` as the trust store.
ofdBase::VerifyOptions VerifyOptionsFor(const std::string& trustFolder);

// Puts a DER certificate into the trust folder (created, mode 0700, when missing) as a PEM
// file named by its SHA-256 fingerprint; adding it again changes nothing. False, with `error`
// set to one line, when the bytes are no certificate or the file cannot be written.
bool AddTrusted(const std::string& trustFolder, const std::vector<unsigned char>& certificateDer, std::string* error);

// The SHA-256 fingerprint of DER bytes as upper-case hexadecimal pairs joined by ":".
std::string TrustFingerprint(const std::vector<unsigned char>& certificateDer);

}  // namespace ofdSession
