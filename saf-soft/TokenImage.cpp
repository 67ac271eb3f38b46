/*
 * Serializes a TokenImage to the token.dat layout and parses it back. The writers append
 * big-endian 32-bit numbers and length-prefixed byte strings. Reader walks the same fields with a
 * cursor and a sticky ok flag. DecodeToken checks the magic, version, iteration bound and
 * container count before it reads the containers, and it rejects anything that trails them.
 */
#include "TokenImage.h"

#include "SafApi.h"

namespace softkey {

namespace {

constexpr char kMagic[] = "SVSK";
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr uint32_t kVersion = 1;

void PutNumber(std::string& out, uint32_t value)
{
    // The most significant byte comes first, so 261 (0x105) is written as 00 00 01 05.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

void PutBytes(std::string& out, const std::string& bytes)
{
    // "SM2", for example, is written as 00 00 00 03 followed by its three characters.
    PutNumber(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

// Reads fields front to back; once one is missing every later read fails too.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}

    bool Number(uint32_t& value)
    {
        if (!Has(4))
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(m_bytes[m_at++]);
        return true;
    }

    bool Bytes(std::string& bytes)
    {
        uint32_t length = 0;
        if (!Number(length) || !Has(length))
            return false;
        bytes = m_bytes.substr(m_at, length);
        m_at += length;
        return true;
    }

    bool Magic()
    {
        if (!Has(kMagicSize) || m_bytes.compare(0, kMagicSize, kMagic) != 0)
            return false;
        // The cursor is set absolutely rather than advanced, so Magic must be the first read.
        m_at = kMagicSize;
        return true;
    }

    bool AtEnd() const { return m_ok && m_at == m_bytes.size(); }

private:
    bool Has(size_t count)
    {
        // m_at never passes the end, so the subtraction cannot wrap. Once m_ok is false it stays
        // false, which is what makes every later read fail.
        m_ok = m_ok && m_bytes.size() - m_at >= count;
        return m_ok;
    }

    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

bool ReadContainer(Reader& reader, StoredContainer& container)
{
    return reader.Bytes(container.name) && reader.Bytes(container.certificateDer) && reader.Bytes(container.nonce)
           && reader.Bytes(container.sealedKey);
}

}  // namespace

std::string EncodeToken(const TokenImage& image)
{
    std::string out(kMagic, kMagicSize);
    PutNumber(out, kVersion);
    PutNumber(out, image.iterations);
    PutBytes(out, image.salt);
    PutNumber(out, static_cast<uint32_t>(image.containers.size()));
    for (const StoredContainer& container : image.containers) {
        PutBytes(out, container.name);
        PutBytes(out, container.certificateDer);
        PutBytes(out, container.nonce);
        PutBytes(out, container.sealedKey);
    }
    return out;
}

bool DecodeToken(const std::string& bytes, TokenImage& image)
{
    Reader reader(bytes);
    uint32_t version = 0;
    uint32_t count = 0;
    if (!reader.Magic() || !reader.Number(version) || version != kVersion || !reader.Number(image.iterations)
        || image.iterations == 0 || image.iterations > kMaxIterations || !reader.Bytes(image.salt)
        || !reader.Number(count) || count > SAF_MAX_CERTIFICATES)
        return false;
    // The count was already capped at SAF_MAX_CERTIFICATES above, so a damaged count cannot force
    // a large allocation before the data backs it up.
    image.containers.assign(count, StoredContainer{});
    for (StoredContainer& container : image.containers)
        if (!ReadContainer(reader, container))
            return false;
    // Any bytes left after the last container make the whole image invalid.
    return reader.AtEnd();
}

}  // namespace softkey
