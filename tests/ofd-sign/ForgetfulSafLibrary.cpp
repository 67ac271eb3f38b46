// A key library that ends the login whenever the seal data is read, as some keys do; every call
// goes on to the software key.

#include "SafApi.h"

#include <dlfcn.h>

namespace {

// Owns a handle to the software key library and looks up its functions by name. Copying is deleted
// because each copy would close the same handle in its destructor.
class SoftKey {
public:
    // RTLD_LAZY binds the library's functions on their first call. RTLD_LOCAL keeps its symbols
    // from resolving references of libraries loaded later, and lookups go through this handle with
    // dlsym.
    SoftKey() : m_library(dlopen(SOLVANE_SOFT_SAF, RTLD_LAZY | RTLD_LOCAL)) {}
    ~SoftKey()
    {
        // A failed dlopen leaves the handle null, with nothing to close.
        if (m_library)
            dlclose(m_library);
    }
    SoftKey(const SoftKey&) = delete;
    SoftKey& operator=(const SoftKey&) = delete;

    template <typename Fn>
    Fn Entry(const char* name) const
    {
        // Fn must be the exact pointer type of the named function, because the cast does no
        // checking.
        return reinterpret_cast<Fn>(dlsym(m_library, name));
    }

private:
    void* m_library;
};

const SoftKey& Soft()
{
    // Opened on first use, once for the whole process, and closed at exit; every exported function
    // below shares it.
    static const SoftKey softKey;
    return softKey;
}

}  // namespace

SAF_API uint32_t SAF_Initialize(void** appHandle, const char* configFileName)
{
    // Each exported SAF_ function forwards its arguments unchanged to the function of the same
    // name in the software key and returns that function's result.
    return Soft().Entry<SAF_InitializeFn>("SAF_Initialize")(appHandle, configFileName);
}

SAF_API uint32_t SAF_Finalize(void* appHandle)
{
    return Soft().Entry<SAF_FinalizeFn>("SAF_Finalize")(appHandle);
}

SAF_API uint32_t SAF_Config(void* appHandle, uint32_t item, const void* value, uint32_t valueLength)
{
    return Soft().Entry<SAF_ConfigFn>("SAF_Config")(appHandle, item, value, valueLength);
}

SAF_API uint32_t SAF_EnumCertificates(void* appHandle, SafCertList* list)
{
    return Soft().Entry<SAF_EnumCertificatesFn>("SAF_EnumCertificates")(appHandle, list);
}

SAF_API uint32_t SAF_EnumCertificatesFree(void* appHandle, SafCertList* list)
{
    return Soft().Entry<SAF_EnumCertificatesFreeFn>("SAF_EnumCertificatesFree")(appHandle, list);
}

SAF_API uint32_t SAF_Login(void* appHandle, uint32_t userType, const unsigned char* containerName,
                           uint32_t containerNameLength, const unsigned char* pin, uint32_t pinLength,
                           uint32_t* remainingTries)
{
    return Soft().Entry<SAF_LoginFn>("SAF_Login")(appHandle, userType, containerName, containerNameLength, pin,
                                                  pinLength, remainingTries);
}

SAF_API uint32_t SAF_Logout(void* appHandle, uint32_t userType)
{
    return Soft().Entry<SAF_LogoutFn>("SAF_Logout")(appHandle, userType);
}

SAF_API uint32_t SAF_Ext_isLogin(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                                 uint32_t userType)
{
    return Soft().Entry<SAF_Ext_isLoginFn>("SAF_Ext_isLogin")(appHandle, containerName, containerNameLength,
                                                              userType);
}

// Reads through the software key, then ends the login whatever the read returned, and returns the
// read's result. A caller therefore gets its data but finds itself logged out, as with keys that
// drop the login on this read.
SAF_API uint32_t SAF_Ext_ReadUsrDataFile(void* appHandle, const unsigned char* containerName,
                                         uint32_t containerNameLength, uint32_t fileId, uint32_t userType,
                                         uint32_t offset, uint32_t size, unsigned char* buffer)
{
    const uint32_t result = Soft().Entry<SAF_Ext_ReadUsrDataFileFn>("SAF_Ext_ReadUsrDataFile")(
        appHandle, containerName, containerNameLength, fileId, userType, offset, size, buffer);
    // Goes through this library's own SAF_Logout, which forwards to the software key. The logout's
    // result is dropped so that it never replaces the read's result.
    SAF_Logout(appHandle, userType);
    return result;
}

SAF_API uint32_t SAF_EccSign(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                             uint32_t algorithm, const unsigned char* data, uint32_t dataLength,
                             unsigned char* signature, uint32_t* signatureLength)
{
    return Soft().Entry<SAF_EccSignFn>("SAF_EccSign")(appHandle, containerName, containerNameLength, algorithm, data,
                                                      dataLength, signature, signatureLength);
}

SAF_API uint32_t SAF_RsaSign(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                             uint32_t algorithm, const unsigned char* data, uint32_t dataLength,
                             unsigned char* signature, uint32_t* signatureLength)
{
    return Soft().Entry<SAF_RsaSignFn>("SAF_RsaSign")(appHandle, containerName, containerNameLength, algorithm, data,
                                                      dataLength, signature, signatureLength);
}
