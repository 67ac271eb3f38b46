#pragma once

#include "SigningKey.h"

#include <memory>
#include <string>
#include <vector>

namespace ofdSign {

class KeyLibrary;
struct SkfEntryPoints;

// Names of the key's files that may hold seals (shell patterns, any case), unless a setting
// names others.
std::vector<std::string> DefaultSealFileNames();

// A USB key whose library has the SKF interface (GM/T 0016). Uses the first device present,
// its first application and its first SM2 container with a signing certificate. Seals are
// the files of the application whose names match the patterns and whose content is a seal (DER)
// or Base64 seals separated by "@@@@"; the digest to sign is computed here: SM3 over the
// signer's Z value (ID "1234567812345678") and the data.
class SkfKey : public SigningKey {
public:
    explicit SkfKey(std::shared_ptr<const KeyLibrary> library,
                    std::vector<std::string> sealFileNames = DefaultSealFileNames());
    ~SkfKey() override;
    SkfKey(const SkfKey&) = delete;
    SkfKey& operator=(const SkfKey&) = delete;

    bool isLoadLabrarySucceed() const override { return m_library != nullptr; }
    int PinCheck(const unsigned char* pin, int length) override;
    KeyFailure LastFailure() const override { return m_failure; }
    int TriesLeft() const override { return m_triesLeft; }
    int ReadSeals(std::vector<KeyBytes>& seals) override;
    int ReadSigningCertificate(KeyBytes& certificate) override;
    int SignData(const KeyBytes& data, KeyBytes& signature) override;
    int Logout() override;
    KeyDescription Describe() override;

private:
    uint32_t OpenApplication();
    uint32_t OpenSigningContainer();
    KeyDevice DeviceOf(const std::string& name);
    void DescribeOpened(KeyDescription& description);
    uint32_t ReadFile(const std::string& name, KeyBytes& bytes);
    void Note(KeyFailure failure);
    void Close();

    std::shared_ptr<const KeyLibrary> m_library;
    std::unique_ptr<SkfEntryPoints> m_entries;
    std::vector<std::string> m_sealFileNames;
    void* m_device = nullptr;
    void* m_application = nullptr;
    void* m_container = nullptr;
    std::string m_deviceName;
    KeyBytes m_certificate;
    KeyFailure m_failure = KeyFailure::None;
    int m_triesLeft = -1;
};

}  // namespace ofdSign
