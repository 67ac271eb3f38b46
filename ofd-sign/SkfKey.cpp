/*
 * Implements SigningKey on an SKF key library loaded at run time. The constructor resolves every
 * required entry point and keeps the library only when all resolve, so a null m_library means the
 * key is unusable. PinCheck opens the first device and its first application, checks the user PIN,
 * records tries left and a KeyFailure, then opens the first ECC container that exports a
 * certificate. ReadSeals, ReadSigningCertificate and SignData work on the handles that leaves
 * open. Describe follows the same path without a PIN and closes afterwards. Note sends any failure
 * to Close, which releases container, application and device.
 */
#include "SkfKey.h"

#include "Base64Coder.h"
#include "KeyLibrary.h"
#include "SkfApi.h"
#include "Sm2Digest.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>

namespace ofdSign {

// Typed function pointers taken from the library; null until Resolve fills them.
struct SkfEntryPoints {
    skf::EnumDevFn enumDev = nullptr;
    skf::ConnectDevFn connectDev = nullptr;
    skf::DisConnectDevFn disConnectDev = nullptr;
    skf::GetDevInfoFn getDevInfo = nullptr;
    skf::EnumApplicationFn enumApplication = nullptr;
    skf::OpenApplicationFn openApplication = nullptr;
    skf::CloseApplicationFn closeApplication = nullptr;
    skf::GetPINInfoFn getPinInfo = nullptr;
    skf::VerifyPINFn verifyPin = nullptr;
    skf::ClearSecureStateFn clearSecureState = nullptr;
    skf::EnumContainerFn enumContainer = nullptr;
    skf::OpenContainerFn openContainer = nullptr;
    skf::CloseContainerFn closeContainer = nullptr;
    skf::GetContainerTypeFn getContainerType = nullptr;
    skf::ExportCertificateFn exportCertificate = nullptr;
    skf::ECCSignDataFn eccSignData = nullptr;
    skf::EnumFilesFn enumFiles = nullptr;
    skf::GetFileInfoFn getFileInfo = nullptr;
    skf::ReadFileFn readFile = nullptr;
};

namespace {

// Lists, certificates and seals of any key are far smaller; a library claiming more is broken.
constexpr skf::ULONG kLongestList = 64 * 1024;
constexpr skf::ULONG kLongestCertificate = 64 * 1024;
constexpr skf::ULONG kLongestFile = 4 * 1024 * 1024;
// Keys read files in small pieces.
constexpr skf::ULONG kFilePiece = 1024;
// Separates Base64-encoded seals inside one text file.
constexpr char kSealSeparator[] = "@@@@";
// The digest length SignData demands before handing a digest to the key.
constexpr size_t kDigestLength = 32;

template <typename Fn>
bool Lookup(const KeyLibrary& library, const char* name, Fn& entry)
{
    // A null symbol makes the lookup fail.
    entry = reinterpret_cast<Fn>(library.Symbol(name));
    return entry != nullptr;
}

bool Resolve(const KeyLibrary& library, SkfEntryPoints& e)
{
    // The && chain stops at the first missing symbol, leaving later entries null; the constructor
    // then drops the library.
    return Lookup(library, "SKF_EnumDev", e.enumDev) && Lookup(library, "SKF_ConnectDev", e.connectDev)
           && Lookup(library, "SKF_DisConnectDev", e.disConnectDev) && Lookup(library, "SKF_GetDevInfo", e.getDevInfo)
           && Lookup(library, "SKF_EnumApplication", e.enumApplication)
           && Lookup(library, "SKF_OpenApplication", e.openApplication)
           && Lookup(library, "SKF_CloseApplication", e.closeApplication)
           && Lookup(library, "SKF_GetPINInfo", e.getPinInfo) && Lookup(library, "SKF_VerifyPIN", e.verifyPin)
           && Lookup(library, "SKF_ClearSecureState", e.clearSecureState)
           && Lookup(library, "SKF_EnumContainer", e.enumContainer)
           && Lookup(library, "SKF_OpenContainer", e.openContainer)
           && Lookup(library, "SKF_CloseContainer", e.closeContainer)
           && Lookup(library, "SKF_GetContainerType", e.getContainerType)
           && Lookup(library, "SKF_ExportCertificate", e.exportCertificate)
           && Lookup(library, "SKF_ECCSignData", e.eccSignData) && Lookup(library, "SKF_EnumFiles", e.enumFiles)
           && Lookup(library, "SKF_GetFileInfo", e.getFileInfo) && Lookup(library, "SKF_ReadFile", e.readFile);
}

// A zero-separated list of names, asked for its size first; the library's bytes are read
// only within the size it gave.
template <typename Call>
skf::ULONG ReadNames(Call call, std::vector<std::string>& names)
{
    names.clear();
    skf::ULONG size = 0;
    // The first call, with a null buffer, asks only for the size.
    skf::ULONG code = call(nullptr, &size);
    // A size of 0 means an empty list, returned with the library's code.
    if (code != skf::SAR_OK || size == 0)
        return code;
    if (size > kLongestList)
        return skf::SAR_FAIL;
    // Two extra zero bytes, so a list the library leaves unterminated still ends in zeros.
    std::vector<char> list(size + 2, '\0');
    code = call(list.data(), &size);
    if (code != skf::SAR_OK)
        return code;
    // Keeps at most the second reported size plus two bytes, never beyond the buffer.
    list.resize(std::min<size_t>(size, list.size() - 2) + 2, '\0');
    // Each name ends at a zero byte, and an empty name, a double zero, ends the list. For example,
    // "a\0bc\0\0" gives "a" and "bc".
    for (size_t start = 0; start < list.size() && list[start] != '\0'; start += std::strlen(&list[start]) + 1)
        names.emplace_back(&list[start]);
    return skf::SAR_OK;
}

std::string FieldText(const char* field, size_t size)
{
    // strnlen stops at the field size, so a label that fills its field without a terminator is
    // read no further than the field.
    return std::string(field, strnlen(field, size));
}

bool IsSealFileName(const std::string& name, const std::vector<std::string>& patterns)
{
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        // Case-insensitive glob matching: for example, "SEAL01.DAT" matches "seal*".
        return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    });
}

KeyBytes FromBase64(const std::string& text)
{
    // Three bytes for every four characters, plus slack for a remainder.
    KeyBytes bytes(text.size() / 4 * 3 + 4);
    const int length = ofdPublic::Base64Coder::Decode(text.data(), static_cast<int>(text.size()), bytes.data());
    // A negative length from a failed decode gives empty bytes, and the caller drops those.
    bytes.resize(static_cast<size_t>(std::max(length, 0)));
    return bytes;
}

// A file's seals: the file itself when it is DER, else its Base64 pieces between separators.
void AddSeals(const KeyBytes& file, std::vector<KeyBytes>& seals)
{
    if (file.empty())
        return;
    // 0x30 is the DER SEQUENCE tag, so such a file is taken whole as one binary seal.
    if (file.front() == 0x30) {
        seals.push_back(file);
        return;
    }
    const std::string text(file.begin(), file.end());
    size_t start = 0;
    // For example, "AAA@@@@BBB" yields the pieces "AAA" and "BBB". Empty or undecodable pieces are
    // dropped.
    for (size_t end = text.find(kSealSeparator); start < text.size(); end = text.find(kSealSeparator, start)) {
        const size_t stop = end == std::string::npos ? text.size() : end;
        KeyBytes seal = FromBase64(text.substr(start, stop - start));
        if (!seal.empty())
            seals.push_back(std::move(seal));
        // After the last piece, stop equals the text length, so start passes it and the loop ends.
        start = stop + std::strlen(kSealSeparator);
    }
}

KeyFailure FailureOf(skf::ULONG code)
{
    // Only these codes have their own failure; NoLibrary and NoCertificate are set by the callers.
    switch (code) {
    case skf::SAR_OK:
        return KeyFailure::None;
    case skf::SAR_DEVICE_REMOVED:
        return KeyFailure::KeyMissing;
    case skf::SAR_PIN_INCORRECT:
        return KeyFailure::WrongPin;
    case skf::SAR_PIN_LOCKED:
        return KeyFailure::Locked;
    case skf::SAR_APPLICATION_NOT_EXISTS:
        return KeyFailure::KeyUnreadable;
    default:
        return KeyFailure::Other;
    }
}

int Code(skf::ULONG code)
{
    return static_cast<int>(code);
}

}  // namespace

std::vector<std::string> DefaultSealFileNames()
{
    // Glob patterns for IsSealFileName, matched without regard to case.
    return {"seal*", "*.esl", "eseal*", "stamp*", "yz*"};
}

SkfKey::SkfKey(std::shared_ptr<const KeyLibrary> library, std::vector<std::string> sealFileNames)
    : m_entries(std::make_unique<SkfEntryPoints>()), m_sealFileNames(std::move(sealFileNames))
{
    // On a missing entry point m_library stays null, and PinCheck and Describe then report
    // NoLibrary.
    if (library && Resolve(*library, *m_entries))
        m_library = std::move(library);
}

SkfKey::~SkfKey()
{
    // Releases any open handles and clears any login left open.
    Close();
}

// A failed step leaves nothing open.
void SkfKey::Note(KeyFailure failure)
{
    // A failure closes everything, while None keeps the handles for the calls that follow a login.
    m_failure = failure;
    if (failure != KeyFailure::None)
        Close();
}

// The first device present and its first application.
uint32_t SkfKey::OpenApplication()
{
    // Already open: the handles are reused.
    if (m_application != nullptr)
        return skf::SAR_OK;
    std::vector<std::string> devices;
    skf::ULONG code = ReadNames([&](char* list, skf::ULONG* size) { return m_entries->enumDev(1, list, size); },
                                devices);
    // No device listed counts as a removed device, which FailureOf maps to KeyMissing.
    if (code == skf::SAR_OK && devices.empty())
        code = skf::SAR_DEVICE_REMOVED;
    if (code == skf::SAR_OK)
        code = m_entries->connectDev(devices.front().c_str(), &m_device);
    if (code != skf::SAR_OK)
        return code;
    // Kept so Describe can name the device.
    m_deviceName = devices.front();
    std::vector<std::string> applications;
    code = ReadNames([&](char* list, skf::ULONG* size) { return m_entries->enumApplication(m_device, list, size); },
                     applications);
    // No application maps to KeyUnreadable.
    if (code == skf::SAR_OK && applications.empty())
        code = skf::SAR_APPLICATION_NOT_EXISTS;
    if (code == skf::SAR_OK)
        code = m_entries->openApplication(m_device, applications.front().c_str(), &m_application);
    // On failure the device may still be connected; the caller's Note or Close releases it.
    return code;
}

// The first SM2 container whose signing certificate can be exported.
uint32_t SkfKey::OpenSigningContainer()
{
    std::vector<std::string> containers;
    const skf::ULONG code = ReadNames(
        [&](char* list, skf::ULONG* size) { return m_entries->enumContainer(m_application, list, size); }, containers);
    if (code != skf::SAR_OK)
        return code;
    for (const std::string& name : containers) {
        void* container = nullptr;
        // A container that will not open is skipped.
        if (m_entries->openContainer(m_application, name.c_str(), &container) != skf::SAR_OK)
            continue;
        skf::ULONG type = 0;
        skf::ULONG length = 0;
        // The first export call asks only for the length, which must be non-zero and within
        // kLongestCertificate.
        if (m_entries->getContainerType(container, &type) == skf::SAR_OK && type == skf::CONTAINER_ECC
            && m_entries->exportCertificate(container, 1, nullptr, &length) == skf::SAR_OK && length > 0
            && length <= kLongestCertificate) {
            m_certificate.assign(length, 0);
            if (m_entries->exportCertificate(container, 1, m_certificate.data(), &length) == skf::SAR_OK) {
                // Shrinks to the length actually written, never past the buffer.
                m_certificate.resize(std::min<size_t>(length, m_certificate.size()));
                // The container stays open for SignData.
                m_container = container;
                return skf::SAR_OK;
            }
        }
        // A container that does not match is closed before the next one is tried.
        m_entries->closeContainer(container);
    }
    m_certificate.clear();
    // Not a library code; PinCheck reports it as NoCertificate.
    return static_cast<uint32_t>(-1);
}

int SkfKey::PinCheck(const unsigned char* pin, int length)
{
    // Reset first, so a failure does not report a count from an earlier call.
    m_triesLeft = -1;
    if (m_library == nullptr) {
        m_failure = KeyFailure::NoLibrary;
        // No library: the handles are left untouched.
        return -2;
    }
    // Each login starts from nothing open, which drops any earlier session.
    Close();
    skf::ULONG code = OpenApplication();
    if (code != skf::SAR_OK) {
        Note(FailureOf(code));
        return Code(code);
    }
    // The copy adds a terminating zero; a null pin or a length of 0 or less gives an empty PIN.
    const std::string text(reinterpret_cast<const char*>(pin), pin && length > 0 ? static_cast<size_t>(length) : 0);
    // Sentinel: only a count of 1000 or less, reported with one of these codes, becomes
    // m_triesLeft, so an unset value leaves -1.
    skf::ULONG retries = UINT32_MAX;
    code = m_entries->verifyPin(m_application, skf::USER_TYPE, text.c_str(), &retries);
    if (retries <= 1000 && (code == skf::SAR_OK || code == skf::SAR_PIN_INCORRECT || code == skf::SAR_PIN_LOCKED))
        m_triesLeft = static_cast<int>(retries);
    KeyFailure failure = FailureOf(code);
    // A wrong PIN with no tries left is reported as Locked.
    if (failure == KeyFailure::WrongPin && m_triesLeft == 0)
        failure = KeyFailure::Locked;
    // Even with the right PIN, a key with no usable certificate fails as NoCertificate with code
    // -1.
    if (code == skf::SAR_OK && OpenSigningContainer() != skf::SAR_OK) {
        code = static_cast<skf::ULONG>(-1);
        failure = KeyFailure::NoCertificate;
    }
    // Only a full success leaves the application and container open.
    Note(failure);
    return Code(code);
}

int SkfKey::ReadSigningCertificate(KeyBytes& certificate)
{
    certificate = m_certificate;
    // Close clears the certificate, so an empty one means there is no current login.
    return m_certificate.empty() ? Code(skf::SAR_USER_NOT_LOGGED_IN) : 0;
}

uint32_t SkfKey::ReadFile(const std::string& name, KeyBytes& bytes)
{
    skf::FILEATTRIBUTE attribute{};
    skf::ULONG code = m_entries->getFileInfo(m_application, name.c_str(), &attribute);
    if (code != skf::SAR_OK)
        return code;
    // Files above kLongestFile are refused before allocating.
    if (attribute.FileSize > kLongestFile)
        return skf::SAR_FAIL;
    bytes.assign(attribute.FileSize, 0);
    for (skf::ULONG offset = 0; offset < attribute.FileSize;) {
        // `piece` goes in as the request and comes back as the number of bytes read.
        skf::ULONG piece = std::min(kFilePiece, attribute.FileSize - offset);
        code = m_entries->readFile(m_application, name.c_str(), offset, piece, bytes.data() + offset, &piece);
        if (code != skf::SAR_OK)
            return code;
        // A zero or oversized count ends reading early; the rest stays zero and the result is
        // still OK.
        if (piece == 0 || piece > attribute.FileSize - offset)
            break;
        offset += piece;
    }
    return skf::SAR_OK;
}

int SkfKey::ReadSeals(std::vector<KeyBytes>& seals)
{
    seals.clear();
    // Needs the application opened by PinCheck or inside Describe.
    if (m_application == nullptr)
        return Code(skf::SAR_INVALIDHANDLEERR);
    std::vector<std::string> files;
    const skf::ULONG code = ReadNames(
        [&](char* list, skf::ULONG* size) { return m_entries->enumFiles(m_application, list, size); }, files);
    for (const std::string& name : files) {
        KeyBytes file;
        // Files that fail to read are skipped. The result is the code of the file listing alone.
        if (IsSealFileName(name, m_sealFileNames) && ReadFile(name, file) == skf::SAR_OK)
            AddSeals(file, seals);
    }
    return Code(code);
}

int SkfKey::SignData(const KeyBytes& data, KeyBytes& signature)
{
    signature.clear();
    if (m_container == nullptr)
        return Code(skf::SAR_USER_NOT_LOGGED_IN);
    // Sm2SignedDigest receives the signing certificate along with the data; only a 32-byte result
    // goes on to the key.
    const KeyBytes digest = Sm2SignedDigest(m_certificate, data);
    if (digest.size() != kDigestLength)
        return Code(skf::SAR_FAIL);
    skf::ECCSIGNATUREBLOB blob{};
    const skf::ULONG code = m_entries->eccSignData(m_container, digest.data(), kDigestLength, &blob);
    if (code != skf::SAR_OK)
        return Code(code);
    // Turns the blob's fixed-size r and s fields into a DER SEQUENCE { r, s }; an empty result
    // counts as failure.
    signature = Sm2SignatureDer(blob.r, sizeof blob.r, blob.s, sizeof blob.s);
    return signature.empty() ? Code(skf::SAR_FAIL) : 0;
}

int SkfKey::Logout()
{
    Close();
    return 0;
}

void SkfKey::Close()
{
    if (m_container != nullptr)
        m_entries->closeContainer(m_container);
    if (m_application != nullptr) {
        // The PIN state is cleared before the application closes.
        m_entries->clearSecureState(m_application);
        m_entries->closeApplication(m_application);
    }
    if (m_device != nullptr)
        m_entries->disConnectDev(m_device);
    // Nulling every handle makes a second Close do nothing.
    m_container = m_application = m_device = nullptr;
    m_certificate.clear();
}

KeyDevice SkfKey::DeviceOf(const std::string& name)
{
    KeyDevice device;
    device.name = name;
    skf::DEVINFO info{};
    // If device info cannot be read, label, manufacturer and serial stay empty.
    if (m_entries->getDevInfo(m_device, &info) == skf::SAR_OK) {
        device.label = FieldText(info.Label, sizeof info.Label);
        device.manufacturer = FieldText(info.Manufacturer, sizeof info.Manufacturer);
        device.serial = FieldText(info.SerialNumber, sizeof info.SerialNumber);
    }
    // If listing fails, the containers stay empty.
    ReadNames([&](char* list, skf::ULONG* size) { return m_entries->enumContainer(m_application, list, size); },
              device.containers);
    return device;
}

void SkfKey::DescribeOpened(KeyDescription& description)
{
    description.devices.push_back(DeviceOf(m_deviceName));
    skf::ULONG maxRetries = 0;
    skf::ULONG remaining = 0;
    skf::BOOL defaultPin = 0;
    // An implausible count above 1000 is ignored; a count of 0 marks the key Locked even though it
    // opened.
    if (m_entries->getPinInfo(m_application, skf::USER_TYPE, &maxRetries, &remaining, &defaultPin) == skf::SAR_OK
        && remaining <= 1000)
        description.triesLeft = static_cast<int>(remaining);
    if (description.triesLeft == 0)
        description.failure = KeyFailure::Locked;
    // Seal files need only the open application, not a PIN.
    ReadSeals(description.seals);
    // Sets m_container and m_certificate; the Close in Describe releases them.
    if (OpenSigningContainer() == skf::SAR_OK)
        description.signingCertificate = m_certificate;
}

KeyDescription SkfKey::Describe()
{
    KeyDescription description;
    if (m_library == nullptr) {
        description.failure = KeyFailure::NoLibrary;
        return description;
    }
    // Any earlier login is dropped, so the key reads as not logged in.
    Close();
    description.code = OpenApplication();
    description.failure = FailureOf(description.code);
    if (description.code == skf::SAR_OK)
        DescribeOpened(description);
    // Always closed, so Describe leaves no open session behind.
    Close();
    return description;
}

}  // namespace ofdSign
