#pragma once

#include "SealStructs.h"

#include <openssl/asn1.h>

#include <memory>
#include <optional>
#include <string>

namespace ofdAlg {

// A DER SEQUENCE read generically: its elements, each with its universal type.
class DerSequence {
public:
    static std::optional<DerSequence> Parse(const unsigned char* data, size_t length);
    static std::optional<DerSequence> Parse(const Bytes& der) { return Parse(der.data(), der.size()); }

    int Count() const;
    bool CountIs(int low, int high) const { return Count() >= low && Count() <= high; }
    int TypeAt(int index) const;
    // The element at `index` read as a SEQUENCE of its own.
    std::optional<DerSequence> SequenceAt(int index) const;
    // The whole encoding of a SEQUENCE element.
    bool RawAt(int index, Bytes& out) const;

    // Content octets of a BIT STRING, OCTET STRING, UTF8String, SEQUENCE (its whole encoding)
    // or IA5String of at most `capacity` bytes.
    bool StringAt(int index, Bytes& out, size_t capacity = SIZE_MAX) const;
    bool TextAt(int index, std::string& out, size_t capacity = SIZE_MAX) const;
    bool IntegerAt(int index, int& out) const;
    // An OBJECT IDENTIFIER as dotted text, or an OCTET STRING taken as that text.
    bool AlgorithmAt(int index, std::string& out, size_t capacity = SIZE_MAX) const;
    // A UTCTime or GeneralizedTime as seconds since the epoch.
    bool TimeAt(int index, long long& out) const;

private:
    // Owns the decoded elements; shared so sequences copy cheaply.
    struct Items {
        explicit Items(ASN1_SEQUENCE_ANY* decoded) : list(decoded) {}
        ~Items();
        Items(const Items&) = delete;
        Items& operator=(const Items&) = delete;
        ASN1_SEQUENCE_ANY* list;
    };
    const ASN1_TYPE* At(int index) const;

    std::shared_ptr<Items> m_items;
};

// Seconds since the epoch of an ASN.1 time; `error` 0 on success, 1 for a bad format,
// 2 for a time out of range (the result is then 0).
long long Asn1TimeToSeconds(int type, const std::string& text, int* error);

// DER building blocks with definite lengths.
namespace der {
Bytes Tlv(unsigned char tag, const Bytes& content);
Bytes Integer(long long value);
// Every content octet is kept and no bit is marked unused.
Bytes BitString(const Bytes& content);
Bytes OctetString(const Bytes& content);
Bytes Ia5String(const std::string& text);
// Empty when the text is not a dotted OID.
Bytes ObjectIdentifier(const std::string& dotted);
Bytes Sequence(const std::vector<Bytes>& elements);
}  // namespace der

}  // namespace ofdAlg
