/*
 * Maps an algorithm name to a check that hashes a file through AlgorithmMgr and compares the
 * digest text with the expected text. hashCheck finds the name in a fixed table, ignoring case,
 * and calls the matching per-algorithm function. Each of those passes its digest code to
 * CheckFile, which confirms the file exists, hashes it and reports whether the two texts are
 * equal.
 */
#include "DigestChecker.h"

#include "AlgorithmMgr.h"
#include "CryptoLayer.h"

#include <strings.h>

#include <filesystem>

namespace ofdAlg {

namespace {

// Pairs a name with the check it selects; "SHA1" and "SHA" share one check.
struct NamedCheck {
    const char* name;
    int (*check)(const std::string& path, const std::string& expected);
};

// Searched in order and the first match wins, so "sha256" finds the SHA256 row. A new algorithm
// needs a row here as well as its own static check.
const NamedCheck kChecks[] = {
    {"1.2.156.10197.1.401", DigestChecker::sm3HashCheck},
    {"MD5", DigestChecker::md5HashCheck},
    {"SHA1", DigestChecker::sha1HashCheck},
    {"SHA", DigestChecker::sha1HashCheck},
    {"SHA224", DigestChecker::sha224HashCheck},
    {"SHA256", DigestChecker::sha256HashCheck},
    {"SHA384", DigestChecker::sha384HashCheck},
    {"SHA512", DigestChecker::sha512HashCheck},
};

}  // namespace

int DigestChecker::hashCheck(const std::string& path, const std::string& algorithmName, const std::string& expected)
{
    // Text arguments cannot be null; empty ones stand in for null.
    if (algorithmName.empty() || expected.empty())
        return CRYPTO_ERR_MISSING_ARGUMENT;
    for (const NamedCheck& named : kChecks) {
        if (strcasecmp(named.name, algorithmName.c_str()) == 0)
            return named.check(path, expected);
    }
    // Reached only when no row's name matches.
    return CRYPTO_ERR_UNKNOWN_ALGORITHM;
}

int DigestChecker::sm3HashCheck(const std::string& path, const std::string& expected)
{
    return CheckFile(DIGEST_SM3, path, expected);
}

int DigestChecker::md5HashCheck(const std::string& path, const std::string& expected)
{
    return CheckFile(DIGEST_MD5, path, expected);
}

int DigestChecker::sha1HashCheck(const std::string& path, const std::string& expected)
{
    return CheckFile(DIGEST_SHA1, path, expected);
}

int DigestChecker::sha224HashCheck(const std::string& path, const std::string& expected)
{
    return CheckFile(DIGEST_SHA224, path, expected);
}

int DigestChecker::sha256HashCheck(const std::string& path, const std::string& expected)
{
    return CheckFile(DIGEST_SHA256, path, expected);
}

int DigestChecker::sha384HashCheck(const std::string& path, const std::string& expected)
{
    return CheckFile(DIGEST_SHA384, path, expected);
}

int DigestChecker::sha512HashCheck(const std::string& path, const std::string& expected)
{
    return CheckFile(DIGEST_SHA512, path, expected);
}

int DigestChecker::CheckFile(unsigned long code, const std::string& path, const std::string& expected)
{
    std::error_code error;
    // An empty path is rejected before the filesystem is touched. The error_code overload of
    // exists does not throw, so a filesystem error also reads as a missing file.
    if (path.empty() || !std::filesystem::exists(path, error))
        return CRYPTO_ERR_NO_FILE;
    std::string digest;
    // A failure code from hashing is returned unchanged.
    const int result = AlgorithmMgr().hashAlgorithmWithFilePath(code, path, digest);
    if (result != CRYPTO_OK)
        return result;
    // Byte-for-byte comparison, so Base64 text that differs only in case or padding counts as a
    // different digest.
    return digest == expected ? CRYPTO_OK : CRYPTO_ERR_DIGEST_DIFFERS;
}

}  // namespace ofdAlg
