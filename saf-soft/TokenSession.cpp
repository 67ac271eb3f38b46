/*
 * Open loads and decodes token.dat from the folder. Login or VerifyPin then derive a cipher from
 * the PIN and decrypt every container's key into m_keys, under a folder lock that guards a failure
 * counter shared by all processes. Sign, SignDigest and CheckLogin need those keys. Enumerate,
 * ReadUserData and the files-folder accessors only read the folder or the decoded image. Logout,
 * and every new login attempt, drops all keys at once.
 */
#include "TokenSession.h"

#include "FailureCounter.h"
#include "FolderLock.h"
#include "PinCipher.h"

#include <algorithm>
#include <cstring>

namespace softkey {

namespace {

// A missing file maps to SAR_FILE_NOT_FOUND; every other read failure maps to SAR_IO_ERROR.
uint32_t FileCode(ReadResult result)
{
    switch (result) {
    case ReadResult::Read:
        return SAR_OK;
    case ReadResult::Missing:
        return SAR_FILE_NOT_FOUND;
    case ReadResult::Failed:
        break;
    }
    return SAR_IO_ERROR;
}

}  // namespace

uint32_t TokenSession::Open(const std::string& folder, const std::string& configName,
                            std::unique_ptr<TokenSession>& session)
{
    std::unique_ptr<TokenSession> opened(new TokenSession(folder));
    // The caller's pointer is set only on SAR_OK, so a failed Open leaves it as it was.
    const uint32_t result = folder.empty() ? SAR_TOKEN_NOT_FOUND : opened->Load(configName);
    if (result == SAR_OK)
        session = std::move(opened);
    return result;
}

uint32_t TokenSession::Load(const std::string& configName)
{
    switch (m_folder.State()) {
    case FolderState::Missing:
        return SAR_TOKEN_NOT_FOUND;
    case FolderState::Unreadable:
        return SAR_IO_ERROR;
    case FolderState::Readable:
        break;
    }
    std::string bytes;
    // The configuration file may be absent; only a failed read of a present one is an error. Its
    // bytes are not used, and the buffer is reused for token.dat.
    if (m_folder.Read(configName, bytes) == ReadResult::Failed)
        return SAR_CONFIG_ERROR;
    switch (m_folder.Read(kTokenFile, bytes)) {
    case ReadResult::Missing:
        return SAR_TOKEN_NOT_FOUND;
    case ReadResult::Read:
        return DecodeToken(bytes, m_image) ? SAR_OK : SAR_TOKEN_DAMAGED;
    case ReadResult::Failed:
        break;
    }
    return SAR_IO_ERROR;
}

void TokenSession::Enumerate(SafCertList& list) const
{
    list = SafCertList{};
    for (const StoredContainer& container : m_image.containers) {
        const uint32_t i = list.count++;
        // The list points into this session's own strings, so it is valid only while the session
        // and its image live. count stays within SAF_MAX_CERTIFICATES because DecodeToken enforces
        // that bound.
        list.certificate[i] = reinterpret_cast<const unsigned char*>(container.certificateDer.c_str());
        list.certificateLength[i] = static_cast<uint32_t>(container.certificateDer.size());
        list.containerName[i] = reinterpret_cast<const unsigned char*>(container.name.c_str());
        list.containerNameLength[i] = static_cast<uint32_t>(container.name.size());
        list.keyUsage[i] = SAF_KEY_USAGE_SIGN;
    }
}

// The failure count is read, the PIN tried and the new count written under one lock, so that
// processes trying PINs at the same time together get no more than the allowed tries.
uint32_t TokenSession::Login(std::string_view container, std::string_view pin, uint32_t& remainingTries)
{
    // Logging out first means a failed login never leaves behind the keys of an earlier one.
    Logout();
    remainingTries = 0;
    if (Find(container) < 0)
        return SAR_NO_CONTAINER;
    return VerifyPin(pin, remainingTries);
}

uint32_t TokenSession::VerifyPin(std::string_view pin, uint32_t& remainingTries)
{
    Logout();
    remainingTries = 0;
    const FolderLock lock(m_folder);
    const FailureCounter counter(m_folder);
    uint32_t failures = 0;
    if (!lock.IsHeld() || !counter.Read(failures))
        return SAR_IO_ERROR;
    // A locked token is refused before the PIN is tried, so no key derivation is spent on it.
    if (failures >= SAF_PIN_TRIES)
        return SAR_PIN_LOCKED;
    const uint32_t result = Unlock(pin);
    // A wrong PIN adds one failure, success resets the count to zero, and any other result, such
    // as a damaged token, leaves it unchanged. The file is written only when the count changes.
    // With failures at SAF_PIN_TRIES - 1, a wrong PIN raises it to SAF_PIN_TRIES, remainingTries
    // becomes 0, and the next attempt gets SAR_PIN_LOCKED.
    const uint32_t now = result == SAR_PIN_INCORRECT ? failures + 1 : result == SAR_OK ? 0 : failures;
    if (now != failures && !counter.Write(now)) {
        // Keys unlocked by a correct PIN are dropped when the reset cannot be recorded, so no
        // login stands without its counter update.
        Logout();
        return SAR_IO_ERROR;
    }
    remainingTries = SAF_PIN_TRIES - now;
    return result;
}

uint32_t TokenSession::TriesLeft(uint32_t& remainingTries) const
{
    const FolderLock lock(m_folder);
    uint32_t failures = 0;
    if (!lock.IsHeld() || !FailureCounter(m_folder).Read(failures))
        return SAR_IO_ERROR;
    // The result is clamped at zero, since the failures file may hold a count above the allowed
    // number.
    remainingTries = failures >= SAF_PIN_TRIES ? 0 : SAF_PIN_TRIES - failures;
    return SAR_OK;
}

std::string TokenSession::Serial() const
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string serial;
    // Each salt byte gives two hex digits, and the loop stops at 16 characters. Salt bytes 0xA7
    // 0x03 give "A703", only the first eight bytes are ever used, and an empty salt gives an empty
    // serial.
    for (size_t i = 0; i < m_image.salt.size() && serial.size() < 16; ++i) {
        const auto byte = static_cast<unsigned char>(m_image.salt[i]);
        serial += kDigits[byte >> 4];
        serial += kDigits[byte & 0x0F];
    }
    return serial;
}

// A key whose bytes were altered cannot be told from one sealed under another PIN.
uint32_t TokenSession::Unlock(std::string_view pin)
{
    const PinCipher cipher(pin, m_image.salt, m_image.iterations);
    if (!cipher.IsValid())
        return SAR_TOKEN_DAMAGED;
    std::vector<std::unique_ptr<Sm2Key>> keys;
    for (const StoredContainer& container : m_image.containers) {
        // The container name is the associated data, so a key moved to another container fails to
        // open exactly as a wrong PIN does.
        const std::unique_ptr<Secret> pem = cipher.Open(container.nonce, container.sealedKey, container.name);
        if (!pem)
            return SAR_PIN_INCORRECT;
        keys.push_back(Sm2Key::FromPem(pem->Data(), pem->Size()));
        if (!keys.back())
            return SAR_TOKEN_DAMAGED;
    }
    // Keys are kept only when every container opened. m_keys therefore holds either one key per
    // container, in container order, or none.
    m_keys = std::move(keys);
    return SAR_OK;
}

uint32_t TokenSession::CheckLogin(std::string_view container) const
{
    if (Find(container) < 0)
        return SAR_NO_CONTAINER;
    return m_keys.empty() ? SAR_NOT_LOGIN : SAR_OK;
}

uint32_t TokenSession::ReadUserData(std::string_view container, uint32_t offset, uint32_t size,
                                    unsigned char* buffer) const
{
    if (Find(container) < 0)
        return SAR_NO_CONTAINER;
    std::string text;
    const uint32_t read = FileCode(m_folder.Read(kUserDataFile, text));
    if (read != SAR_OK)
        return read;
    if (offset > text.size())
        return SAR_INVALID_PARAM;
    // At most size - 1 bytes are copied, so the terminating NUL always fits. With 10 bytes of
    // text, offset 4 and size 4, three bytes are copied. An offset equal to the text length yields
    // an empty string.
    const size_t count = std::min<size_t>(text.size() - offset, size - 1);
    std::memcpy(buffer, text.data() + offset, count);
    buffer[count] = '\0';
    return SAR_OK;
}

uint32_t TokenSession::Sign(std::string_view container, const unsigned char* data, size_t length,
                            unsigned char* signature, uint32_t& signatureLength) const
{
    const int index = Find(container);
    if (index < 0)
        return SAR_NO_CONTAINER;
    if (m_keys.empty())
        return SAR_NOT_LOGIN;
    std::string value;
    // The index from Find is valid for m_keys because both follow container order.
    if (!m_keys[static_cast<size_t>(index)]->Sign(data, length, value))
        return SAR_FAIL;
    const uint32_t capacity = signatureLength;
    // The needed length is reported even when the buffer is too small, so the caller can retry
    // with a larger one; nothing is copied in that case.
    signatureLength = static_cast<uint32_t>(value.size());
    if (value.size() > capacity)
        return SAR_BUFFER_TOO_SMALL;
    std::memcpy(signature, value.data(), value.size());
    return SAR_OK;
}

uint32_t TokenSession::SignDigest(std::string_view container, const unsigned char* digest, size_t length,
                                  std::string& signature) const
{
    const int index = Find(container);
    if (index < 0)
        return SAR_NO_CONTAINER;
    if (m_keys.empty())
        return SAR_NOT_LOGIN;
    return m_keys[static_cast<size_t>(index)]->SignDigest(digest, length, signature) ? SAR_OK : SAR_FAIL;
}

std::vector<std::string> TokenSession::FileNames() const
{
    return TokenFolder(m_folder.FilePath(kFilesFolder)).Names();
}

uint32_t TokenSession::ReadFile(const std::string& name, std::string& bytes) const
{
    return FileCode(TokenFolder(m_folder.FilePath(kFilesFolder)).Read(name, bytes));
}

int TokenSession::Find(std::string_view name) const
{
    const auto& containers = m_image.containers;
    const auto found = std::find_if(containers.begin(), containers.end(),
                                    [name](const StoredContainer& container) { return container.name == name; });
    // The first container with that name wins.
    return found == containers.end() ? -1 : static_cast<int>(found - containers.begin());
}

}  // namespace softkey
