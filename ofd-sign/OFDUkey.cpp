#include "OFDUkey.h"

#include "AddressSanitizer.h"
#include "Base64Coder.h"
#include "Logger.h"
#include "SafApi.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

namespace ofdSign {

struct SafEntryPoints {
    SAF_EccSignFn eccSign = nullptr;
    SAF_InitializeFn initialize = nullptr;
    SAF_EnumCertificatesFn enumCertificates = nullptr;
    SAF_LoginFn login = nullptr;
    SAF_LogoutFn logout = nullptr;
    SAF_FinalizeFn finalize = nullptr;
    SAF_EnumCertificatesFreeFn enumCertificatesFree = nullptr;
    SAF_ConfigFn config = nullptr;
    SAF_RsaSignFn rsaSign = nullptr;
    SAF_Ext_ReadUsrDataFileFn readUsrDataFile = nullptr;
    SAF_Ext_isLoginFn isLogin = nullptr;
};

namespace {

// The address sanitizer's runtime aborts the process on a library opened with deep binding.
constexpr int kDeepBind = ofdPublic::kAddressSanitizer ? 0 : RTLD_DEEPBIND;

constexpr char kLibraryName[] = "libqvra_client_saf.so";
constexpr char kConfigFile[] = "saf_cfg_watch.dat";
constexpr uint32_t kConfigItem = 11;
constexpr uint32_t kConfigValue = 0x100000;
constexpr uint32_t kStampBufferSize = 16384;
constexpr size_t kShortestStampText = 100;
constexpr size_t kShortestKeptPin = 4;
constexpr char kSealSeparator[] = "@@@@";

template <typename Fn>
bool Lookup(void* library, const char* name, Fn& entry)
{
    dlerror();
    void* symbol = dlsym(library, name);
    if (dlerror() != nullptr)
        return false;
    entry = reinterpret_cast<Fn>(symbol);
    return true;
}

bool Resolve(void* library, SafEntryPoints& e)
{
    const bool found = Lookup(library, "SAF_EccSign", e.eccSign) && Lookup(library, "SAF_Initialize", e.initialize) &&
                       Lookup(library, "SAF_EnumCertificates", e.enumCertificates) &&
                       Lookup(library, "SAF_Login", e.login) && Lookup(library, "SAF_Logout", e.logout) &&
                       Lookup(library, "SAF_Finalize", e.finalize) &&
                       Lookup(library, "SAF_EnumCertificatesFree", e.enumCertificatesFree) &&
                       Lookup(library, "SAF_Config", e.config) && Lookup(library, "SAF_RsaSign", e.rsaSign) &&
                       Lookup(library, "SAF_Ext_ReadUsrDataFile", e.readUsrDataFile);
    if (!found)
        return false;
    e.isLogin = reinterpret_cast<SAF_Ext_isLoginFn>(dlsym(library, "SAF_Ext_isLogin"));
    return e.isLogin != nullptr;
}

int Code(uint32_t safCode) { return static_cast<int>(safCode); }

// The text up to and including its last separator; its first three characters when it has none.
std::string UpToLastSeparator(const std::string& text)
{
    const size_t last = text.rfind(kSealSeparator);
    return last == std::string::npos ? text.substr(0, 3) : text.substr(0, last + std::strlen(kSealSeparator));
}

std::string Base64Of(const unsigned char* bytes, uint32_t length)
{
    if (bytes == nullptr || length == 0)
        return "";
    const std::unique_ptr<char[]> text(ofdPublic::Base64Coder::Encode(bytes, 0, static_cast<int>(length)));
    return text ? std::string(text.get()) : "";
}

}  // namespace

OFDUkey::OFDUkey() : m_entries(std::make_unique<SafEntryPoints>()), m_certList(std::make_unique<SafCertList>())
{
    m_library = dlopen(kLibraryName, RTLD_LAZY | kDeepBind);
    if (m_library != nullptr && !Resolve(m_library, *m_entries)) {
        dlclose(m_library);
        m_library = nullptr;
    }
}

OFDUkey::~OFDUkey()
{
    if (m_application != nullptr)
        EndSession();
    if (m_library != nullptr)
        dlclose(m_library);
}

int OFDUkey::PinCheck(const unsigned char* pin, int length)
{
    if (m_library == nullptr)
        return kLibraryUnavailable;
    m_pin.clear();
    *m_certList = SafCertList{};
    m_entries->config(nullptr, kConfigItem, &kConfigValue, sizeof kConfigValue);
    uint32_t code = m_entries->initialize(&m_application, kConfigFile);
    if (code != SAR_OK)
        return Code(code);
    code = m_entries->enumCertificates(m_application, m_certList.get());
    if (code != SAR_OK)
        return Code(code);
    if (m_certList->count == 0)
        return kNoCertificate;
    const uint32_t pinLength = pin != nullptr && length > 0 ? static_cast<uint32_t>(length) : 0;
    const Container entry = Sm2Entry();
    uint32_t remainingTries = 0;
    code = m_entries->login(m_application, SAF_USER_TYPE_USER, entry.name, entry.length, pin, pinLength,
                            &remainingTries);
    if (code != SAR_OK)
        return Code(code);
    m_pin.assign(pin, pin + pinLength);
    return 0;
}

int OFDUkey::LoadStampData()
{
    if (m_library == nullptr)
        return kLibraryUnavailable;
    const int result = ReadStampText();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (isLogin() == 0 || m_pin.size() < kShortestKeptPin)
        return result;
    return LoginAgain();
}

int OFDUkey::ReadStampText()
{
    m_stampData.clear();
    std::vector<unsigned char> buffer(kStampBufferSize, 0);
    const Container entry = Sm2Entry();
    const uint32_t code = m_entries->readUsrDataFile(m_application, entry.name, entry.length, SAF_USER_DATA_SEALS,
                                                     SAF_USER_TYPE_USER, 0, kStampBufferSize, buffer.data());
    if (code != SAR_OK)
        return Code(code);
    const char* text = reinterpret_cast<const char*>(buffer.data());
    const std::string stampText(text, strnlen(text, buffer.size()));
    if (stampText.size() < kShortestStampText)
        return kSealTextTooShort;
    m_stampData = UpToLastSeparator(stampText);
    return 0;
}

// The whole kept PIN, however long: keys accept PINs longer than 16 bytes.
int OFDUkey::LoginAgain()
{
    const std::vector<unsigned char> pin = m_pin;
    const int result = PinCheck(pin.data(), static_cast<int>(pin.size()));
    if (isLogin() != 0)
        ofdPublic::Logger::GetObj()->Warning("获取印章后登陆失败！");
    return result;
}

int OFDUkey::LoadCertificates()
{
    m_certificates.clear();
    for (size_t i = 0; i < EntryCount(); ++i) {
        if (EntryIsSm2(i))
            m_certificates.push_back(Base64Of(m_certList->certificate[i], m_certList->certificateLength[i]));
    }
    return 0;
}

int OFDUkey::isLogin()
{
    if (m_library == nullptr)
        return kLibraryUnavailable;
    const Container entry = Sm2Entry();
    return Code(m_entries->isLogin(m_application, entry.name, entry.length, SAF_USER_TYPE_USER));
}

int OFDUkey::Sm2Sign(HashAlgorithm algorithm, const unsigned char* data, unsigned int length,
                     unsigned char* signature, unsigned int* signatureLength)
{
    if (m_library == nullptr)
        return kLibraryUnavailable;
    return SignWith(m_entries->eccSign, algorithm, data, length, signature, signatureLength);
}

int OFDUkey::RsaSign(HashAlgorithm algorithm, const unsigned char* data, unsigned int length,
                     unsigned char* signature, unsigned int* signatureLength)
{
    if (m_library == nullptr)
        return kLibraryUnavailable;
    return SignWith(m_entries->rsaSign, algorithm, data, length, signature, signatureLength);
}

template <typename Fn>
int OFDUkey::SignWith(Fn sign, HashAlgorithm algorithm, const unsigned char* data, unsigned int length,
                      unsigned char* signature, unsigned int* signatureLength)
{
    const Container entry = SigningEntry();
    return Code(sign(m_application, entry.name, entry.length, algorithm, data, length, signature, signatureLength));
}

int OFDUkey::Logout()
{
    m_pin.clear();
    if (m_application != nullptr)
        EndSession();
    return 0;
}

void OFDUkey::EndSession()
{
    m_entries->logout(m_application, SAF_USER_TYPE_USER);
    m_entries->enumCertificatesFree(m_application, m_certList.get());
    m_entries->finalize(m_application);
    m_application = nullptr;
}

size_t OFDUkey::EntryCount() const
{
    return std::min<size_t>(m_certList->count, SAF_MAX_CERTIFICATES);
}

OFDUkey::Container OFDUkey::Entry(size_t index) const
{
    if (index >= EntryCount())
        return {};
    return {m_certList->containerName[index], m_certList->containerNameLength[index]};
}

bool OFDUkey::EntryIsSm2(size_t index) const
{
    const Container entry = Entry(index);
    if (entry.name == nullptr)
        return false;
    return std::string_view(reinterpret_cast<const char*>(entry.name), entry.length).find("SM2") !=
           std::string_view::npos;
}

// The first entry whose container name holds "SM2"; entry 0 when none does.
size_t OFDUkey::Sm2EntryIndex() const
{
    for (size_t i = 0; i < EntryCount(); ++i) {
        if (EntryIsSm2(i))
            return i;
    }
    return 0;
}

}  // namespace ofdSign
