#pragma once

#include "SigningKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SafCertList;

namespace ofdSign {

class KeyLibrary;
struct SafEntryPoints;

// The signer's USB key, reached through a key library with the SAF interface (the vendor's
// "libqvra_client_saf.so", or the software key) loaded at run time. Logs in with the PIN, reads the seal text and the certificates and signs
// with the key's entries. Results are 0 on success, kNoCertificate, kSealTextTooShort,
// kLibraryUnavailable or a code of the key library, passed through unchanged.
//
// After a failed PinCheck, LastFailure tells why, TriesLeft how many wrong PINs the key still
// allows and IsLocked whether it is locked; the codes behind them are the library's, listed here.
class OFDUkey : public SigningKey {
public:
    using HashAlgorithm = uint32_t;

    // The key library's algorithm value for an SM2 signature over data it digests with SM3
    // and the signer's identity.
    static constexpr HashAlgorithm kSgdSm2Sign = 0x00020200;

    static constexpr int kNoCertificate = 0x2000310;
    static constexpr int kSealTextTooShort = -1;
    // Returned by every operation when the library could not be loaded.
    static constexpr int kLibraryUnavailable = -2;

    // Codes of the key library that PinCheck passes through and LastFailure tells apart.
    static constexpr int kKeyNotFound = 0x0200010E;       // no key: its folder, or the key in it, is missing
    static constexpr int kKeyUnreadable = 0x02000107;     // the key's files cannot be read
    static constexpr int kKeyDamaged = 0x02000106;        // the key's files are not a key
    static constexpr int kConfigUnreadable = 0x02000105;  // the key's configuration file cannot be read
    static constexpr int kPinIncorrect = 0x0200010A;      // a wrong PIN; TriesLeft says how many remain
    static constexpr int kPinLocked = 0x0200010B;         // too many wrong PINs: every PIN is refused

    // NoLibrary: kLibraryUnavailable; KeyMissing: kKeyNotFound; KeyUnreadable: kKeyUnreadable,
    // kKeyDamaged, kConfigUnreadable; NoCertificate: kNoCertificate; WrongPin: kPinIncorrect
    // with tries left; Locked: kPinLocked, or kPinIncorrect with no try left.
    using Failure = KeyFailure;

    // Resolves the entry points of a SAF library; a library lacking one is not used.
    explicit OFDUkey(std::shared_ptr<const KeyLibrary> library);
    ~OFDUkey() override;
    OFDUkey(const OFDUkey&) = delete;
    OFDUkey& operator=(const OFDUkey&) = delete;

    bool isLoadLabrarySucceed() const override { return m_library != nullptr; }

    // Initialises the library, lists the key's certificates and logs in with the SM2 entry.
    int PinCheck(const unsigned char* pin, int length) override;
    // Why the last PinCheck failed.
    Failure LastFailure() const override { return m_failure; }
    // The wrong PINs the key still allows, as the library reported them at the last PinCheck's
    // login (SAF_Login's remaining count); -1 when the login was not reached or not reported.
    int TriesLeft() const override { return m_triesLeft; }
    bool IsLocked() const { return m_failure == Failure::Locked; }
    // Reads the seal text, however long (the user data file in pieces, by offset): up to and
    // including its last "@@@@". Logs in again with the kept PIN when reading ended the login.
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
    int Logout() override;

    // The seal text split at its separators, each piece decoded from Base64.
    int ReadSeals(std::vector<KeyBytes>& seals) override;
    // The second certificate of Certificates().
    int ReadSigningCertificate(KeyBytes& certificate) override;
    // SAF_EccSign with kSgdSm2Sign: the library digests.
    int SignData(const KeyBytes& data, KeyBytes& signature) override;
    // SAF tells no tries before a login: triesLeft stays -1.
    KeyDescription Describe() override;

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
    int ReadUserData(std::string& text);
    void NoteLogin(int code, uint32_t remainingTries);
    template <typename Fn>
    int SignWith(Fn sign, HashAlgorithm algorithm, const unsigned char* data, unsigned int length,
                 unsigned char* signature, unsigned int* signatureLength);
    int LoginAgain();
    void EndSession();

    void* m_application = nullptr;
    std::string m_stampData;
    std::vector<std::string> m_certificates;
    std::unique_ptr<SafEntryPoints> m_entries;
    std::shared_ptr<const KeyLibrary> m_library;
    std::unique_ptr<SafCertList> m_certList;
    std::vector<unsigned char> m_pin;
    Failure m_failure = Failure::None;
    int m_triesLeft = -1;
};

}  // namespace ofdSign
