/*
 * Implements the C entry points over TokenSession objects held in one process-wide map keyed by
 * each session's own address. Each entry point checks its pointers, lengths and user type first,
 * outside the lock. It then works through Locked, which takes the single mutex and turns any
 * std::exception into SAR_FAIL, so calls from every application run one at a time. WithSession
 * adds the handle lookup and answers SAR_INVALID_HANDLE for unknown handles. SAF_Initialize
 * creates a session, and SAF_Finalize destroys it.
 */
#include "Guarded.h"
#include "SafApi.h"
#include "SoftToken.h"
#include "TokenSession.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

using softkey::TokenSession;

namespace {

// Live applications by handle. Handles are looked up, never dereferenced, so a stale or
// foreign handle is refused instead of crashing. Calls run one at a time.
struct Applications {
    std::mutex mutex;
    std::map<void*, std::unique_ptr<TokenSession>> byHandle;
};

Applications& TheApplications()
{
    // A function-local static, built on first use with thread-safe initialisation.
    static Applications applications;
    return applications;
}

template <typename Action>
uint32_t Locked(Action action)
{
    Applications& applications = TheApplications();
    // The lambda captures by reference, which is sound because it runs before Guarded returns.
    return softkey::Guarded(applications.mutex, SAR_FAIL, [&] { return action(applications.byHandle); });
}

template <typename Action>
uint32_t WithSession(void* appHandle, Action action)
{
    return Locked([&](auto& byHandle) {
        const auto found = byHandle.find(appHandle);
        return found == byHandle.end() ? SAR_INVALID_HANDLE : action(*found->second);
    });
}

bool Present(const void* bytes, uint32_t length)
{
    // Null is allowed only with zero length: (nullptr, 0) passes, (nullptr, 4) fails.
    return bytes != nullptr || length == 0;
}

std::string_view Text(const unsigned char* bytes, uint32_t length)
{
    // A zero length never reads bytes, which may be null.
    return length == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(bytes), length);
}

// A name within the token folder, never a path leading out of it.
bool IsPlainName(const char* name)
{
    // Refuses null, empty, any slash, "." and "..", so the file name stays inside the token
    // folder.
    return name && *name && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0
           && std::strcmp(name, "..") != 0;
}

}  // namespace

SAF_API uint32_t SAF_Initialize(void** appHandle, const char* configFileName)
{
    if (!appHandle || !IsPlainName(configFileName))
        return SAR_INVALID_PARAM;
    return Locked([&](auto& byHandle) {
        // The old session goes first, and *appHandle is cleared, so a failed Open leaves null
        // rather than a stale handle; erasing an unknown key does nothing.
        byHandle.erase(*appHandle);
        *appHandle = nullptr;
        std::unique_ptr<TokenSession> session;
        const uint32_t result = TokenSession::Open(softkey::DefaultTokenFolder(), configFileName, session);
        if (result == SAR_OK) {
            *appHandle = session.get();
            byHandle.emplace(*appHandle, std::move(session));
        }
        return result;
    });
}

SAF_API uint32_t SAF_Finalize(void* appHandle)
{
    // erase returns 1 only when the handle was live.
    return Locked([&](auto& byHandle) { return byHandle.erase(appHandle) == 1 ? SAR_OK : SAR_INVALID_HANDLE; });
}

SAF_API uint32_t SAF_Config(void*, uint32_t, const void*, uint32_t)
{
    // Succeeds for any handle, even an unknown one.
    return SAR_OK;
}

SAF_API uint32_t SAF_EnumCertificates(void* appHandle, SafCertList* list)
{
    if (!list)
        return SAR_INVALID_PARAM;
    return WithSession(appHandle, [&](TokenSession& session) {
        session.Enumerate(*list);
        return SAR_OK;
    });
}

SAF_API uint32_t SAF_EnumCertificatesFree(void* appHandle, SafCertList* list)
{
    if (!list)
        return SAR_INVALID_PARAM;
    return WithSession(appHandle, [&](TokenSession&) {
        *list = SafCertList{};
        return SAR_OK;
    });
}

SAF_API uint32_t SAF_Login(void* appHandle, uint32_t userType, const unsigned char* containerName,
                           uint32_t containerNameLength, const unsigned char* pin, uint32_t pinLength,
                           uint32_t* remainingTries)
{
    // Parameter errors are reported before the user type and the handle, so a bad handle with a
    // null PIN gives SAR_INVALID_PARAM.
    if (!Present(containerName, containerNameLength) || !pin || pinLength == 0 || !remainingTries)
        return SAR_INVALID_PARAM;
    if (userType != SAF_USER_TYPE_USER)
        return SAR_NOT_SUPPORTED;
    return WithSession(appHandle, [&](TokenSession& session) {
        return session.Login(Text(containerName, containerNameLength), Text(pin, pinLength), *remainingTries);
    });
}

SAF_API uint32_t SAF_Logout(void* appHandle, uint32_t userType)
{
    if (userType != SAF_USER_TYPE_USER)
        return SAR_NOT_SUPPORTED;
    return WithSession(appHandle, [](TokenSession& session) {
        session.Logout();
        return SAR_OK;
    });
}

SAF_API uint32_t SAF_Ext_isLogin(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                                 uint32_t userType)
{
    if (!Present(containerName, containerNameLength))
        return SAR_INVALID_PARAM;
    if (userType != SAF_USER_TYPE_USER)
        return SAR_NOT_SUPPORTED;
    return WithSession(appHandle, [&](TokenSession& session) {
        return session.CheckLogin(Text(containerName, containerNameLength));
    });
}

SAF_API uint32_t SAF_Ext_ReadUsrDataFile(void* appHandle, const unsigned char* containerName,
                                         uint32_t containerNameLength, uint32_t fileId, uint32_t userType,
                                         uint32_t offset, uint32_t size, unsigned char* buffer)
{
    if (!Present(containerName, containerNameLength) || !buffer || size == 0)
        return SAR_INVALID_PARAM;
    if (userType != SAF_USER_TYPE_USER)
        return SAR_NOT_SUPPORTED;
    if (fileId != SAF_USER_DATA_SEALS)
        return SAR_FILE_NOT_FOUND;
    return WithSession(appHandle, [&](TokenSession& session) {
        return session.ReadUserData(Text(containerName, containerNameLength), offset, size, buffer);
    });
}

SAF_API uint32_t SAF_EccSign(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                             uint32_t algorithm, const unsigned char* data, uint32_t dataLength,
                             unsigned char* signature, uint32_t* signatureLength)
{
    // signatureLength is checked for null before it is dereferenced; with a capacity of 0,
    // signature may be null.
    if (!Present(containerName, containerNameLength) || !Present(data, dataLength) || !signatureLength
        || !Present(signature, *signatureLength))
        return SAR_INVALID_PARAM;
    if (algorithm != SAF_ALG_SM2_SM3)
        return SAR_NOT_SUPPORTED;
    return WithSession(appHandle, [&](TokenSession& session) {
        return session.Sign(Text(containerName, containerNameLength), data, dataLength, signature,
                            *signatureLength);
    });
}

SAF_API uint32_t SAF_RsaSign(void*, const unsigned char*, uint32_t, uint32_t, const unsigned char*, uint32_t,
                             unsigned char*, uint32_t*)
{
    // Refuses without looking at any argument, including the handle.
    return SAR_NOT_SUPPORTED;
}
