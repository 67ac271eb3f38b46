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

// True when `folder` holds a key: its token or its seal text.
bool HoldsKey(const std::string& folder);

enum class CreateResult {
    Created,
    KeyExists,   // the folder holds a key already and replacing it was not asked for
    Unusable,    // the PIN is empty, there are more than 64 containers, a name is empty or
                 // repeated, or a key is not an SM2 private key matching its container's certificate
    NotWritten,  // the folder or its files cannot be written
};

// Creates the token in `folder`: its containers in order, the user data file holding
// `sealText` (of any length) and, for the SKF key, each of its seals as a file of its own;
// everything a key holds protected by `pin`. A folder that holds a key already is left alone
// unless `replace` is true; a replaced token is unlocked.
CreateResult CreateToken(const std::string& folder, const std::vector<Container>& containers,
                         const std::string& sealText, const std::string& pin, bool replace);

}  // namespace softkey
