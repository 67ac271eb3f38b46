/*
 * Derives a 32-byte AES key from the PIN once, when constructed, and seals or opens secrets under
 * it with AES-256-GCM. Begin prepares a context and feeds the associated data, and Transform does
 * the single update. Finish completes the operation; when decrypting, the expected tag is set
 * before Finish so that the final step verifies it. Failures appear as m_valid false, false or
 * null, never as exceptions.
 */
#include "PinCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace softkey {

namespace {

// A deleter type, so the context is freed on every return path.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// OpenSSL takes int lengths, so larger sizes are refused rather than truncated by the casts.
bool FitsInt(size_t length)
{
    return length <= INT_MAX;
}

bool DeriveKey(std::string_view pin, const std::string& salt, uint32_t iterations, Secret& key)
{
    // The salt must be exactly 16 bytes and iterations 1..INT_MAX; the output length is
    // key.Size().
    return FitsInt(pin.size()) && salt.size() == kSaltSize && iterations > 0 && iterations <= INT_MAX
           && PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), Bytes(salt), static_cast<int>(salt.size()),
                                static_cast<int>(iterations), EVP_sha256(), static_cast<int>(key.Size()), key.Data())
                  == 1;
}

// A context set up for one direction, with the associated data already fed.
CipherContext Begin(const Secret& key, const std::string& nonce, const std::string& associated, bool encrypt)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    int unused = 0;
    // The nonce must be 12 bytes; an update with a null output buffer feeds associated data.
    if (!context || nonce.size() != kNonceSize || !FitsInt(associated.size())
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.Data(), Bytes(nonce), encrypt ? 1 : 0) != 1
        || EVP_CipherUpdate(context.get(), nullptr, &unused, Bytes(associated), static_cast<int>(associated.size()))
               != 1)
        return nullptr;
    return context;
}

// GCM neither pads nor buffers, so the output is as long as the input.
bool Transform(EVP_CIPHER_CTX* context, const unsigned char* in, size_t length, unsigned char* out)
{
    int written = 0;
    return FitsInt(length) && EVP_CipherUpdate(context, out, &written, in, static_cast<int>(length)) == 1
           && static_cast<size_t>(written) == length;
}

bool Finish(EVP_CIPHER_CTX* context)
{
    unsigned char none[1];
    int written = 0;
    // GCM's final step emits no bytes; when decrypting it fails on a tag mismatch.
    return EVP_CipherFinal_ex(context, none, &written) == 1 && written == 0;
}

}  // namespace

// m_key is declared before m_valid, so it is already built when DeriveKey writes into it.
PinCipher::PinCipher(std::string_view pin, const std::string& salt, uint32_t iterations)
    : m_valid(DeriveKey(pin, salt, iterations, m_key))
{
}

bool PinCipher::Seal(std::string_view plain, const std::string& associated, std::string& nonce,
                     std::string& sealed) const
{
    // Each seal uses a new nonce; if the generator fails, the nonce is empty, Begin rejects it,
    // and Seal returns false.
    nonce = RandomBytes(kNonceSize);
    const CipherContext context = m_valid ? Begin(m_key, nonce, associated, true) : nullptr;
    // Ciphertext followed by the tag: a 5-byte plain text gives 21 bytes.
    sealed.assign(plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(&sealed[0]);
    // The tag can be fetched only after Finish.
    return context && Transform(context.get(), Bytes(plain), plain.size(), out) && Finish(context.get())
           && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + plain.size()) == 1;
}

std::unique_ptr<Secret> PinCipher::Open(const std::string& nonce, const std::string& sealed,
                                        const std::string& associated) const
{
    // Anything shorter than a tag cannot be valid.
    if (!m_valid || sealed.size() < kTagSize)
        return nullptr;
    const size_t length = sealed.size() - kTagSize;
    // Copied because the ctrl call takes a writable pointer.
    std::string tag = sealed.substr(length);
    const CipherContext context = Begin(m_key, nonce, associated, false);
    // Decrypted before the tag is checked, but returned only when Finish verifies it; otherwise it
    // is discarded.
    auto plain = std::make_unique<Secret>(length);
    if (!context || !Transform(context.get(), Bytes(sealed), length, plain->Data())
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, &tag[0]) != 1 || !Finish(context.get()))
        return nullptr;
    return plain;
}

std::string RandomBytes(size_t count)
{
    std::string bytes(count, '\0');
    // Counts above INT_MAX, or a generator failure, give an empty string.
    if (!FitsInt(count) || RAND_bytes(reinterpret_cast<unsigned char*>(&bytes[0]), static_cast<int>(count)) != 1)
        return {};
    return bytes;
}

}  // namespace softkey
