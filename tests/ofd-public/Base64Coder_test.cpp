/*
 * Checks Base64Coder against the standard test vectors in each of its forms: the allocating
 * encoder and its stream form, and decoders into a caller's buffer, into a stream, into a fresh
 * array, from a std::string, and one group at a time with Decode0. Small helpers adapt std::string
 * to the coder's pointer-and-length signatures. The tests also fix its edge behaviour: characters
 * outside the alphabet are skipped, a final partial group is dropped, null input yields nothing,
 * and the two lookup tables agree.
 */
#include "Base64Coder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ofdPublic::Base64Coder;

namespace {

struct Vector {
    std::string bytes;
    std::string text;
};

// Lengths one to six cover both padded forms and the unpadded one; the last entry carries a zero
// byte and high byte values, which a NUL-terminated path would lose.
const Vector kVectors[] = {
    {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},  {"foobar", "Zm9vYmFy"},
    {std::string("\0\xff\xfe", 3), "AP/+"},
};

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

int Size(const std::string& text)
{
    return static_cast<int>(text.size());
}

std::string EncodeToText(const std::string& bytes)
{
    // Encode returns a NUL-terminated array released here through unique_ptr<char[]>; a null
    // result shows as "(null)" so a failed comparison says so.
    const std::unique_ptr<char[]> text(Base64Coder::Encode(Bytes(bytes), 0, Size(bytes)));
    return text ? std::string(text.get()) : std::string("(null)");
}

std::string DecodeThroughStream(const std::string& text)
{
    std::ostringstream out;
    Base64Coder::Decode(text.c_str(), 0, Size(text), out);
    return out.str();
}

std::string DecodeIntoBuffer(const std::string& text)
{
    // Three bytes for every whole group of four characters plus four spare: for "Zm9vYmFy", 8 / 4
    // * 3 + 4 = 10 bytes.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[text.size() / 4 * 3 + 4]);
    const int length = Base64Coder::Decode(text.c_str(), Size(text), buffer.get());
    return std::string(reinterpret_cast<const char*>(buffer.get()), length);
}

TEST(Base64CoderTest, EncodesEveryFormLikeTheStandard)
{
    for (const Vector& v : kVectors) {
        EXPECT_EQ(v.text, EncodeToText(v.bytes));
        std::ostringstream stream;
        Base64Coder::Encode(Bytes(v.bytes), 0, Size(v.bytes), stream);
        EXPECT_EQ(v.text, stream.str());
    }
}

TEST(Base64CoderTest, DecodesEveryFormLikeTheStandard)
{
    for (const Vector& v : kVectors) {
        EXPECT_EQ(v.bytes, DecodeIntoBuffer(v.text)) << v.text;
        EXPECT_EQ(v.bytes, DecodeThroughStream(v.text)) << v.text;
        const std::unique_ptr<unsigned char[]> fresh(Base64Coder::Decode(v.text.c_str(), 0, Size(v.text)));
        EXPECT_EQ(0, std::memcmp(v.bytes.data(), fresh.get(), v.bytes.size())) << v.text;
    }
}

TEST(Base64CoderTest, EncodingHonoursStartAndCount)
{
    const std::string bytes = "xxfoobarxx";
    const std::unique_ptr<char[]> text(Base64Coder::Encode(Bytes(bytes), 2, 5));
    EXPECT_STREQ("Zm9vYmE=", text.get());
    EXPECT_EQ(nullptr, Base64Coder::Encode(Bytes(bytes), 0, 0));
    EXPECT_EQ(nullptr, Base64Coder::Encode(nullptr, 0, 3));
}

TEST(Base64CoderTest, RoundTripsEveryByteValue)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // Steps of 37 give lengths 1, 38, 75 … 223, which fall on every remainder modulo three, so
    // each padding form meets many byte values.
    for (size_t length = 1; length <= bytes.size(); length += 37)
        EXPECT_EQ(bytes.substr(0, length), DecodeIntoBuffer(EncodeToText(bytes.substr(0, length))));
    EXPECT_EQ(bytes, DecodeThroughStream(EncodeToText(bytes)));
}

TEST(Base64CoderTest, SkipsWhatIsOutsideTheAlphabetAnywhere)
{
    const char* noisy[] = {"Zm9v\r\nYmFy", " Z m 9 v Y m F y ", "Zm\n9vY\tmFy\n", "Zm9v\xc3\xa9YmFy", "Z!m@9#v$YmFy"};
    for (const char* text : noisy) {
        EXPECT_EQ("foobar", DecodeIntoBuffer(text)) << text;
        EXPECT_EQ("foobar", DecodeThroughStream(text)) << text;
    }
}

TEST(Base64CoderTest, DropsAFinalIncompleteGroup)
{
    // One full group gives "foo"; the two leftover characters make no byte.
    EXPECT_EQ("foo", DecodeIntoBuffer("Zm9vYm"));
    EXPECT_EQ("foo", DecodeThroughStream("Zm9vY"));
    EXPECT_EQ("", DecodeIntoBuffer("Zm9"));
}

TEST(Base64CoderTest, BufferFormZeroesTheWholeBufferFirst)
{
    // Two padded groups back to back: decoding goes on after the first '=' and yields two bytes.
    const std::string text = "Zg==Zg==";
    const size_t size = text.size() / 4 * 3 + 4;
    // One byte past the computed size (8 / 4 * 3 + 4 = 10) is preset to 0xAA to show the zeroing
    // stops at that size.
    std::vector<unsigned char> buffer(size + 1, 0xAA);
    EXPECT_EQ(2, Base64Coder::Decode(text.c_str(), Size(text), buffer.data()));
    EXPECT_EQ('f', buffer[0]);
    EXPECT_EQ('f', buffer[1]);
    for (size_t i = 2; i < size; ++i)
        EXPECT_EQ(0, buffer[i]) << i;
    EXPECT_EQ(0xAA, buffer[size]);
}

TEST(Base64CoderTest, StringFormStopsAtTheFirstZeroByte)
{
    EXPECT_EQ("ab", Base64Coder::Decode(std::string("YWIAY2Q=")));  // "ab\0cd"
    EXPECT_EQ("foobar", Base64Coder::Decode(std::string("Zm9vYmFy")));
}

TEST(Base64CoderTest, Decode0ReportsTheBytesOfOneGroup)
{
    struct Case {
        const char* group;
        int bytes;
    } cases[] = {{"Zm9v", 3}, {"Zm8=", 2}, {"Zg==", 1}, {"Zg=x", 1}};
    for (const Case& c : cases) {
        unsigned char out[5] = {};
        // The last argument is the offset in out where the group's bytes go, so out[2] gets 'f'
        // and out[0] stays zero. "Zg=x" reports one byte, like "Zg==": nothing after the first pad
        // adds a byte.
        EXPECT_EQ(c.bytes, Base64Coder::Decode0(c.group, out, 2)) << c.group;
        EXPECT_EQ('f', out[2]);
        EXPECT_EQ(0, out[0]);
    }
}

TEST(Base64CoderTest, DecodeTableHoldsTheAlphabetAndMarksEverythingElse)
{
    EXPECT_EQ(64u, std::strlen(Base64Coder::S_BASE64CHAR));
    EXPECT_EQ('=', Base64Coder::S_BASE64PAD);
    int inAlphabet = 0;
    for (int code = 0; code < 128; ++code) {
        // Entries of 127 mark codes outside the alphabet; every other entry must lead back to its
        // own code through S_BASE64CHAR.
        const unsigned char value = Base64Coder::S_DECODETABLE[code];
        if (value == 127)
            continue;
        ++inAlphabet;
        EXPECT_EQ(code, Base64Coder::S_BASE64CHAR[value]);
    }
    EXPECT_EQ(64, inAlphabet);
    EXPECT_EQ(127, Base64Coder::S_DECODETABLE['=']);
}

TEST(Base64CoderTest, MissingInputYieldsNothing)
{
    std::ostringstream out;
    Base64Coder::Decode(nullptr, 0, 8, out);
    Base64Coder::Encode(nullptr, 0, 8, out);
    EXPECT_EQ("", out.str());
    // Even for null input the fresh-array form returns an array whose first byte can be read and
    // holds zero.
    const std::unique_ptr<unsigned char[]> empty(Base64Coder::Decode(nullptr, 0, 8));
    EXPECT_EQ(0, empty[0]);
    EXPECT_EQ(0, Base64Coder::Decode("Zm9v", 4, nullptr));
    EXPECT_EQ("", Base64Coder::Decode(std::string()));
}

}  // namespace
