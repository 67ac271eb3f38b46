// The software key behind the SKF interface: one device while the token folder holds a token,
// one application, the token's containers (SM2) and, as the application's files, the seals.

#include "Guarded.h"
#include "SafApi.h"
#include "SkfApi.h"
#include "SoftToken.h"
#include "TokenSession.h"

#include <openssl/ecdsa.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace skf;
using softkey::TokenSession;

namespace {

// The only name SKF_EnumDev reports and SKF_ConnectDev accepts; any other name gives
// SAR_DEVICE_REMOVED.
constexpr char kDeviceName[] = "SolvaneSoftKey";
// The single application every device lists. SKF_OpenApplication answers
// SAR_APPLICATION_NOT_EXISTS for any other name.
constexpr char kApplicationName[] = "SolvaneOFD";
// Reported by SKF_GetDevInfo as AlgAsymCap and AlgHashCap; every other capability field stays
// zero.
constexpr ULONG kSgdSm2Sign = 0x00020100;
constexpr ULONG kSgdSm3 = 0x00000001;
// SKF_ECCSignData rejects any digest of another length.
constexpr size_t kDigestLength = 32;
// Byte length of r and of s in the blob. Each value is written to the last 32 of its field's 64
// bytes.
constexpr size_t kCoordinate = 32;

// One Device is created for each successful SKF_ConnectDev and owns its own TokenSession, so two
// connections hold two separate sessions.
struct Device {
    std::unique_ptr<TokenSession> session;
    // Because the handle is this field's address, opening the application again on the same device
    // yields the same handle.
    char application = 0;  // its address is the application's handle
};

// Holds only the owning device and the container name. The name is looked up in the session again
// on every use.
struct Container {
    Device* device;
    std::string name;
};

// Live handles. They are looked up, never dereferenced, so that a stale or foreign handle is
// refused instead of crashing.
struct Handles {
    // Guards all three maps.
    std::mutex mutex;
    // Owning map keyed by each Device's own address, which is also the handle given to the caller.
    std::map<void*, std::unique_ptr<Device>> devices;
    // Not owning: maps the address of a device's application field to that device.
    std::map<void*, Device*> applications;
    // Owning map. Each Container keeps a raw Device pointer, so SKF_DisConnectDev must erase a
    // device's containers before the device itself.
    std::map<void*, std::unique_ptr<Container>> containers;
};

// A function-local static is built on first use, which C++ makes thread-safe, and no other file's
// static initialization can run ahead of it.
Handles& TheHandles()
{
    static Handles handles;
    return handles;
}

template <typename Action>
ULONG Locked(Action action)
{
    // Hands the table's mutex and SAR_FAIL to Guarded together with the action. Every entry point
    // reaches the maps only through this function.
    Handles& handles = TheHandles();
    return softkey::Guarded(handles.mutex, skf::SAR_FAIL, [&] { return action(handles); });
}

template <typename Action>
ULONG WithDevice(HANDLE device, Action action)
{
    return Locked([&](Handles& handles) {
        const auto found = handles.devices.find(device);
        // An unknown handle gives SAR_INVALIDHANDLEERR without calling the action.
        return found == handles.devices.end() ? skf::SAR_INVALIDHANDLEERR : action(handles, *found->second);
    });
}

template <typename Action>
ULONG WithApplication(HANDLE application, Action action)
{
    return Locked([&](Handles& handles) {
        const auto found = handles.applications.find(application);
        // The action receives only the session of the device that owns the application.
        return found == handles.applications.end() ? skf::SAR_INVALIDHANDLEERR : action(*found->second->session);
    });
}

template <typename Action>
ULONG WithContainer(HANDLE container, Action action)
{
    return Locked([&](Handles& handles) {
        const auto found = handles.containers.find(container);
        return found == handles.containers.end() ? skf::SAR_INVALIDHANDLEERR
                                                 : action(*found->second->device->session, found->second->name);
    });
}

// The global :: codes come from the SAF side and the skf:: codes from this interface. A missing
// container becomes an invalid parameter, and any code not listed becomes SAR_FAIL.
ULONG SkfCode(uint32_t safCode)
{
    switch (safCode) {
    case ::SAR_OK:
        return skf::SAR_OK;
    case ::SAR_TOKEN_NOT_FOUND:
        return skf::SAR_DEVICE_REMOVED;
    case ::SAR_PIN_INCORRECT:
        return skf::SAR_PIN_INCORRECT;
    case ::SAR_PIN_LOCKED:
        return skf::SAR_PIN_LOCKED;
    case ::SAR_NOT_LOGIN:
        return skf::SAR_USER_NOT_LOGGED_IN;
    case ::SAR_FILE_NOT_FOUND:
        return skf::SAR_FILE_NOT_EXIST;
    case ::SAR_NO_CONTAINER:
        return skf::SAR_INVALIDPARAMERR;
    default:
        return skf::SAR_FAIL;
    }
}

// Bytes to a caller's buffer: its size first when `out` is null, skf::SAR_BUFFER_TOO_SMALL when it
// is too small; `size` holds the length needed either way.
ULONG Give(const std::string& bytes, void* out, ULONG* size)
{
    if (!size)
        return skf::SAR_INVALIDPARAMERR;
    // The capacity is read before *size is overwritten. Example: a capacity of 10 with 14 bytes to
    // give sets *size to 14 and returns SAR_BUFFER_TOO_SMALL with nothing copied.
    const ULONG capacity = *size;
    *size = static_cast<ULONG>(bytes.size());
    if (!out)
        return skf::SAR_OK;
    if (capacity < bytes.size())
        return skf::SAR_BUFFER_TOO_SMALL;
    std::memcpy(out, bytes.data(), bytes.size());
    return skf::SAR_OK;
}

ULONG GiveNames(const std::vector<std::string>& names, char* list, ULONG* size)
{
    std::string bytes;
    for (const std::string& name : names)
        bytes += name + '\0';
    // Example: {"a", "bc"} becomes a, 0, b, c, 0, 0, which is 6 bytes. An empty list becomes two
    // zeros, 2 bytes.
    bytes += std::string(names.empty() ? 2 : 1, '\0');
    return Give(bytes, list, size);
}

void CopyText(const std::string& text, char* field, size_t size)
{
    std::memset(field, 0, size);
    // Copying at most size - 1 bytes keeps a closing zero in the field; size must be at least 1.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool Is(const char* name, const char* expected)
{
    // A null name never matches.
    return name && std::strcmp(name, expected) == 0;
}

// r and s right-aligned in the blob's 64 bytes each.
bool ToBlob(const std::string& der, ECCSIGNATUREBLOB& blob)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    // Returns null on malformed DER, and ToBlob then fails.
    ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
    if (!signature)
        return false;
    blob = ECCSIGNATUREBLOB{};
    // BN_bn2binpad returns -1 when a value needs more than 32 bytes, which fails the conversion.
    const bool done = BN_bn2binpad(ECDSA_SIG_get0_r(signature), blob.r + ECC_MAX_BYTES - kCoordinate, kCoordinate) > 0
                      && BN_bn2binpad(ECDSA_SIG_get0_s(signature), blob.s + ECC_MAX_BYTES - kCoordinate, kCoordinate) > 0;
    ECDSA_SIG_free(signature);
    return done;
}

}  // namespace

SKF_API ULONG SKF_EnumDev(BOOL, char* nameList, ULONG* size)
{
    // The present flag is ignored. The device is listed only while the default token folder holds
    // a key, and this is checked again on every call.
    return Locked([&](Handles&) {
        const bool present = softkey::HoldsKey(softkey::DefaultTokenFolder());
        return GiveNames(present ? std::vector<std::string>{kDeviceName} : std::vector<std::string>{}, nameList, size);
    });
}

SKF_API ULONG SKF_ConnectDev(const char* name, HANDLE* device)
{
    if (!device)
        return skf::SAR_INVALIDPARAMERR;
    *device = nullptr;
    if (!Is(name, kDeviceName))
        return skf::SAR_DEVICE_REMOVED;
    return Locked([&](Handles& handles) {
        auto opened = std::make_unique<Device>();
        // Each connection opens a fresh session. On failure the mapped code is returned, no handle
        // is registered and *device stays null.
        const uint32_t code = TokenSession::Open(softkey::DefaultTokenFolder(), softkey::kConfigFile, opened->session);
        if (code != ::SAR_OK)
            return SkfCode(code);
        *device = opened.get();
        // Moving the unique_ptr into the map leaves the Device where it is, so the handle stays
        // valid until disconnect.
        handles.devices.emplace(*device, std::move(opened));
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_DisConnectDev(HANDLE device)
{
    return Locked([&](Handles& handles) {
        const auto found = handles.devices.find(device);
        if (found == handles.devices.end())
            return skf::SAR_INVALIDHANDLEERR;
        // Drops the application handle and every container handle of this device before the device
        // is destroyed, so no map keeps a pointer into freed memory.
        handles.applications.erase(&found->second->application);
        for (auto it = handles.containers.begin(); it != handles.containers.end();)
            it = it->second->device == found->second.get() ? handles.containers.erase(it) : std::next(it);
        handles.devices.erase(found);
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_GetDevInfo(HANDLE device, DEVINFO* info)
{
    if (!info)
        return skf::SAR_INVALIDPARAMERR;
    return WithDevice(device, [&](Handles&, Device& found) {
        *info = DEVINFO{};
        info->Version = {1, 0};
        CopyText("SolvaneOFD", info->Manufacturer, sizeof info->Manufacturer);
        CopyText("SolvaneOFD", info->Issuer, sizeof info->Issuer);
        CopyText("软件UKey", info->Label, sizeof info->Label);
        // A serial longer than 31 bytes is cut short so the field still ends in a zero.
        CopyText(found.session->Serial(), info->SerialNumber, sizeof info->SerialNumber);
        info->AlgAsymCap = kSgdSm2Sign;
        info->AlgHashCap = kSgdSm3;
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_EnumApplication(HANDLE device, char* nameList, ULONG* size)
{
    return WithDevice(device, [&](Handles&, Device&) { return GiveNames({kApplicationName}, nameList, size); });
}

SKF_API ULONG SKF_OpenApplication(HANDLE device, const char* name, HANDLE* application)
{
    if (!application)
        return skf::SAR_INVALIDPARAMERR;
    *application = nullptr;
    return WithDevice(device, [&](Handles& handles, Device& found) {
        if (!Is(name, kApplicationName))
            return skf::SAR_APPLICATION_NOT_EXISTS;
        *application = &found.application;
        // Map assignment makes repeated opens harmless, because they write the same key and value.
        handles.applications[*application] = &found;
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_CloseApplication(HANDLE application)
{
    return Locked([&](Handles& handles) {
        const auto found = handles.applications.find(application);
        if (found == handles.applications.end())
            return skf::SAR_INVALIDHANDLEERR;
        // Closing logs the session out, so the PIN must be verified again after the application is
        // reopened.
        found->second->session->Logout();
        handles.applications.erase(found);
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_GetPINInfo(HANDLE application, ULONG pinType, ULONG* maxRetries, ULONG* remainingRetries,
                             BOOL* defaultPin)
{
    // Checked before the lock is taken. The retry limit comes from SAF_PIN_TRIES and the remaining
    // count from the session.
    if (!maxRetries || !remainingRetries || !defaultPin || pinType != USER_TYPE)
        return skf::SAR_INVALIDPARAMERR;
    return WithApplication(application, [&](TokenSession& session) {
        *maxRetries = SAF_PIN_TRIES;
        *defaultPin = 0;
        return SkfCode(session.TriesLeft(*remainingRetries));
    });
}

SKF_API ULONG SKF_VerifyPIN(HANDLE application, ULONG pinType, const char* pin, ULONG* retryCount)
{
    // An empty PIN is refused before it reaches the session.
    if (!pin || !*pin || !retryCount || pinType != USER_TYPE)
        return skf::SAR_INVALIDPARAMERR;
    return WithApplication(application,
                           [&](TokenSession& session) { return SkfCode(session.VerifyPin(pin, *retryCount)); });
}

SKF_API ULONG SKF_ClearSecureState(HANDLE application)
{
    return WithApplication(application, [](TokenSession& session) {
        session.Logout();
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_EnumContainer(HANDLE application, char* nameList, ULONG* size)
{
    return WithApplication(application, [&](TokenSession& session) {
        std::vector<std::string> names;
        for (const softkey::StoredContainer& container : session.Containers())
            names.push_back(container.name);
        // A session with no containers yields just the two closing zeros.
        return GiveNames(names, nameList, size);
    });
}

SKF_API ULONG SKF_OpenContainer(HANDLE application, const char* name, HANDLE* container)
{
    if (!name || !container)
        return skf::SAR_INVALIDPARAMERR;
    *container = nullptr;
    return Locked([&](Handles& handles) {
        const auto found = handles.applications.find(application);
        if (found == handles.applications.end())
            return skf::SAR_INVALIDHANDLEERR;
        const auto& containers = found->second->session->Containers();
        // The name must be listed by the session right now. Opening the same name twice gives two
        // distinct handles.
        if (std::none_of(containers.begin(), containers.end(), [&](const auto& c) { return c.name == name; }))
            return skf::SAR_INVALIDPARAMERR;
        auto opened = std::make_unique<Container>(Container{found->second, name});
        *container = opened.get();
        handles.containers.emplace(*container, std::move(opened));
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_CloseContainer(HANDLE container)
{
    // erase returns how many entries were removed, so an unknown handle gives zero.
    return Locked([&](Handles& handles) { return handles.containers.erase(container) ? skf::SAR_OK : skf::SAR_INVALIDHANDLEERR; });
}

SKF_API ULONG SKF_GetContainerType(HANDLE container, ULONG* type)
{
    if (!type)
        return skf::SAR_INVALIDPARAMERR;
    return WithContainer(container, [&](TokenSession&, const std::string&) {
        *type = CONTAINER_ECC;
        return skf::SAR_OK;
    });
}

// Each container holds one certificate, for signing.
SKF_API ULONG SKF_ExportCertificate(HANDLE container, BOOL, BYTE* certificate, ULONG* length)
{
    // The BOOL flag is ignored, so the same certificate is returned either way.
    return WithContainer(container, [&](TokenSession& session, const std::string& name) {
        for (const softkey::StoredContainer& stored : session.Containers()) {
            if (stored.name == name)
                return Give(stored.certificateDer, certificate, length);
        }
        // Reached when the session no longer lists the name this handle was opened with.
        return skf::SAR_INVALIDHANDLEERR;
    });
}

SKF_API ULONG SKF_ECCSignData(HANDLE container, const BYTE* digest, ULONG digestLength, ECCSIGNATUREBLOB* signature)
{
    if (!digest || digestLength != kDigestLength || !signature)
        return skf::SAR_INVALIDPARAMERR;
    return WithContainer(container, [&](TokenSession& session, const std::string& name) {
        std::string der;
        // A SAF failure here, such as SAR_NOT_LOGIN, comes back through SkfCode as its SKF code.
        const uint32_t code = session.SignDigest(name, digest, digestLength, der);
        if (code != ::SAR_OK)
            return SkfCode(code);
        return ToBlob(der, *signature) ? skf::SAR_OK : skf::SAR_FAIL;
    });
}

SKF_API ULONG SKF_EnumFiles(HANDLE application, char* nameList, ULONG* size)
{
    return WithApplication(application, [&](TokenSession& session) {
        std::vector<std::string> names = session.FileNames();
        // Drops names of 32 bytes or more, since FILEATTRIBUTE has room for 31 bytes and a zero.
        // SKF_GetFileInfo uses the same limit.
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name) { return name.size() >= sizeof FILEATTRIBUTE{}.FileName; }),
                    names.end());
        return GiveNames(names, nameList, size);
    });
}

SKF_API ULONG SKF_GetFileInfo(HANDLE application, const char* name, FILEATTRIBUTE* info)
{
    // Names containing '/' are refused, and so are names too long for FileName.
    if (!name || !info || std::strchr(name, '/') || std::strlen(name) >= sizeof info->FileName)
        return skf::SAR_INVALIDPARAMERR;
    return WithApplication(application, [&](TokenSession& session) {
        std::string bytes;
        // The whole file is read just to learn its size.
        const uint32_t code = session.ReadFile(name, bytes);
        if (code != ::SAR_OK)
            return SkfCode(code);
        *info = FILEATTRIBUTE{};
        CopyText(name, info->FileName, sizeof info->FileName);
        info->FileSize = static_cast<ULONG>(bytes.size());
        return skf::SAR_OK;
    });
}

SKF_API ULONG SKF_ReadFile(HANDLE application, const char* name, ULONG offset, ULONG size, BYTE* out,
                           ULONG* outLength)
{
    if (!name || std::strchr(name, '/') || !out || !outLength)
        return skf::SAR_INVALIDPARAMERR;
    return WithApplication(application, [&](TokenSession& session) {
        std::string bytes;
        const uint32_t code = session.ReadFile(name, bytes);
        if (code != ::SAR_OK)
            return SkfCode(code);
        // An offset equal to the length is allowed and returns 0 bytes. Example: a 100-byte file,
        // offset 90 and size 50 give *outLength 10.
        if (offset > bytes.size())
            return skf::SAR_INVALIDPARAMERR;
        *outLength = static_cast<ULONG>(std::min<size_t>(size, bytes.size() - offset));
        // Copies up to size bytes, so out must hold size bytes.
        std::memcpy(out, bytes.data() + offset, *outLength);
        return skf::SAR_OK;
    });
}
