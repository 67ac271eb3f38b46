#pragma once

#include <openssl/evp.h>

// Digests, SM2 and RSA verification with C linkage. Every function returns one of the
// result codes below; byte buffers pass as pointer and length.

extern "C" {

constexpr unsigned int CRYPTO_OK = 0;
constexpr unsigned int CRYPTO_ERR_BAD_PUBLIC_KEY = 0x1000001;
constexpr unsigned int CRYPTO_ERR_DIGEST_DIFFERS = 0x1000001;
constexpr unsigned int CRYPTO_ERR_OPEN_FILE = 0x1000002;
constexpr unsigned int CRYPTO_ERR_READ_FILE = 0x1000003;
constexpr unsigned int CRYPTO_ERR_NO_FILE = 0x1000004;
constexpr unsigned int CRYPTO_ERR_MISSING_ARGUMENT = 0x1000005;
constexpr unsigned int CRYPTO_ERR_UNKNOWN_ALGORITHM = 0x1000006;
constexpr unsigned int CRYPTO_ERR_KEY_SETUP = 0x1000007;
constexpr unsigned int CRYPTO_ERR_BAD_SIGNATURE = 0x1000008;
constexpr unsigned int CRYPTO_ERR_DIGEST = 0x1000009;

// Digest algorithm codes. Any other code selects SM3; signing and verification map some
// of these codes to SM3 as well.
constexpr unsigned long DIGEST_MD5 = 4;
constexpr unsigned long DIGEST_SHA = 41;
constexpr unsigned long DIGEST_SHA1 = 64;
constexpr unsigned long DIGEST_SHA256 = 672;
constexpr unsigned long DIGEST_SHA384 = 673;
constexpr unsigned long DIGEST_SHA512 = 674;
constexpr unsigned long DIGEST_SHA224 = 675;
constexpr unsigned long DIGEST_SM3 = 1148;

// Large enough for every digest: `digest` arguments must hold this many bytes.
constexpr unsigned int DIGEST_MAX_LENGTH = EVP_MAX_MD_SIZE;

unsigned int hashDigest(unsigned long code, const unsigned char* data, unsigned int dataLength,
                        unsigned char* digest, unsigned int* digestLength);

unsigned int hashDigestWithFilePath(unsigned long code, const char* path, unsigned int pathLength,
                                    unsigned char* digest, unsigned int* digestLength);

// The digest of `prefix` followed by the file's bytes.
unsigned int hashDigestWithPrefixAndFilePath(unsigned long code, const unsigned char* prefix, unsigned int prefixLength,
                                             const char* path, unsigned int pathLength, unsigned char* digest,
                                             unsigned int* digestLength);

// `publicKey` is a point of sm2p256v1 in octet form (0x04 ‖ X ‖ Y); r and s are unsigned
// big-endian integers. mode != 0: `data` is the message, digested with the signer-identity
// prefix Z when `userId` is given; mode 0: `data` is the digest itself and `userId` is ignored.
unsigned int SM2_VerifySign(unsigned long code, const unsigned char* userId, unsigned int userIdLength,
                            const unsigned char* data, unsigned int dataLength,
                            const unsigned char* publicKey, unsigned int publicKeyLength,
                            const unsigned char* r, unsigned int rLength,
                            const unsigned char* s, unsigned int sLength, int mode);

// Z of GB/T 32918.2 (the SM3 digest of the signer ID and the public key, which message-mode
// signing puts before the message) into `z`, which must hold 32 bytes.
unsigned int SM2_SignerIdDigest(const unsigned char* publicKey, unsigned int publicKeyLength,
                                const unsigned char* userId, unsigned int userIdLength,
                                unsigned char* z, unsigned int* zLength);

// PKCS#1 v1.5 verification with an RSA key. mode != 0: `data` is the message; mode 0:
// `data` is its digest, made with the algorithm of `code`.
unsigned int GMSSL_RSA_VerifySign(unsigned long code, const unsigned char* data, unsigned int dataLength,
                                  const unsigned char* signature, unsigned int signatureLength,
                                  EVP_PKEY* key, int mode);

// As GMSSL_RSA_VerifySign with the key read from `pemKey`, a PEM "RSA PUBLIC KEY" text.
unsigned int RSA_VerifySignWithPubKey(unsigned long code, const unsigned char* data, unsigned int dataLength,
                                      const char* pemKey, unsigned int pemKeyLength,
                                      const unsigned char* signature, unsigned int signatureLength, int mode);

}  // extern "C"
