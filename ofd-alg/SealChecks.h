#pragma once

#include "CheckResult.h"
#include "GMSealParser.h"

#include <string>
#include <vector>

namespace ofdAlg {

// What the checks of a seal need, in either layout.
struct SealFacts {
    SealLayout layout = SealLayout::Unknown;
    std::string name;
    std::string esID;
    Bytes makerCertificate;
    std::string makerAlgorithm;  // dotted OID
    Bytes makerSigned;           // the DER the maker's signature covers
    Bytes makerSignature;
    long long validStart = 0;  // seconds since the epoch; 0 when the seal's time did not read
    long long validEnd = 0;
    std::vector<Bytes> holders;        // entries of the holder list that may be certificates
    std::vector<Bytes> holderDigests;  // digests of the holders' certificates (GB certListType 2)
};

SealFacts FactsOf(const GB_SESEAL& seal);
SealFacts FactsOf(const Struct_SES_SESEAL& seal);
// A seal file in either layout; false when it reads as neither.
bool ReadSealFacts(const Bytes& seal, SealFacts& facts);

// The maker's signature over the seal verifies with the maker certificate the seal carries.
CheckResult CheckMakerSignature(const SealFacts& seal);
// `when` (seconds since the epoch) lies within the seal's validity period.
CheckResult CheckSealPeriod(const SealFacts& seal, long long when);
// `when` lies within the validity of the DER certificate.
CheckResult CheckCertificatePeriod(const Bytes& certificate, long long when);
// The signer's DER certificate is one the seal names for its holders, by the certificate
// itself or by its SM3, SHA-256 or SHA-1 digest. Not applicable when the seal names none;
// not made when it names entries that are neither certificates nor digests and none fits.
CheckResult CheckBinding(const SealFacts& seal, const Bytes& signerCertificate);

}  // namespace ofdAlg
