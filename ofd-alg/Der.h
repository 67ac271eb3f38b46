#pragma once

#include "SealStructs.h"

#include <openssl/asn1.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ofdAlg {

// The header of one element: its tag and where its content lies.
struct DerElement {
    int type = -1;            // the universal tag number; V_ASN1_OTHER for other classes
    bool constructed = false;
    unsigned char identifier = 0;  // the first identifier octet: class, form and low tag number
    size_t headerLength = 0;  // tag and length octets
    size_t length = 0;        // content octets
};

// Reads the header of the element at `at`, of which `available` bytes are there. Lenient as
// producers write: any definite length form, minimal or not. False for an indefinite or
// overlong length, or content reaching past the bytes available.
bool ReadDerElement(const unsigned char* at, size_t available, DerElement& out);

// A DER SEQUENCE read generically, one level at a time: its elements, each with its
// universal type. Elements are read as real producers write them: lengths in any definite
// form, integers with superfluous leading octets, a BIT STRING whatever its unused-bits octet.
class DerSequence {
public:
    // The SEQUENCE at the start of the bytes; what follows it is not looked at.
    static std::optional<DerSequence> Parse(const unsigned char* data, size_t length);
    static std::optional<DerSequence> Parse(const Bytes& der) { return Parse(der.data(), der.size()); }

    int Count() const { return static_cast<int>(m_items.size()); }
    bool CountIs(int low, int high) const { return Count() >= low && Count() <= high; }
    int TypeAt(int index) const;
    // The element at `index` read as a SEQUENCE of its own.
    std::optional<DerSequence> SequenceAt(int index) const;
    // The whole encoding of a SEQUENCE element.
    bool RawAt(int index, Bytes& out) const;
    // The first identifier octet of an element (0x30 SEQUENCE, 0x31 SET, 0xA0 [0], ...); -1 without one.
    int IdentifierAt(int index) const;
    // The whole encoding, and the content octets, of an element of any tag.
    bool ElementAt(int index, Bytes& out) const;
    bool ContentAt(int index, Bytes& out) const;
    // The elements of a constructed element of any tag.
    std::optional<DerSequence> ChildrenAt(int index) const;

    // Content octets of a BIT STRING (those after its unused-bits octet), OCTET STRING,
    // UTF8String, SEQUENCE (its whole encoding) or IA5String of at most `capacity` bytes.
    bool StringAt(int index, Bytes& out, size_t capacity = SIZE_MAX) const;
    bool TextAt(int index, std::string& out, size_t capacity = SIZE_MAX) const;
    // An INTEGER that fits 64 bits, kept as 32.
    bool IntegerAt(int index, int& out) const;
    // An OBJECT IDENTIFIER as dotted text, or an OCTET STRING taken as that text.
    bool AlgorithmAt(int index, std::string& out, size_t capacity = SIZE_MAX) const;
    // A UTCTime or GeneralizedTime as seconds since the epoch.
    bool TimeAt(int index, long long& out) const;

private:
    struct Item {
        DerElement element;
        size_t begin = 0;  // offset of the element's first octet in the shared bytes
    };
    static std::optional<DerSequence> ParseAt(std::shared_ptr<const Bytes> bytes, size_t begin, size_t available,
                                              bool anyTag = false);
    const Item* At(int index) const;
    const unsigned char* Whole(const Item& item) const { return m_bytes->data() + item.begin; }
    const unsigned char* Content(const Item& item) const { return Whole(item) + item.element.headerLength; }

    // The bytes of the outermost sequence, shared by every sequence read from it.
    std::shared_ptr<const Bytes> m_bytes;
    std::vector<Item> m_items;
};

// Seconds since the epoch of an ASN.1 time; `error` 0 on success, 1 for a bad format,
// 2 for a time out of range (the result is then 0). A GeneralizedTime whose date and time
// take twelve digits is read with a two-digit year first ("220725214633Z"), as some
// producers write it.
long long Asn1TimeToSeconds(int type, const std::string& text, int* error);

// DER building blocks with definite lengths.
namespace der {
Bytes Tlv(unsigned char tag, const Bytes& content);
Bytes Integer(long long value);
// Every content octet is kept and no bit is marked unused.
Bytes BitString(const Bytes& content);
Bytes OctetString(const Bytes& content);
Bytes Ia5String(const std::string& text);
Bytes GeneralizedTime(const std::string& text);
// Empty when the text is not a dotted OID.
Bytes ObjectIdentifier(const std::string& dotted);
Bytes Sequence(const std::vector<Bytes>& elements);
}  // namespace der

}  // namespace ofdAlg
