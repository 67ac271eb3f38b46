/*
 * Drives a SAF key library through function pointers resolved once, at construction. PinCheck
 * configures and initialises the library, lists the key's entries into m_certList and logs in with
 * the first SM2 entry. The seal text, certificates and signatures are then read through the
 * session handle m_application. The handle, the entry list and the kept PIN are shared state:
 * LoadStampData may run PinCheck again with the kept PIN, and EndSession releases the list and the
 * handle. Describe opens a session without logging in and ends it before returning.
 */
#include "OFDUkey.h"

#include "Base64Coder.h"
#include "KeyLibrary.h"
#include "Logger.h"
#include "SafApi.h"

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

namespace ofdSign {

// Filled by Resolve. A null member means its symbol was not found, and the key then keeps no
// library.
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

constexpr char kConfigFile[] = "saf_cfg_watch.dat";
constexpr uint32_t kConfigItem = 11;
// The setting that PinCheck passes to SAF_Config before every initialise.
constexpr uint32_t kConfigValue = 0x100000;
// The size of each piece ReadUserData asks for.
constexpr uint32_t kStampBufferSize = 16384;
// Seals are kilobytes; a library that never stops giving pieces is cut off here.
constexpr size_t kLongestStampText = 4 * 1024 * 1024;
// Not a count any library reports: SAF_Login left it as it was.
constexpr uint32_t kTriesNotReported = UINT32_MAX;

// Binding the public constants to the library's codes lets FailureOf and callers compare returned
// codes with them directly.
static_assert(OFDUkey::kKeyNotFound == static_cast<int>(SAR_TOKEN_NOT_FOUND)
                  && OFDUkey::kKeyUnreadable == static_cast<int>(SAR_IO_ERROR)
                  && OFDUkey::kKeyDamaged == static_cast<int>(SAR_TOKEN_DAMAGED)
                  && OFDUkey::kConfigUnreadable == static_cast<int>(SAR_CONFIG_ERROR)
                  && OFDUkey::kPinIncorrect == static_cast<int>(SAR_PIN_INCORRECT)
                  && OFDUkey::kPinLocked == static_cast<int>(SAR_PIN_LOCKED),
              "the codes callers tell apart are the key library's");

// kPinIncorrect always maps to WrongPin here; NoteLogin turns it into Locked when no tries remain.
// Any code not listed becomes Other.
OFDUkey::Failure FailureOf(int code)
{
    switch (code) {
    case 0:
        return OFDUkey::Failure::None;
    case OFDUkey::kLibraryUnavailable:
        return OFDUkey::Failure::NoLibrary;
    case OFDUkey::kKeyNotFound:
        return OFDUkey::Failure::KeyMissing;
    case OFDUkey::kKeyUnreadable:
    case OFDUkey::kKeyDamaged:
    case OFDUkey::kConfigUnreadable:
        return OFDUkey::Failure::KeyUnreadable;
    case OFDUkey::kNoCertificate:
        return OFDUkey::Failure::NoCertificate;
    case OFDUkey::kPinIncorrect:
        return OFDUkey::Failure::WrongPin;
    case OFDUkey::kPinLocked:
        return OFDUkey::Failure::Locked;
    default:
        return OFDUkey::Failure::Other;
    }
}
// A seal text shorter than this is reported as kSealTextTooShort.
constexpr size_t kShortestStampText = 100;
// LoadStampData logs in again only when the kept PIN has at least this many bytes.
constexpr size_t kShortestKeptPin = 4;
constexpr char kSealSeparator[] = "@@@@";

// `entry` is assigned even when the symbol is missing; the return value tells whether it was
// found.
template <typename Fn>
bool Lookup(const KeyLibrary& library, const char* name, Fn& entry)
{
    entry = reinterpret_cast<Fn>(library.Symbol(name));
    return entry != nullptr;
}

bool Resolve(const KeyLibrary& library, SafEntryPoints& e)
{
    // The && chain stops at the first missing symbol, so the entries after it stay null; the
    // constructor then keeps no library, and the methods that call them check for that first.
    const bool found = Lookup(library, "SAF_EccSign", e.eccSign) && Lookup(library, "SAF_Initialize", e.initialize) &&
                       Lookup(library, "SAF_EnumCertificates", e.enumCertificates) &&
                       Lookup(library, "SAF_Login", e.login) && Lookup(library, "SAF_Logout", e.logout) &&
                       Lookup(library, "SAF_Finalize", e.finalize) &&
                       Lookup(library, "SAF_EnumCertificatesFree", e.enumCertificatesFree) &&
                       Lookup(library, "SAF_Config", e.config) && Lookup(library, "SAF_RsaSign", e.rsaSign) &&
                       Lookup(library, "SAF_Ext_ReadUsrDataFile", e.readUsrDataFile);
    return found && Lookup(library, "SAF_Ext_isLogin", e.isLogin);
}

// Passes the library's unsigned code through as the int that callers compare with the k constants.
int Code(uint32_t safCode) { return static_cast<int>(safCode); }

// The text up to and including its last separator; its first three characters when it has none.
std::string UpToLastSeparator(const std::string& text)
{
    // For example, "AAA@@@@BBB@@@@CC" has its last separator at 10, so the first 14 characters are
    // kept and "CC" is dropped.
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

// Each 4 characters decode to at most 3 bytes; 4 more are kept spare. For example, 8 characters
// get a 10-byte buffer, which is then cut to the decoded length. A negative length leaves the
// buffer empty.
KeyBytes FromBase64(const std::string& text)
{
    KeyBytes bytes(text.size() / 4 * 3 + 4);
    const int length = ofdPublic::Base64Coder::Decode(text.data(), static_cast<int>(text.size()), bytes.data());
    bytes.resize(static_cast<size_t>(std::max(length, 0)));
    return bytes;
}

// Every seal that ends at a separator; text after the last separator is not a seal.
std::vector<KeyBytes> SplitSeals(const std::string& text)
{
    // For example, "A@@@@B@@@@C" gives the decodings of "A" and "B". A text with no separator
    // gives no seals.
    std::vector<KeyBytes> seals;
    const size_t separator = std::strlen(kSealSeparator);
    size_t start = 0;
    for (size_t end = text.find(kSealSeparator); end != std::string::npos;
         start = end + separator, end = text.find(kSealSeparator, start))
        seals.push_back(FromBase64(text.substr(start, end - start)));
    return seals;
}

}  // namespace

// The entry table and entry list are allocated even without a usable library, so the later calls
// that use them need no null check of their own.
OFDUkey::OFDUkey(std::shared_ptr<const KeyLibrary> library)
    : m_entries(std::make_unique<SafEntryPoints>()), m_certList(std::make_unique<SafCertList>())
{
    if (library && Resolve(*library, *m_entries))
        m_library = std::move(library);
}

// Only a session started by PinCheck or Describe is ended.
OFDUkey::~OFDUkey()
{
    if (m_application != nullptr)
        EndSession();
}

// The tries count and failure are reset before any early return, so they always describe this
// call. The kept PIN is cleared, so a failed check keeps no earlier PIN.
int OFDUkey::PinCheck(const unsigned char* pin, int length)
{
    m_triesLeft = -1;
    m_failure = m_library == nullptr ? Failure::NoLibrary : Failure::None;
    if (m_library == nullptr)
        return kLibraryUnavailable;
    m_pin.clear();
    *m_certList = SafCertList{};
    m_entries->config(nullptr, kConfigItem, &kConfigValue, sizeof kConfigValue);
    // On success initialise sets m_application, which the later calls need.
    uint32_t code = m_entries->initialize(&m_application, kConfigFile);
    if (code == SAR_OK)
        code = m_entries->enumCertificates(m_application, m_certList.get());
    if (code == SAR_OK && m_certList->count == 0)
        code = static_cast<uint32_t>(kNoCertificate);
    if (code != SAR_OK) {
        m_failure = FailureOf(Code(code));
        return Code(code);
    }
    // A null PIN or a non-positive length is sent as zero bytes.
    const uint32_t pinLength = pin != nullptr && length > 0 ? static_cast<uint32_t>(length) : 0;
    const Container entry = Sm2Entry();
    // Preset to the sentinel, so NoteLogin can tell whether SAF_Login wrote a count.
    uint32_t remainingTries = kTriesNotReported;
    code = m_entries->login(m_application, SAF_USER_TYPE_USER, entry.name, entry.length, pin, pinLength,
                            &remainingTries);
    NoteLogin(Code(code), remainingTries);
    if (code != SAR_OK)
        return Code(code);
    // The PIN is kept only after a successful login, for LoginAgain.
    m_pin.assign(pin, pin + pinLength);
    return 0;
}

void OFDUkey::NoteLogin(int code, uint32_t remainingTries)
{
    // The count is used only when the library wrote one, it fits an int, and the result is
    // success, wrong PIN or locked. For example, kPinIncorrect with 3 remaining gives WrongPin and
    // TriesLeft 3; with 0 remaining it gives Locked.
    const bool reported = remainingTries != kTriesNotReported && remainingTries <= INT_MAX
                          && (code == 0 || code == kPinIncorrect || code == kPinLocked);
    m_triesLeft = reported ? static_cast<int>(remainingTries) : -1;
    m_failure = FailureOf(code);
    if (m_failure == Failure::WrongPin && m_triesLeft == 0)
        m_failure = Failure::Locked;
}

int OFDUkey::LoadStampData()
{
    if (m_library == nullptr)
        return kLibraryUnavailable;
    const int result = ReadStampText();
    // The read result is returned while the SM2 entry is still logged in or no usable PIN is kept;
    // otherwise the result of logging in again replaces it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (isLogin() == 0 || m_pin.size() < kShortestKeptPin)
        return result;
    return LoginAgain();
}

int OFDUkey::ReadStampText()
{
    // Cleared first, so a failed read leaves no earlier text.
    m_stampData.clear();
    std::string stampText;
    const int code = ReadUserData(stampText);
    if (code != 0)
        return code;
    if (stampText.size() < kShortestStampText)
        return kSealTextTooShort;
    m_stampData = UpToLastSeparator(stampText);
    return 0;
}

// The seal text in pieces of one buffer each, every piece read from where the last ended,
// until a piece does not fill the buffer: seals are often larger than one buffer.
int OFDUkey::ReadUserData(std::string& text)
{
    std::vector<unsigned char> buffer(kStampBufferSize);
    const Container entry = Sm2Entry();
    for (;;) {
        // The buffer is zeroed each round so strnlen finds where this piece ends; bytes after the
        // first zero are dropped.
        std::fill(buffer.begin(), buffer.end(), 0);
        const uint32_t code = m_entries->readUsrDataFile(m_application, entry.name, entry.length, SAF_USER_DATA_SEALS,
                                                         SAF_USER_TYPE_USER, static_cast<uint32_t>(text.size()),
                                                         kStampBufferSize, buffer.data());
        // A key may refuse to read at the very end of a text that filled its last piece.
        if (code != SAR_OK)
            return text.empty() ? Code(code) : 0;
        const size_t length = strnlen(reinterpret_cast<const char*>(buffer.data()), buffer.size());
        text.append(reinterpret_cast<const char*>(buffer.data()), length);
        // A piece of at most 16382 bytes ends the text; one of 16383 or 16384 bytes asks for more
        // at the new offset. For example, a 20000-byte text is read as 16384 bytes and then 3616
        // bytes. The 4 MiB cap also ends the loop.
        if (length + 1 < kStampBufferSize || text.size() >= kLongestStampText)
            return 0;
    }
}

// The whole kept PIN, however long: keys accept PINs longer than 16 bytes.
int OFDUkey::LoginAgain()
{
    // The PIN is copied because PinCheck clears m_pin before it logs in, which would free the
    // bytes a pointer into m_pin would need.
    const std::vector<unsigned char> pin = m_pin;
    const int result = PinCheck(pin.data(), static_cast<int>(pin.size()));
    if (isLogin() != 0)
        ofdPublic::Logger::GetObj()->Warning("获取印章后登陆失败！");
    return result;
}

// Only entries whose container name holds "SM2" are kept. A null or empty certificate gives an
// empty text. Always returns 0.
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

// Signs with the entry after the first SM2 entry. If the first SM2 entry is at index 1, entry 2
// signs; when that index is past the count, Entry gives a null name with length 0.
template <typename Fn>
int OFDUkey::SignWith(Fn sign, HashAlgorithm algorithm, const unsigned char* data, unsigned int length,
                      unsigned char* signature, unsigned int* signatureLength)
{
    const Container entry = SigningEntry();
    return Code(sign(m_application, entry.name, entry.length, algorithm, data, length, signature, signatureLength));
}

int OFDUkey::ReadSeals(std::vector<KeyBytes>& seals)
{
    const int code = LoadStampData();
    // The split runs whatever code came back; after a failed read, m_stampData is empty and so are
    // the seals.
    seals = SplitSeals(m_stampData);
    return code;
}

int OFDUkey::ReadSigningCertificate(KeyBytes& certificate)
{
    LoadCertificates();
    // Fewer than two SM2 certificates, or a text that decodes to nothing, gives kNoCertificate.
    certificate = m_certificates.size() < 2 ? KeyBytes() : FromBase64(m_certificates[1]);
    return certificate.empty() ? kNoCertificate : 0;
}

int OFDUkey::SignData(const KeyBytes& data, KeyBytes& signature)
{
    unsigned char value[256] = {};
    unsigned int length = sizeof value;
    const int code = Sm2Sign(kSgdSm2Sign, data.data(), static_cast<unsigned int>(data.size()), value, &length);
    // The written length is capped at the 256-byte buffer; on failure the signature is empty.
    signature.assign(value, value + (code == 0 ? std::min<unsigned int>(length, sizeof value) : 0));
    return code;
}

// The seal file is public on the keys this reads: no login is made.
KeyDescription OFDUkey::Describe()
{
    // Runs the same initialise and enumerate steps as PinCheck, but without SAF_Config or a login.
    // With kNoCertificate the device is still listed, with no containers.
    KeyDescription description;
    if (m_library == nullptr) {
        description.failure = Failure::NoLibrary;
        return description;
    }
    *m_certList = SafCertList{};
    uint32_t code = m_entries->initialize(&m_application, kConfigFile);
    if (code == SAR_OK)
        code = m_entries->enumCertificates(m_application, m_certList.get());
    if (code == SAR_OK && m_certList->count == 0)
        code = static_cast<uint32_t>(kNoCertificate);
    description.code = code;
    description.failure = FailureOf(Code(code));
    if (code == SAR_OK || code == static_cast<uint32_t>(kNoCertificate)) {
        KeyDevice device;
        device.name = "SAF";
        for (size_t i = 0; i < EntryCount(); ++i) {
            const Container entry = Entry(i);
            device.containers.push_back(entry.name ? std::string(reinterpret_cast<const char*>(entry.name), entry.length)
                                                   : std::string());
        }
        description.devices.push_back(device);
    }
    if (code == SAR_OK) {
        // Its result is ignored: an empty certificate is all a failure leaves.
        ReadSigningCertificate(description.signingCertificate);
        std::string text;
        if (ReadUserData(text) == 0)
            description.seals = SplitSeals(UpToLastSeparator(text));
    }
    // Every session this opened is ended before returning, so no login or entry list outlives the
    // call.
    if (m_application != nullptr)
        EndSession();
    return description;
}

int OFDUkey::Logout()
{
    // Clearing the PIN first keeps a later LoadStampData from logging in again.
    m_pin.clear();
    if (m_application != nullptr)
        EndSession();
    return 0;
}

void OFDUkey::EndSession()
{
    // The steps run as logout, then freeing the entry list, then finalise. Nulling the handle
    // keeps the destructor and Logout from ending the session twice.
    m_entries->logout(m_application, SAF_USER_TYPE_USER);
    m_entries->enumCertificatesFree(m_application, m_certList.get());
    m_entries->finalize(m_application);
    m_application = nullptr;
}

size_t OFDUkey::EntryCount() const
{
    // The library's count is capped at the size of SafCertList's arrays, so indexing stays inside
    // them.
    return std::min<size_t>(m_certList->count, SAF_MAX_CERTIFICATES);
}

OFDUkey::Container OFDUkey::Entry(size_t index) const
{
    // An index past the count gives a null name and length 0, which EntryIsSm2 and the library
    // calls receive as they are.
    if (index >= EntryCount())
        return {};
    return {m_certList->containerName[index], m_certList->containerNameLength[index]};
}

bool OFDUkey::EntryIsSm2(size_t index) const
{
    const Container entry = Entry(index);
    if (entry.name == nullptr)
        return false;
    // The search is bounded by the reported length, because container names need not end in a
    // zero.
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
