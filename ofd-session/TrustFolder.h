#pragma once

#include "SignatureVerification.h"

#include <string>

namespace ofdSession {

// The folder of CA certificates a verifier trusts when none is named: $SOLVANE_TRUST, else
// ~/.local/share/SolvaneOFD/trust. Nothing is trusted until certificates are put there.
std::string DefaultTrustFolder();

// Verification with the certificates of `folder` as the trust store.
ofdBase::VerifyOptions VerifyOptionsFor(const std::string& trustFolder);

}  // namespace ofdSession
