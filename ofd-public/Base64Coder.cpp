/*
 * Encodes bytes as Base64 and decodes Base64 back, either into new buffers or onto a stream.
 * Decoding checks each character against a 128-entry table built at start-up and gathers the kept
 * characters into groups of four. It hands each full group to Decode0, which returns how many
 * bytes it wrote so the caller can move its position on. Encoding cuts the input into runs of
 * three bytes and pads the last run with "=". Buffer sizes come from DecodedSize and the encode
 * formula, and both leave room beyond the exact length.
 */
#include "Base64Coder.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace ofdPublic {

namespace {

// Marks codes outside the alphabet. A 6-bit value is 0 to 63, so 127 can never be mistaken for a
// real digit.
constexpr unsigned char kOutside = 127;

constexpr std::array<unsigned char, 128> MakeDecodeTable()
{
    std::array<unsigned char, 128> table{};
    // Every entry starts as kOutside, so only the 64 alphabet characters get values. The pad "="
    // stays outside and is recognised separately by IsKept and Decode0.
    for (unsigned char& value : table)
        value = kOutside;
    for (unsigned char i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Base64Coder::S_BASE64CHAR[i])] = i;
    return table;
}

unsigned char ValueOf(char c)
{
    const auto code = static_cast<unsigned char>(c);
    // After the cast, negative chars become codes of 128 and above, which would index past the
    // table, so they count as outside.
    return code < 128 ? Base64Coder::S_DECODETABLE[code] : kOutside;
}

bool IsKept(char c)
{
    return c == Base64Coder::S_BASE64PAD || ValueOf(c) != kOutside;
}

size_t DecodedSize(int count)
{
    // Gives room for count / 4 groups of three bytes plus 4 spare, and a negative count still
    // gives 4. For example, count 10 gives 10 / 4 * 3 + 4 = 10 bytes.
    return static_cast<size_t>(std::max(count, 0)) / 4 * 3 + 4;
}

// Hands every complete group of four kept characters of text[start, start + count) to `sink`.
template <typename Sink>
void ForEachGroup(const char* text, int start, int count, Sink sink)
{
    if (!text || start < 0 || count <= 0)
        return;
    char group[4];
    int kept = 0;
    // Only kept characters fill the group, so spaces and line breaks in the text are skipped. A
    // final 1 to 3 kept characters never reach sink.
    for (const char* c = text + start; c != text + start + count; ++c) {
        if (!IsKept(*c))
            continue;
        group[kept++] = *c;
        if (kept == 4) {
            sink(group);
            kept = 0;
        }
    }
}

// Encodes `n` (1 to 3) bytes as four characters.
void EncodeGroup(const unsigned char* in, int n, char* out)
{
    // Packs up to three bytes into 24 bits, with missing bytes as zero. For example, the single
    // byte 0x4D gives 0x4D0000, whose top two 6-bit fields are 19 and 16 ("T" and "Q"), and two
    // pads follow.
    const unsigned int bits = in[0] << 16 | (n > 1 ? in[1] << 8 : 0) | (n > 2 ? in[2] : 0);
    out[0] = Base64Coder::S_BASE64CHAR[bits >> 18 & 63];
    out[1] = Base64Coder::S_BASE64CHAR[bits >> 12 & 63];
    out[2] = n > 1 ? Base64Coder::S_BASE64CHAR[bits >> 6 & 63] : Base64Coder::S_BASE64PAD;
    out[3] = n > 2 ? Base64Coder::S_BASE64CHAR[bits & 63] : Base64Coder::S_BASE64PAD;
}

template <typename Sink>
void ForEachEncodedGroup(const unsigned char* data, int start, int count, Sink sink)
{
    if (!data || start < 0 || count <= 0)
        return;
    // The last step may have only 1 or 2 bytes left, and std::min passes that count so EncodeGroup
    // reads no further than the input.
    for (int i = 0; i < count; i += 3) {
        char group[4];
        EncodeGroup(data + start + i, std::min(3, count - i), group);
        sink(group);
    }
}

}  // namespace

const std::array<unsigned char, 128> Base64Coder::S_DECODETABLE = MakeDecodeTable();

int Base64Coder::Decode0(const char* group, unsigned char* out, int position)
{
    const int a = ValueOf(group[0]);
    const int b = ValueOf(group[1]);
    const int c = ValueOf(group[2]);
    const int d = ValueOf(group[3]);
    // For example, "TQ==" gives a = 19 and b = 16, so the byte is 19 << 2 | 16 >> 4 = 77 (0x4D).
    // The pad in position 2 then stops decoding at one byte.
    out[position] = static_cast<unsigned char>(a << 2 | b >> 4);
    if (group[2] == S_BASE64PAD)
        return 1;
    out[position + 1] = static_cast<unsigned char>((b & 15) << 4 | c >> 2);
    if (group[3] == S_BASE64PAD)
        return 2;
    out[position + 2] = static_cast<unsigned char>((c & 3) << 6 | d);
    return 3;
}

int Base64Coder::Decode(const char* text, int length, unsigned char* out)
{
    if (!out)
        return 0;
    // Zeroing the whole buffer lets the std::string overload read it as zero-terminated text after
    // the last decoded byte.
    std::memset(out, 0, DecodedSize(length));
    int written = 0;
    // written is also the write position, so each group's bytes follow the previous group's
    // directly, even after a short padded group.
    ForEachGroup(text, 0, length, [&](const char* group) { written += Decode0(group, out, written); });
    return written;
}

unsigned char* Base64Coder::Decode(const char* text, int start, int count)
{
    auto* out = new unsigned char[DecodedSize(count)];
    // A null text or a negative start becomes a null text, which ForEachGroup treats as empty
    // input. The buffer is still returned, all zero.
    Decode(text && start >= 0 ? text + start : nullptr, count, out);
    return out;
}

void Base64Coder::Decode(const char* text, int start, int count, std::ostream& out)
{
    ForEachGroup(text, start, count, [&](const char* group) {
        unsigned char bytes[3];
        // Each group is written as soon as it is decoded, with only the 1 to 3 bytes Decode0
        // reports, so no full-size buffer is needed.
        out.write(reinterpret_cast<const char*>(bytes), Decode0(group, bytes, 0));
    });
}

std::string Base64Coder::Decode(const std::string& text)
{
    const std::unique_ptr<unsigned char[]> bytes(Decode(text.c_str(), 0, static_cast<int>(text.size())));
    // The buffer is read as a C string, so the result ends at the first zero byte, whether that
    // byte was decoded or is zero fill. unique_ptr frees the buffer after the copy.
    return reinterpret_cast<const char*>(bytes.get());
}

char* Base64Coder::Encode(const unsigned char* data, int start, int count)
{
    if (!data || start < 0 || count <= 0)
        return nullptr;
    // count / 3 * 4 covers the full groups, and the 5 spare bytes cover a padded last group and
    // the terminating zero, which the value-initialised buffer already holds. For example, count 4
    // gives 9 bytes: 8 characters and the zero.
    auto* out = new char[static_cast<size_t>(count) / 3 * 4 + 5]();
    char* next = out;
    // std::copy returns the end of what it wrote, so next moves on four characters per group.
    ForEachEncodedGroup(data, start, count, [&](const char* group) { next = std::copy(group, group + 4, next); });
    return out;
}

void Base64Coder::Encode(const unsigned char* data, int start, int count, std::ostream& out)
{
    ForEachEncodedGroup(data, start, count, [&](const char* group) { out.write(group, 4); });
}

}  // namespace ofdPublic
