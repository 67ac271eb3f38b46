#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <vector>

namespace softkey {

// Bytes of a fixed size that are wiped before their memory is released.
class Secret {
public:
    explicit Secret(size_t size) : m_bytes(size) {}
    ~Secret() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    unsigned char* Data() { return m_bytes.data(); }
    const unsigned char* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

}  // namespace softkey
