#pragma once

#include "SealStructs.h"

#include <optional>
#include <string>
#include <vector>

namespace ofdAlg {

// One signer of a SignedData, as read.
struct SignerInfo {
    Bytes issuer;        // the DER Name of issuerAndSerialNumber; empty with a key identifier
    Bytes serial;        // its INTEGER content
    Bytes subjectKeyId;  // the [0] SubjectKeyIdentifier form of the signer identifier
    std::string digestAlgorithm;  // dotted OID
    bool hasSignedAttributes = false;
    Bytes signedAttributes;  // their DER with the SET tag, as the signature covers them
    bool hasMessageDigest = false;
    Bytes messageDigest;
    long long signingTime = 0;  // seconds since the epoch; 0 without the attribute
    std::string signatureAlgorithm;
    Bytes signature;
    Bytes timeStampToken;  // the signature time-stamp token among the unsigned attributes
};

// A PKCS#7 / CMS SignedData (RFC 5652) or its GB/T 35275 form, read leniently as producers
// write it, and its signers' signatures checked with the certificates it carries.
class SignedData {
public:
    // The content types of a SignedData: 1.2.840.113549.1.7.2 and 1.2.156.10197.6.1.4.2.2.
    static bool IsSignedDataType(const std::string& oid);
    // A ContentInfo holding a SignedData with at least one signer; nothing otherwise.
    static std::optional<SignedData> Read(const Bytes& der);

    // The encapsulated content; absent when the signature is detached.
    const std::optional<Bytes>& Content() const { return m_content; }
    const std::vector<Bytes>& Certificates() const { return m_certificates; }
    const std::vector<SignerInfo>& Signers() const { return m_signers; }

    // The carried certificate the signer names (issuer and serial number, or key identifier);
    // the only one when a single certificate is carried; empty when none fits.
    Bytes CertificateOf(const SignerInfo& signer) const;
    // The digest the signer digests with: its digest algorithm, else the one its signature
    // algorithm implies, else SM3.
    static unsigned long DigestCode(const SignerInfo& signer);
    // Whether the signer's signature verifies with `certificate` over its signed attributes,
    // or, without them, over `content`.
    static bool SignatureVerifies(const SignerInfo& signer, const Bytes& certificate, const Bytes& content);

private:
    std::optional<Bytes> m_content;
    std::vector<Bytes> m_certificates;
    std::vector<SignerInfo> m_signers;
};

}  // namespace ofdAlg
