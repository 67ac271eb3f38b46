#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SafCertList;

namespace ofdSign {

struct SafEntryPoints;

// The signer's USB key, reached through the key vendor's client library "libqvra_client_saf.so"
// loaded at run time. Logs in with the PIN, reads the seal text and the certificates and signs
// with the key's entries. Results are 0 on success, kNoCertificate, kSealTextTooShort,
// kLibraryUnavailable or a code of the key library, passed through unchanged.
class OFDUkey {
public:
    using HashAlgorithm = uint32_t;

    // The key library's algorithm value for an SM2 signature over data it digests with SM3
    // and the signer's identity.
    static constexpr HashAlgorithm kSgdSm2Sign = 0x00020200;

    static constexpr int kNoCertificate = 0x2000310;
    static constexpr int kSealTextTooShort = -1;
    // Returned by every operation when the library could not be loaded.
    static constexpr int kLibraryUnavailable = -2;

    OFDUkey();
    ~OFDUkey();
    OFDUkey(const OFDUkey&) = delete;
    OFDUkey& operator=(const OFDUkey&) = delete;

    bool isLoadLabrarySucceed() const { return m_library != nullptr; }

    // Initialises the library, lists the key's certificates and logs in with the SM2 entry.
    int PinCheck(const unsigned char* pin, int length);
    // Reads the seal text: up to and including its last "@@@@". Logs in again with the kept
    // PIN when reading ended the login.
    int LoadStampData();
    std::string StampData() const { return m_stampData; }
    // Base64 texts of the certificates of every entry whose container name holds "SM2", in
    // key order; the signing certificate is the second. A key may hold fewer: callers check.
    int LoadCertificates();
    std::vector<std::string> Certificates() const { return m_certificates; }
    // 0 while the SM2 entry is logged in.
    int isLogin();
    // Sign `data` with the signing entry; `signatureLength` holds the capacity of `signature`
    // on entry and the length written on return.
    int Sm2Sign(HashAlgorithm algorithm, const unsigned char* data, unsigned int length, unsigned char* signature,
                unsigned int* signatureLength);
    int RsaSign(HashAlgorithm algorithm, const unsigned char* data, unsigned int length, unsigned char* signature,
                unsigned int* signatureLength);
    int Logout();

private:
    struct Container {
        const unsigned char* name = nullptr;
        uint32_t length = 0;
    };

    size_t EntryCount() const;
    size_t Sm2EntryIndex() const;
    Container Entry(size_t index) const;
    Container Sm2Entry() const { return Entry(Sm2EntryIndex()); }
    Container SigningEntry() const { return Entry(Sm2EntryIndex() + 1); }
    bool EntryIsSm2(size_t index) const;
    int ReadStampText();
    template <typename Fn>
    int SignWith(Fn sign, HashAlgorithm algorithm, const unsigned char* data, unsigned int length,
                 unsigned char* signature, unsigned int* signatureLength);
    int LoginAgain();
    void EndSession();

    void* m_application = nullptr;
    std::string m_stampData;
    std::vector<std::string> m_certificates;
    std::unique_ptr<SafEntryPoints> m_entries;
    void* m_library = nullptr;
    std::unique_ptr<SafCertList> m_certList;
    std::vector<unsigned char> m_pin;
};

}  // namespace ofdSign
