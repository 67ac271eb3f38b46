#pragma once

#include <string>
#include <vector>

namespace ofdSign {

using KeyBytes = std::vector<unsigned char>;

// Why the last login, or the look at a key, failed.
enum class KeyFailure {
    None,           // it succeeded, or none was made
    NoLibrary,      // the key library could not be loaded or lacks entry points
    KeyMissing,     // no key is inserted
    KeyUnreadable,  // the key's files or device cannot be read, or are damaged
    NoCertificate,  // the key holds no signing certificate
    WrongPin,       // a wrong PIN with tries left
    Locked,         // too many wrong PINs: every PIN is refused
    Other,          // any other code of the library
};

// One device as the key library lists it.
struct KeyDevice {
    std::string name;
    std::string label;
    std::string manufacturer;
    std::string serial;
    std::vector<std::string> containers;
};

// What a key shows without a PIN.
struct KeyDescription {
    KeyFailure failure = KeyFailure::None;
    unsigned int code = 0;  // the library's code behind `failure`
    std::vector<KeyDevice> devices;
    KeyBytes signingCertificate;  // DER; empty when the key shows none
    std::vector<KeyBytes> seals;  // every seal the key holds, as stored, in either layout
    int triesLeft = -1;           // wrong PINs still allowed; -1 when the library cannot tell
};

// A USB key as the stamping path uses it, whatever interface its library offers. Results are 0
// on success or a code of the key library, passed through unchanged.
class SigningKey {
public:
    virtual ~SigningKey() = default;

    // False when the library lacks an entry point the key needs: nothing else works then.
    virtual bool isLoadLabrarySucceed() const = 0;

    // Logs in with the PIN; LastFailure and TriesLeft tell more about a failure.
    virtual int PinCheck(const unsigned char* pin, int length) = 0;
    virtual KeyFailure LastFailure() const = 0;
    // Wrong PINs still allowed as the last PinCheck learned; -1 when not reported.
    virtual int TriesLeft() const = 0;
    // After a login: every seal on the key, as stored.
    virtual int ReadSeals(std::vector<KeyBytes>& seals) = 0;
    // After a login: the DER certificate of the signing key.
    virtual int ReadSigningCertificate(KeyBytes& certificate) = 0;
    // After a login: the DER SEQUENCE { r, s } SM2 signature of `data`, digested with SM3 and
    // the signer ID "1234567812345678".
    virtual int SignData(const KeyBytes& data, KeyBytes& signature) = 0;
    virtual int Logout() = 0;
    // Devices, containers, certificate, seals and PIN tries, read without logging in; on a key
    // object that is not logged in.
    virtual KeyDescription Describe() = 0;
};

}  // namespace ofdSign
