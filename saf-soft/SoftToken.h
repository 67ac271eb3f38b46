#pragma once

#include <string>
#include <vector>

namespace softkey {

// One key container of a software token.
struct Container {
    std::string name;           // e.g. "SM2_LOGIN", "SM2_SIGN"
    std::string certificateDer; // the holder's DER certificate
    std::string privateKeyPem;  // PKCS#8 PEM of the container's SM2 key (stored encrypted under the PIN)
};

// The token folder: $SOLVANE_SOFTKEY, else ~/.local/share/SolvaneOFD/softkey; empty when
// neither that variable nor HOME is set.
std::string DefaultTokenFolder();

// Creates (or replaces) the token in `folder`: its containers in order, the user data file
// holding `sealText`, everything a key holds protected by `pin`. A re-created token is unlocked.
// False when it cannot be written, the PIN is empty, there are more than 64 containers, a name is
// empty or repeated, or a key is not an SM2 private key matching its container's certificate.
bool CreateToken(const std::string& folder, const std::vector<Container>& containers, const std::string& sealText,
                 const std::string& pin);

}  // namespace softkey
