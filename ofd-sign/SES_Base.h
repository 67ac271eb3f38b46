#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct asn_TYPE_descriptor_s;

namespace ofdSign {

// Base of the seal and its parts: a fixed object name and the part's DER encoding.
class SES_Base {
public:
    explicit SES_Base(std::string objectName = "SES_Base");
    SES_Base(const SES_Base&) = default;
    SES_Base& operator=(const SES_Base&) = default;
    virtual ~SES_Base();

    virtual std::vector<unsigned char> GetSeqData() const;
    // Appends to the encoding.
    void SetSeqData(const unsigned char* bytes, std::size_t length);
    void EmptySeqData();
    std::string GetObjectName() const;

    // Dotted decimal text of the OBJECT IDENTIFIER with these content octets; empty
    // when the arcs cannot be read.
    static std::string ObjectIdentifier2String(const std::vector<unsigned char>& contentOctets);

protected:
    // Appends the DER encoding of `value`, a decoded value of `type`.
    bool AppendEncoding(const asn_TYPE_descriptor_s& type, const void* value);

private:
    std::string m_objectName;
    std::vector<unsigned char> m_seqData;
};

}  // namespace ofdSign
