/*
 * Creates a token in a folder and works out where the default folder is. CreateToken checks the
 * containers, then seals each private key under a cipher built from the PIN and a fresh salt.
 * While holding the folder lock it writes the token image, the seal text, one file per decoded
 * seal, a config file and a failure count of zero. DefaultTokenFolder reads the folder from the
 * environment, and HoldsKey asks the folder whether it already holds a token.
 */
#include "SoftToken.h"

#include "FailureCounter.h"
#include "FolderLock.h"
#include "PinCipher.h"
#include "SafApi.h"
#include "Sm2Key.h"
#include "TokenFolder.h"
#include "TokenImage.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <set>

namespace softkey {

namespace {

// Stored in the image and handed to PinCipher together with the salt.
constexpr uint32_t kIterations = 200'000;
constexpr char kConfigText[] = "# Settings of the software key; none are defined yet.\n";

bool IsUsable(const Container& container)
{
    const auto* pem = reinterpret_cast<const unsigned char*>(container.privateKeyPem.data());
    const auto key = Sm2Key::FromPem(pem, container.privateKeyPem.size());
    // A container is usable only with a nonempty name and a PEM key that parses as SM2 and matches
    // the public key in its certificate.
    return !container.name.empty() && key && key->Matches(container.certificateDer);
}

bool AreUsable(const std::vector<Container>& containers)
{
    // Too many containers, a duplicate name or any unusable container rejects the whole set. An
    // empty list passes.
    if (containers.size() > SAF_MAX_CERTIFICATES)
        return false;
    std::set<std::string> names;
    for (const Container& container : containers)
        if (!IsUsable(container) || !names.insert(container.name).second)
            return false;
    return true;
}

bool SealContainers(const std::vector<Container>& containers, const std::string& pin, TokenImage& image)
{
    image.iterations = kIterations;
    // The salt is new on every creation, so the same PIN seals differently each time.
    image.salt = RandomBytes(kSaltSize);
    const PinCipher cipher(pin, image.salt, image.iterations);
    for (const Container& container : containers) {
        // Seal fills in the nonce and the sealed key; the name is passed to it as well.
        StoredContainer stored{container.name, container.certificateDer, {}, {}};
        if (!cipher.Seal(container.privateKeyPem, container.name, stored.nonce, stored.sealedKey))
            return false;
        image.containers.push_back(std::move(stored));
    }
    // This check also runs when there were no containers, so a cipher that could not be built
    // still fails.
    return cipher.IsValid();
}

// The Base64 seals of the seal text, decoded; text after the last separator is not a seal.
std::vector<std::string> DecodedSeals(const std::string& sealText)
{
    constexpr char kSeparator[] = "@@@@";
    std::vector<std::string> seals;
    size_t start = 0;
    for (size_t end = sealText.find(kSeparator); end != std::string::npos;
         start = end + 4, end = sealText.find(kSeparator, start)) {
        const std::string piece = sealText.substr(start, end - start);
        // Three bytes per four characters. EVP_DecodeBlock writes padding characters as zero bytes
        // too.
        std::string seal(piece.size() / 4 * 3, '\0');
        const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(seal.data()),
                                           reinterpret_cast<const unsigned char*>(piece.data()),
                                           static_cast<int>(piece.size()));
        // A piece that fails to decode, or whose length is not a multiple of 4, is skipped. The
        // seals that follow are numbered without a gap.
        if (length <= 0 || piece.size() % 4 != 0)
            continue;
        // Example: a 12-character piece ending in "==" decodes to 9 bytes with padding 2, so 7
        // bytes are kept.
        const size_t padding = piece.size() - piece.find_last_not_of('=') - 1;
        seal.resize(static_cast<size_t>(length) - std::min<size_t>(padding, 2));
        seals.push_back(seal);
    }
    return seals;
}

// The seals again as the files an SKF application shows, one DER file each; files a replaced
// token showed are removed.
bool WriteSealFiles(const TokenFolder& folder, const std::string& sealText)
{
    const TokenFolder files(folder.FilePath(kFilesFolder));
    if (!files.Create())
        return false;
    for (const std::string& name : files.Names())
        std::remove(files.FilePath(name).c_str());
    const std::vector<std::string> seals = DecodedSeals(sealText);
    for (size_t i = 0; i < seals.size(); ++i) {
        // Files are named seal1.esl, seal2.esl and so on, in the order they were decoded.
        if (!files.Replace("seal" + std::to_string(i + 1) + ".esl", seals[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string DefaultTokenFolder()
{
    const char* folder = std::getenv("SOLVANE_SOFTKEY");
    if (folder && *folder)
        return folder;
    const char* home = std::getenv("HOME");
    // An empty string when neither variable is set.
    return home && *home ? std::string(home) + "/.local/share/SolvaneOFD/softkey" : "";
}

bool HoldsKey(const std::string& folder)
{
    return TokenFolder(folder).HoldsToken();
}

CreateResult CreateToken(const std::string& folder, const std::vector<Container>& containers,
                         const std::string& sealText, const std::string& pin, bool replace)
{
    const TokenFolder tokenFolder(folder);
    // Checked early so no sealing is done for a folder that already holds a token; it is checked
    // again under the lock.
    if (!replace && HoldsKey(folder))
        return CreateResult::KeyExists;
    TokenImage image;
    // Bad input gives Unusable, while every later write failure gives NotWritten.
    if (pin.empty() || !AreUsable(containers))
        return CreateResult::Unusable;
    if (!SealContainers(containers, pin, image) || !tokenFolder.Create())
        return CreateResult::NotWritten;
    const FolderLock lock(tokenFolder);
    if (!lock.IsHeld())
        return CreateResult::NotWritten;
    // Checked again under the lock: another process may have made a key meanwhile.
    if (!replace && tokenFolder.HoldsToken())
        return CreateResult::KeyExists;
    // The steps run in this order and stop at the first failure. Files written before that point
    // stay, and the failure count is reset to zero last.
    const bool written = tokenFolder.Replace(kTokenFile, EncodeToken(image))
                         && tokenFolder.Replace(kUserDataFile, sealText) && WriteSealFiles(tokenFolder, sealText)
                         && tokenFolder.Replace(kConfigFile, kConfigText) && FailureCounter(tokenFolder).Write(0);
    return written ? CreateResult::Created : CreateResult::NotWritten;
}

}  // namespace softkey
