#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ofdAlg {

// One ASN.1 value copied out of a decoded certificate.
class Asn1Data {
public:
    // Octets held in data; for an object identifier, the length of its dotted text.
    int32_t length = 0;
    // Universal tag as the library reports it (2 INTEGER, 3 BIT STRING, 6 OBJECT IDENTIFIER, ...).
    int32_t type = -1;
    // Content octets; for an object identifier its dotted numeric text.
    std::string data;
    int64_t flags = -1;
    // Object identifiers only.
    int32_t nid = 0;
    std::string shortName;
    std::string longName;

    // The content octets, or null when there are none.
    const char* getCharArray() const;
};

class SD_BaseInfo {};

class AlgorithmIdentifier : public SD_BaseInfo {
public:
    Asn1Data algorithm;
    Asn1Data parameters;
};

class AttributeTypeAndValue : public SD_BaseInfo {
public:
    Asn1Data type;
    Asn1Data value;
};

class Validity : public SD_BaseInfo {
public:
    Asn1Data notBefore;
    Asn1Data notAfter;
};

class SubjectPublicKeyInfo : public SD_BaseInfo {
public:
    AlgorithmIdentifier algorithm;
    // For SM2 the uncompressed point 0x04 ‖ X ‖ Y; for RSA the DER RSAPublicKey.
    Asn1Data subjectPublicKey;
};

class ExtData : public SD_BaseInfo {
public:
    Asn1Data extnID;
    bool critical = false;
    Asn1Data extnValue;
};

class TBSCertificate : public SD_BaseInfo {
public:
    int32_t version = 0;  // 0 for v1, 2 for v3
    Asn1Data serialNumber;
    AlgorithmIdentifier signature;
    std::vector<AttributeTypeAndValue> issuer;
    Validity validity;
    std::vector<AttributeTypeAndValue> subject;
    SubjectPublicKeyInfo subjectPublicKeyInfo;
    Asn1Data issuerUniqueID;
    Asn1Data subjectUniqueID;
    std::vector<ExtData> extensions;
};

class Certificate : public SD_BaseInfo {
public:
    TBSCertificate tbsCertificate;
    AlgorithmIdentifier signatureAlgorithm;
    Asn1Data signatureValue;
    // The whole certificate as DER (type 4).
    Asn1Data encoded;
    int32_t loaded = 0;  // 1 once a DER blob has been decoded into it
};

}  // namespace ofdAlg
