#pragma once

#include "Secret.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace softkey {

constexpr size_t kSaltSize = 16;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// AES-256-GCM under a key derived from the PIN with PBKDF2-HMAC-SHA256.
class PinCipher {
public:
    PinCipher(std::string_view pin, const std::string& salt, uint32_t iterations);

    bool IsValid() const { return m_valid; }

    // Encrypts under a fresh random nonce; `sealed` is the ciphertext followed by the tag.
    // The associated data is authenticated, not encrypted.
    bool Seal(std::string_view plain, const std::string& associated, std::string& nonce, std::string& sealed) const;
    // Null when the tag does not match: another PIN, or altered bytes.
    std::unique_ptr<Secret> Open(const std::string& nonce, const std::string& sealed,
                                 const std::string& associated) const;

private:
    Secret m_key{32};
    bool m_valid;
};

// Cryptographically random bytes; empty when the generator fails.
std::string RandomBytes(size_t count);

}  // namespace softkey
