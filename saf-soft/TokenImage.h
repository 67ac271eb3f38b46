#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace softkey {

// One container as stored: its private key (PKCS#8 PEM) encrypted under the PIN, the
// container name being the associated data, so that keys cannot be moved between containers.
struct StoredContainer {
    std::string name;
    std::string certificateDer;
    std::string nonce;
    std::string sealedKey;  // ciphertext followed by the GCM tag
};

// The content of token.dat: how the PIN becomes the key, and the containers in order.
struct TokenImage {
    uint32_t iterations = 0;
    std::string salt;
    std::vector<StoredContainer> containers;
};

// Larger counts come only from damaged or hostile files; deriving the key would take hours.
constexpr uint32_t kMaxIterations = 10'000'000;

// token.dat holds, integers being 32-bit big-endian and every "bytes" a length followed by that
// many bytes:
//   "SVSK", version 1, iterations, salt bytes, container count (at most 64),
//   then for each container: name bytes, certificate bytes, nonce bytes, sealed key bytes.
std::string EncodeToken(const TokenImage& image);
// False unless the bytes are exactly one token of that shape.
bool DecodeToken(const std::string& bytes, TokenImage& image);

}  // namespace softkey
