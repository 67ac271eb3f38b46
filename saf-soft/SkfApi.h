/*
 * Declares the C-linkage SKF entry points together with the status codes, integer and handle types
 * and fixed-layout structures they exchange with a caller. The structures are plain C layouts
 * whose sizes are checked at compile time, so their bytes match what a caller of the interface
 * expects. Each function's signature is also turned into a pointer type with decltype, so a reader
 * that loads the library at run time can cast looked-up symbols without restating the parameter
 * lists.
 */
#pragma once

#include <cstdint>

// The SKF key interface (GM/T 0016): the entry points a signing reader uses, with C linkage.
// Every function returns 0 (SAR_OK) or one of the SKF_* codes below. Lists of names are
// zero-separated and end with two zeros; called with a null buffer, a function gives the size.

#define SKF_API extern "C" __attribute__((visibility("default")))

namespace skf {

using ULONG = uint32_t;
using BOOL = int32_t;
using BYTE = uint8_t;
using HANDLE = void*;

// Status codes the entry points return. SAR_OK is zero and the failures share the 0x0A0000xx
// range, so a caller can treat any nonzero result as a failure.
constexpr ULONG SAR_OK = 0;
constexpr ULONG SAR_FAIL = 0x0A000001;
constexpr ULONG SAR_NOTSUPPORTYETERR = 0x0A000003;
constexpr ULONG SAR_INVALIDHANDLEERR = 0x0A000005;
constexpr ULONG SAR_INVALIDPARAMERR = 0x0A000006;
constexpr ULONG SAR_BUFFER_TOO_SMALL = 0x0A000020;
constexpr ULONG SAR_DEVICE_REMOVED = 0x0A000023;
constexpr ULONG SAR_PIN_INCORRECT = 0x0A000024;
constexpr ULONG SAR_PIN_LOCKED = 0x0A000025;
constexpr ULONG SAR_USER_NOT_LOGGED_IN = 0x0A00002D;
constexpr ULONG SAR_APPLICATION_NOT_EXISTS = 0x0A00002E;
constexpr ULONG SAR_FILE_NOT_EXIST = 0x0A000031;

// The only PIN type that SKF_GetPINInfo and SKF_VerifyPIN accept; any other value gives
// SAR_INVALIDPARAMERR.
constexpr ULONG USER_TYPE = 1;
// The type that SKF_GetContainerType reports for every container.
constexpr ULONG CONTAINER_ECC = 2;

// Two bytes with no padding, so each VERSION inside DEVINFO takes exactly two bytes.
struct VERSION {
    BYTE major;
    BYTE minor;
};

// Filled by SKF_GetDevInfo. Its text fields are fixed-width byte arrays that end in a zero.
struct DEVINFO {
    VERSION Version;
    char Manufacturer[64];
    char Issuer[64];
    char Label[32];
    char SerialNumber[32];
    VERSION HWVersion;
    VERSION FirmwareVersion;
    ULONG AlgSymCap;
    ULONG AlgAsymCap;
    ULONG AlgHashCap;
    ULONG DevAuthAlgId;
    ULONG TotalSpace;
    ULONG FreeSpace;
    ULONG MaxECCBufferSize;
    ULONG MaxBufferSize;
    BYTE Reserved[64];
};

// Coordinates and signature values sit right-aligned in 64 bytes.
constexpr ULONG ECC_MAX_BYTES = 64;
// BitLen followed by both 64-byte coordinate fields: 4 + 64 + 64 = 132 bytes, with no padding.
struct ECCPUBLICKEYBLOB {
    ULONG BitLen;
    BYTE XCoordinate[ECC_MAX_BYTES];
    BYTE YCoordinate[ECC_MAX_BYTES];
};
// 128 bytes. A 32-byte SM2 value fills bytes 32 to 63 of its field, with zeros before it.
struct ECCSIGNATUREBLOB {
    BYTE r[ECC_MAX_BYTES];
    BYTE s[ECC_MAX_BYTES];
};

// The name takes 32 bytes including its closing zero, so a name of 32 bytes or more cannot be
// described.
struct FILEATTRIBUTE {
    char FileName[32];
    ULONG FileSize;
    ULONG ReadRights;
    ULONG WriteRights;
};

// DEVINFO adds up as follows: 2 for Version and 192 for the four text fields make 194. The two
// VERSIONs bring it to 198, and 2 bytes of padding align the first ULONG at 200. Eight ULONGs
// reach 232, and 64 reserved bytes make 296.
static_assert(sizeof(DEVINFO) == 296 && sizeof(ECCPUBLICKEYBLOB) == 132 && sizeof(FILEATTRIBUTE) == 44,
              "the structures have the standard's layout");

}  // namespace skf

// With a buffer, *size carries the capacity in and the needed length out. A buffer that is too
// small gives SAR_BUFFER_TOO_SMALL and copies nothing.
SKF_API skf::ULONG SKF_EnumDev(skf::BOOL present, char* nameList, skf::ULONG* size);
SKF_API skf::ULONG SKF_ConnectDev(const char* name, skf::HANDLE* device);
SKF_API skf::ULONG SKF_DisConnectDev(skf::HANDLE device);
SKF_API skf::ULONG SKF_GetDevInfo(skf::HANDLE device, skf::DEVINFO* info);
SKF_API skf::ULONG SKF_EnumApplication(skf::HANDLE device, char* nameList, skf::ULONG* size);
SKF_API skf::ULONG SKF_OpenApplication(skf::HANDLE device, const char* name, skf::HANDLE* application);
SKF_API skf::ULONG SKF_CloseApplication(skf::HANDLE application);
SKF_API skf::ULONG SKF_GetPINInfo(skf::HANDLE application, skf::ULONG pinType, skf::ULONG* maxRetries,
                                  skf::ULONG* remainingRetries, skf::BOOL* defaultPin);
SKF_API skf::ULONG SKF_VerifyPIN(skf::HANDLE application, skf::ULONG pinType, const char* pin,
                                 skf::ULONG* retryCount);
SKF_API skf::ULONG SKF_ClearSecureState(skf::HANDLE application);
SKF_API skf::ULONG SKF_EnumContainer(skf::HANDLE application, char* nameList, skf::ULONG* size);
SKF_API skf::ULONG SKF_OpenContainer(skf::HANDLE application, const char* name, skf::HANDLE* container);
SKF_API skf::ULONG SKF_CloseContainer(skf::HANDLE container);
SKF_API skf::ULONG SKF_GetContainerType(skf::HANDLE container, skf::ULONG* type);
SKF_API skf::ULONG SKF_ExportCertificate(skf::HANDLE container, skf::BOOL signing, skf::BYTE* certificate,
                                         skf::ULONG* length);
// digestLength must be 32. The result comes back split into r and s.
SKF_API skf::ULONG SKF_ECCSignData(skf::HANDLE container, const skf::BYTE* digest, skf::ULONG digestLength,
                                   skf::ECCSIGNATUREBLOB* signature);
// Lists the names that SKF_GetFileInfo and SKF_ReadFile take.
SKF_API skf::ULONG SKF_EnumFiles(skf::HANDLE application, char* nameList, skf::ULONG* size);
SKF_API skf::ULONG SKF_GetFileInfo(skf::HANDLE application, const char* name, skf::FILEATTRIBUTE* info);
SKF_API skf::ULONG SKF_ReadFile(skf::HANDLE application, const char* name, skf::ULONG offset, skf::ULONG size,
                                skf::BYTE* out, skf::ULONG* outLength);

// Types of the entry points as the dynamic loader returns them.
namespace skf {
using EnumDevFn = decltype(&SKF_EnumDev);
using ConnectDevFn = decltype(&SKF_ConnectDev);
using DisConnectDevFn = decltype(&SKF_DisConnectDev);
using GetDevInfoFn = decltype(&SKF_GetDevInfo);
using EnumApplicationFn = decltype(&SKF_EnumApplication);
using OpenApplicationFn = decltype(&SKF_OpenApplication);
using CloseApplicationFn = decltype(&SKF_CloseApplication);
using GetPINInfoFn = decltype(&SKF_GetPINInfo);
using VerifyPINFn = decltype(&SKF_VerifyPIN);
using ClearSecureStateFn = decltype(&SKF_ClearSecureState);
using EnumContainerFn = decltype(&SKF_EnumContainer);
using OpenContainerFn = decltype(&SKF_OpenContainer);
using CloseContainerFn = decltype(&SKF_CloseContainer);
using GetContainerTypeFn = decltype(&SKF_GetContainerType);
using ExportCertificateFn = decltype(&SKF_ExportCertificate);
using ECCSignDataFn = decltype(&SKF_ECCSignData);
using EnumFilesFn = decltype(&SKF_EnumFiles);
using GetFileInfoFn = decltype(&SKF_GetFileInfo);
using ReadFileFn = decltype(&SKF_ReadFile);
}  // namespace skf
