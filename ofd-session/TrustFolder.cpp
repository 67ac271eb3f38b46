#include "TrustFolder.h"

#include "TrustStore.h"

#include <cstdlib>

namespace ofdSession {

std::string DefaultTrustFolder()
{
    const char* named = std::getenv("SOLVANE_TRUST");
    if (named && *named)
        return named;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/SolvaneOFD/trust";
}

ofdBase::VerifyOptions VerifyOptionsFor(const std::string& trustFolder)
{
    ofdBase::VerifyOptions options;
    options.trust = ofdAlg::TrustStore::Load(trustFolder);
    return options;
}

}  // namespace ofdSession
