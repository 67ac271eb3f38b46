#pragma once

#include "SignatureVerification.h"

#include <string>
#include <vector>

namespace ofdSession {

// The folder of CA certificates a verifier trusts when none is named: $SOLVANE_TRUST, else
// $XDG_DATA_HOME/SolvaneOFD/trust, else ~/.local/share/SolvaneOFD/trust. Nothing is trusted
// until certificates are put there.
std::string DefaultTrustFolder();

// Verification with the certificates of `folder` as the trust store.
ofdBase::VerifyOptions VerifyOptionsFor(const std::string& trustFolder);

// One certificate of a trust folder.
struct TrustedCertificate {
    std::string file;         // full path of the file holding it
    std::string subject;      // distinguished names, as "CN=..., O=..., C=..."
    std::string issuer;
    std::string fingerprint;  // SHA-256 of the DER, lower-case hex without separators
    long long notBefore = 0;  // seconds since the epoch
    long long notAfter = 0;
};

// The SHA-256 fingerprint of a DER certificate, lower-case hex; empty when it does not read.
std::string CertificateFingerprint(const std::vector<unsigned char>& certificateDer);

// Puts a DER certificate into the trust folder (created, private to the user, when missing),
// in a file named by its fingerprint; true also when it was there already. False, with
// `error` saying why in one sentence, when it is no certificate or cannot be written.
bool AddTrusted(const std::string& trustFolder, const std::vector<unsigned char>& certificateDer, std::string* error);
// Every certificate the folder's files hold, in file-name order.
std::vector<TrustedCertificate> ListTrusted(const std::string& trustFolder);
// Removes the files of the folder that hold the certificate named by its fingerprint (hex, in
// any letter case, colons allowed), by the path of its file in the folder, or by a file
// elsewhere holding the same certificate. False, with `error` set, when none matches.
bool RemoveTrusted(const std::string& trustFolder, const std::string& fingerprintOrPath, std::string* error);

}  // namespace ofdSession
