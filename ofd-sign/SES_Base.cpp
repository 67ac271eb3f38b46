/*
 * Keeps a seal part's object name and a byte buffer holding the part's DER encoding.
 * AppendEncoding drives der_encode, whose AppendBytes callback feeds each chunk into the buffer
 * through SetSeqData. When encoding fails, the buffer is cut back to its earlier length, so bytes
 * already there survive. ObjectIdentifier2String turns OBJECT IDENTIFIER content octets into
 * dotted text with the asn1c runtime.
 */
#include "SES_Base.h"

#include <OBJECT_IDENTIFIER.h>

#include <utility>

namespace ofdSign {

namespace {

// The output callback for der_encode. `part` is the SES_Base passed as the application key, and
// chunks arrive in encoding order. Returning 0 lets encoding go on.
int AppendBytes(const void* buffer, size_t size, void* part)
{
    static_cast<SES_Base*>(part)->SetSeqData(static_cast<const unsigned char*>(buffer), size);
    return 0;
}

}  // namespace

SES_Base::SES_Base(std::string objectName) : m_objectName(std::move(objectName)) {}

SES_Base::~SES_Base() = default;

std::vector<unsigned char> SES_Base::GetSeqData() const
{
    return m_seqData;
}

void SES_Base::SetSeqData(const unsigned char* bytes, std::size_t length)
{
    m_seqData.insert(m_seqData.end(), bytes, bytes + length);
}

void SES_Base::EmptySeqData()
{
    m_seqData.clear();
}

std::string SES_Base::GetObjectName() const
{
    return m_objectName;
}

std::string SES_Base::ObjectIdentifier2String(const std::vector<unsigned char>& contentOctets)
{
    // The last octet must end an arc; the runtime would silently drop an unfinished one.
    if (contentOctets.empty() || (contentOctets.back() & 0x80))
        return std::string();
    // A writable copy, because OBJECT_IDENTIFIER_t points at non-const bytes.
    std::vector<unsigned char> octets(contentOctets);
    OBJECT_IDENTIFIER_t oid{octets.data(), static_cast<int>(octets.size())};
    // Every octet ends at most one arc, and the first arc ending gives two.
    std::vector<unsigned long> arcs(octets.size() + 1);
    const int count = OBJECT_IDENTIFIER_get_arcs(&oid, arcs.data(), sizeof(unsigned long),
                                                 static_cast<unsigned int>(arcs.size()));
    if (count < 0)
        return std::string();
    std::string text;
    // For example, arcs 1, 2, 156 give "1.2.156"; a count of 0 gives empty text.
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : ".") + std::to_string(arcs[i]);
    return text;
}

bool SES_Base::AppendEncoding(const asn_TYPE_descriptor_s& type, const void* value)
{
    // The length to roll back to, so a failed encoding leaves no partial bytes after earlier
    // content.
    const std::size_t before = m_seqData.size();
    const asn_enc_rval_t result =
        der_encode(const_cast<asn_TYPE_descriptor_t*>(&type), const_cast<void*>(value), AppendBytes, this);
    if (result.encoded < 0)
        m_seqData.resize(before);
    return result.encoded >= 0;
}

}  // namespace ofdSign
