/*
 * Implements AlgorithmMgr as a thin layer over the CryptoLayer functions. Negative int lengths are
 * turned into 0 before they reach that layer, and a digest becomes Base64 text only when the call
 * reports success. Encoding puts the whole three-byte groups first, broken into lines, and then
 * encodes the one or two leftover bytes after them. Decoding skips line breaks, reads four
 * characters at a time and accepts characters outside the alphabet. hashCheck is passed on to
 * DigestChecker unchanged.
 */
#include "AlgorithmMgr.h"

#include "Base64Coder.h"
#include "CryptoLayer.h"
#include "DigestChecker.h"

#include <algorithm>
#include <cctype>
#include <sstream>

using ofdPublic::Base64Coder;

namespace ofdAlg {

namespace {

constexpr size_t kLineLength = 76;

// Negative lengths count as missing.
unsigned int Length(int length)
{
    // For example, -5 and 0 both become 0, so the crypto layer never sees a negative count.
    return length > 0 ? static_cast<unsigned int>(length) : 0;
}

std::string UnbrokenBase64(const unsigned char* data, int start, int count)
{
    std::ostringstream text;
    Base64Coder::Encode(data, start, count, text);
    return text.str();
}

// The code < 128 test keeps bytes from 0x80 up, which are negative as plain char, out of the table
// lookup. A table value below 64 marks one of the 64 Base64 characters.
bool InAlphabet(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code < 128 && Base64Coder::S_DECODETABLE[code] < 64;
}

// Decodes four characters of which any outside the alphabet stands for the value 0,
// except that "=" in the last two places ends the group.
void DecodeLenientGroup(const char* text, std::string& bytes)
{
    // For example, in "QU*=" the "*" becomes "A" (value 0) and the final "=" is kept. An "=" in
    // the first two places is also replaced by "A".
    char group[4];
    for (int i = 0; i < 4; ++i)
        group[i] = InAlphabet(text[i]) || (i >= 2 && text[i] == Base64Coder::S_BASE64PAD) ? text[i] : 'A';
    unsigned char decoded[3];
    // The count Decode0 returns decides how many of the three decoded bytes are appended.
    bytes.append(reinterpret_cast<const char*>(decoded), Base64Coder::Decode0(group, decoded, 0));
}

// `out` is overwritten only on CRYPTO_OK, so on failure the caller's string is left as it was. A
// temporary AlgorithmMgr is enough to reach base64Encode, which uses no member state.
int StoreDigest(unsigned int result, const unsigned char* digest, unsigned int length, std::string& out)
{
    if (result == CRYPTO_OK)
        out = AlgorithmMgr().base64Encode(digest, static_cast<int>(length));
    return static_cast<int>(result);
}

}  // namespace

std::string AlgorithmMgr::base64Encode(const unsigned char* data, int length) const
{
    if (!data || length <= 0)
        return {};
    // For example, 100 bytes give whole = 99. The 99 bytes make 132 characters, broken as 76 +
    // CRLF + 56, and the last byte is encoded after them as a separate padded group.
    const int whole = length - length % 3;
    const std::string groups = UnbrokenBase64(data, 0, whole);
    std::string text;
    for (size_t at = 0; at < groups.size(); at += kLineLength) {
        text.append(groups, at, kLineLength);
        // A CRLF follows every full 76-character line, including a last line that is exactly full.
        // In that case the leftover group, or nothing, comes after the final CRLF.
        if (at + kLineLength <= groups.size())
            text.append("\r\n");
    }
    // When length is a multiple of 3 the leftover count is 0.
    return text + UnbrokenBase64(data, whole, length - whole);
}

std::string AlgorithmMgr::base64Decode(const char* text, int length, int& count) const
{
    std::string bytes;
    // A null `text` yields an empty result and leaves `count` unchanged. Only CR and LF are
    // skipped between groups; other blanks are read as characters, which is why base64DecodeBytes
    // strips them first.
    for (int at = 0; text && at < length;) {
        if (text[at] == '\r' || text[at] == '\n') {
            ++at;
            continue;
        }
        // A trailing piece of fewer than four characters is dropped. For example, six characters
        // with no line break give one group of three bytes, and the last two characters are
        // ignored.
        if (length - at < 4)
            break;
        // A line break that falls inside the four characters is not skipped; it is decoded as a
        // non-alphabet character, that is, as 0.
        DecodeLenientGroup(text + at, bytes);
        at += 4;
    }
    // `count` is added to, not reset, so a caller can total the bytes over several calls.
    count += static_cast<int>(bytes.size());
    return bytes;
}

std::vector<unsigned char> AlgorithmMgr::base64DecodeBytes(const std::string& text) const
{
    std::string compact = text;
    // The lambda takes unsigned char so that bytes from 0x80 up are not passed to std::isspace as
    // negative values.
    compact.erase(std::remove_if(compact.begin(), compact.end(), [](unsigned char c) { return std::isspace(c); }),
                  compact.end());
    int count = 0;
    const std::string bytes = base64Decode(compact.data(), static_cast<int>(compact.size()), count);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

int AlgorithmMgr::hashAlgorithmWithFilePath(unsigned long code, const std::string& path, std::string& out) const
{
    // File names are UTF-8 on this platform, so the path reaches the file system unchanged.
    unsigned char digest[DIGEST_MAX_LENGTH];
    unsigned int length = 0;
    // The path is passed with its byte length, and the layer reports the digest's length in
    // `length`. The digest is written into a buffer sized for the largest digest.
    const unsigned int result =
        hashDigestWithFilePath(code, path.c_str(), static_cast<unsigned int>(path.size()), digest, &length);
    return StoreDigest(result, digest, length, out);
}

int AlgorithmMgr::hashAlgorithmWithFilePath(unsigned long code, const std::string& path, std::string& out,
                                            const std::vector<unsigned char>& prefix) const
{
    unsigned char digest[DIGEST_MAX_LENGTH];
    unsigned int length = 0;
    // The prefix bytes and the file are passed to the layer in one call, so they are digested
    // together.
    const unsigned int result =
        hashDigestWithPrefixAndFilePath(code, prefix.data(), static_cast<unsigned int>(prefix.size()), path.c_str(),
                                        static_cast<unsigned int>(path.size()), digest, &length);
    return StoreDigest(result, digest, length, out);
}

int AlgorithmMgr::hashAlgorithm(unsigned long code, const unsigned char* data, int length, std::string& out) const
{
    unsigned char digest[DIGEST_MAX_LENGTH];
    unsigned int digestLength = 0;
    // A negative `length` is digested as empty input.
    const unsigned int result = hashDigest(code, data, Length(length), digest, &digestLength);
    return StoreDigest(result, digest, digestLength, out);
}

int AlgorithmMgr::SM2_VerifySignData(unsigned long code, const unsigned char* userId, int userIdLength,
                                     const unsigned char* data, int dataLength, const unsigned char* publicKey,
                                     int publicKeyLength, const SM2SignResult& signature, int mode) const
{
    // A length beyond the bytes the value holds is corrupt and counts as missing.
    const auto held = [](int32_t length) { return length <= static_cast<int32_t>(sizeof(SM2SignResult::r)) ? length : 0; };
    // Both r and s are checked against the size of r, which matches s at 32 bytes. For example, an
    // rLength of 40 becomes 0, and a negative length is turned into 0 later by the other overload.
    return SM2_VerifySignData(code, userId, userIdLength, data, dataLength, publicKey, publicKeyLength, signature.r,
                              held(signature.rLength), signature.s, held(signature.sLength), mode);
}

int AlgorithmMgr::SM2_VerifySignData(unsigned long code, const unsigned char* userId, int userIdLength,
                                     const unsigned char* data, int dataLength, const unsigned char* publicKey,
                                     int publicKeyLength, const unsigned char* r, int rLength, const unsigned char* s,
                                     int sLength, int mode) const
{
    // Every int length goes through Length, and `mode` is passed on unchanged.
    return static_cast<int>(SM2_VerifySign(code, userId, Length(userIdLength), data, Length(dataLength), publicKey,
                                           Length(publicKeyLength), r, Length(rLength), s, Length(sLength), mode));
}

int AlgorithmMgr::RSA_VerifySignDataWithPubKey(unsigned long code, const unsigned char* data, int dataLength,
                                               const char* pemKey, int pemKeyLength, const unsigned char* signature,
                                               int signatureLength, int mode) const
{
    // Negative lengths become 0 here too, and the layer's unsigned result is returned as int.
    return static_cast<int>(RSA_VerifySignWithPubKey(code, data, Length(dataLength), pemKey, Length(pemKeyLength),
                                                     signature, Length(signatureLength), mode));
}

int AlgorithmMgr::hashCheck(const std::string& path, const std::string& algorithmName,
                            const std::string& expected) const
{
    return DigestChecker::hashCheck(path, algorithmName, expected);
}

}  // namespace ofdAlg
