#pragma once

#include "SafApi.h"
#include "Sm2Key.h"
#include "TokenFolder.h"
#include "TokenImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace softkey {

// One application of the key library: the token as read at opening and, while logged in,
// the private keys of all its containers. Arguments arrive checked; results are SAR_* codes.
class TokenSession {
public:
    // Reads the configuration file `configName` when present and the token of `folder`:
    // SAR_TOKEN_NOT_FOUND for an empty or missing folder, or one without a token.
    static uint32_t Open(const std::string& folder, const std::string& configName,
                         std::unique_ptr<TokenSession>& session);

    void Enumerate(SafCertList& list) const;
    const std::vector<StoredContainer>& Containers() const { return m_image.containers; }
    // The token's own identity for a device serial: its salt in hexadecimal.
    std::string Serial() const;
    uint32_t Login(std::string_view container, std::string_view pin, uint32_t& remainingTries);
    // Logs in every container with the PIN, under the same lockout.
    uint32_t VerifyPin(std::string_view pin, uint32_t& remainingTries);
    // The wrong PINs still allowed, before any attempt.
    uint32_t TriesLeft(uint32_t& remainingTries) const;
    // Releases the keys; OpenSSL wipes them as it frees them.
    void Logout() { m_keys.clear(); }
    uint32_t CheckLogin(std::string_view container) const;
    // `size` is at least 1.
    uint32_t ReadUserData(std::string_view container, uint32_t offset, uint32_t size, unsigned char* buffer) const;
    // `signature` holds `signatureLength` bytes.
    uint32_t Sign(std::string_view container, const unsigned char* data, size_t length, unsigned char* signature,
                  uint32_t& signatureLength) const;
    // The DER signature of a digest computed by the caller.
    uint32_t SignDigest(std::string_view container, const unsigned char* digest, size_t length,
                        std::string& signature) const;
    // The files of the token's files folder: the names, and one file's bytes.
    std::vector<std::string> FileNames() const;
    uint32_t ReadFile(const std::string& name, std::string& bytes) const;

private:
    explicit TokenSession(std::string folder) : m_folder(std::move(folder)) {}

    uint32_t Load(const std::string& configName);
    // The index of the container, or -1.
    int Find(std::string_view name) const;
    uint32_t Unlock(std::string_view pin);

    TokenFolder m_folder;
    TokenImage m_image;
    std::vector<std::unique_ptr<Sm2Key>> m_keys;  // one per container while logged in, else none
};

}  // namespace softkey
