#pragma once

#include <cstdint>

// The key library interface: eleven entry points with C linkage, each returning one of the
// SAR_* codes below. Byte arguments pass as pointer and length; a container is named by its
// bytes and their count, without a terminating zero.

#define SAF_API extern "C" __attribute__((visibility("default")))

constexpr uint32_t SAR_OK = 0;
constexpr uint32_t SAR_FAIL = 0x02000101;  // an unexpected failure, such as memory exhaustion
constexpr uint32_t SAR_INVALID_PARAM = 0x02000102;
constexpr uint32_t SAR_INVALID_HANDLE = 0x02000103;
constexpr uint32_t SAR_NOT_SUPPORTED = 0x02000104;
constexpr uint32_t SAR_CONFIG_ERROR = 0x02000105;   // the configuration file exists but cannot be read
constexpr uint32_t SAR_TOKEN_DAMAGED = 0x02000106;  // token.dat is not a token
constexpr uint32_t SAR_IO_ERROR = 0x02000107;       // a file of the token folder cannot be read or written
constexpr uint32_t SAR_NO_CONTAINER = 0x02000108;
constexpr uint32_t SAR_FILE_NOT_FOUND = 0x02000109;
constexpr uint32_t SAR_PIN_INCORRECT = 0x0200010A;
constexpr uint32_t SAR_PIN_LOCKED = 0x0200010B;
constexpr uint32_t SAR_NOT_LOGIN = 0x0200010C;
constexpr uint32_t SAR_BUFFER_TOO_SMALL = 0x0200010D;
constexpr uint32_t SAR_TOKEN_NOT_FOUND = 0x0200010E;  // there is no token: its folder or token.dat is missing

constexpr uint32_t SAF_USER_TYPE_USER = 1;        // the only user type; others are not supported
constexpr uint32_t SAF_USER_DATA_SEALS = 34;      // the user data file holding the seal text
constexpr uint32_t SAF_ALG_SM2_SM3 = 0x00020200;  // SM2 signature over SM3 with the signer ID "1234567812345678"
constexpr uint32_t SAF_KEY_USAGE_SIGN = 1;
constexpr uint32_t SAF_PIN_TRIES = 6;             // consecutive wrong PINs that lock the token
constexpr int SAF_MAX_CERTIFICATES = 64;

// Entries point into the memory of the application that enumerated them; they stay valid
// until it is finalised or initialised again.
struct SafCertList {
    uint32_t count;
    const unsigned char* certificate[SAF_MAX_CERTIFICATES];  // DER
    uint32_t certificateLength[SAF_MAX_CERTIFICATES];
    const unsigned char* containerName[SAF_MAX_CERTIFICATES];  // followed by a zero byte not counted in the length
    uint32_t containerNameLength[SAF_MAX_CERTIFICATES];
    uint32_t keyUsage[SAF_MAX_CERTIFICATES];
};
static_assert(sizeof(void*) != 8 || sizeof(SafCertList) == 1800, "the list has the layout callers expect");

// Opens the token folder ($SOLVANE_SOFTKEY, else ~/.local/share/SolvaneOFD/softkey) and reads
// the configuration file of that name in it when present. SAR_TOKEN_NOT_FOUND when the folder or
// its token is missing, SAR_IO_ERROR when they cannot be read, SAR_TOKEN_DAMAGED when the token
// is not one. Passing the handle of a live application replaces that application.
SAF_API uint32_t SAF_Initialize(void** appHandle, const char* configFileName);
SAF_API uint32_t SAF_Finalize(void* appHandle);
// Accepted for compatibility with hardware keys; no setting changes this library.
SAF_API uint32_t SAF_Config(void* appHandle, uint32_t item, const void* value, uint32_t valueLength);
SAF_API uint32_t SAF_EnumCertificates(void* appHandle, SafCertList* list);
// Clears the list; its entries belong to the application.
SAF_API uint32_t SAF_EnumCertificatesFree(void* appHandle, SafCertList* list);
// One PIN unlocks every container; the container named must exist. `remainingTries` receives
// the wrong PINs still allowed: SAF_PIN_TRIES after a right PIN, fewer after a wrong one
// (SAR_PIN_INCORRECT), 0 once the token is locked (SAR_PIN_LOCKED, with every PIN).
SAF_API uint32_t SAF_Login(void* appHandle, uint32_t userType, const unsigned char* containerName,
                           uint32_t containerNameLength, const unsigned char* pin, uint32_t pinLength,
                           uint32_t* remainingTries);
SAF_API uint32_t SAF_Logout(void* appHandle, uint32_t userType);
// SAR_OK while logged in, SAR_NOT_LOGIN otherwise.
SAF_API uint32_t SAF_Ext_isLogin(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                                 uint32_t userType);
// Copies the file from `offset` into `buffer` as a zero-terminated text of at most `size`
// bytes, the terminator included: a file of any length is read in pieces, each starting where
// the last ended, until a piece fills less than the buffer. An offset past the end is
// SAR_INVALID_PARAM. The file is public: no login needed.
SAF_API uint32_t SAF_Ext_ReadUsrDataFile(void* appHandle, const unsigned char* containerName,
                                         uint32_t containerNameLength, uint32_t fileId, uint32_t userType,
                                         uint32_t offset, uint32_t size, unsigned char* buffer);
// Writes the DER SEQUENCE { r, s } of the data signed with the container's key. `signatureLength`
// holds the capacity on entry and the length on return, also with SAR_BUFFER_TOO_SMALL.
SAF_API uint32_t SAF_EccSign(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                             uint32_t algorithm, const unsigned char* data, uint32_t dataLength,
                             unsigned char* signature, uint32_t* signatureLength);
// The token holds SM2 keys only: always SAR_NOT_SUPPORTED.
SAF_API uint32_t SAF_RsaSign(void* appHandle, const unsigned char* containerName, uint32_t containerNameLength,
                             uint32_t algorithm, const unsigned char* data, uint32_t dataLength,
                             unsigned char* signature, uint32_t* signatureLength);

// Types of the entry points as the dynamic loader returns them.
using SAF_InitializeFn = decltype(&SAF_Initialize);
using SAF_FinalizeFn = decltype(&SAF_Finalize);
using SAF_ConfigFn = decltype(&SAF_Config);
using SAF_EnumCertificatesFn = decltype(&SAF_EnumCertificates);
using SAF_EnumCertificatesFreeFn = decltype(&SAF_EnumCertificatesFree);
using SAF_LoginFn = decltype(&SAF_Login);
using SAF_LogoutFn = decltype(&SAF_Logout);
using SAF_Ext_isLoginFn = decltype(&SAF_Ext_isLogin);
using SAF_Ext_ReadUsrDataFileFn = decltype(&SAF_Ext_ReadUsrDataFile);
using SAF_EccSignFn = decltype(&SAF_EccSign);
using SAF_RsaSignFn = decltype(&SAF_RsaSign);
