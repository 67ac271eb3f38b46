#pragma once

#include "CertificateMaker.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ofdSign {

struct SealSpec {
    std::string headerId = "ES";
    int version = 4;
    std::string vid = "vid";
    std::string esID = "11010000000001";
    int type = 1;
    std::string name = "测试专用章";
    std::vector<std::string> certList;  // DER certificates of the holders
    // GB seals: SM3 digests of the holders' certificates (certListType 2), after certList.
    std::vector<std::string> certDigests;
    std::string createDate = "240101000000Z";
    std::string validStart = "240101000000Z";
    std::string validEnd = "340101000000Z";
    std::string pictureType = "png";
    std::string picture;  // the picture file's bytes
    int width = 40;
    int height = 40;
    // Extension data (extnID dotted OID, extnValue bytes), written when not empty.
    std::vector<std::pair<std::string, std::string>> extensions;
    // GB seals: GeneralizedTimes with two-digit years ("240101000000Z"), as some producers write them.
    bool gbTwoDigitYears = false;
};

// A seal in the GM layout: SESeal { SES_SealInfo, SES_SignInfo { issuer certificate,
// 1.2.156.10197.1.501, SM2 signature over SEQUENCE { SES_SealInfo, cert, algorithm } } }.
std::string MakeGmSeal(const SealSpec& sealSpec, const std::string& issuerCertDer, EVP_PKEY* issuerKey);

// A seal in the GB layout: SESeal { SES_SealInfo (GB), cert, signAlgID, SM2 signature over
// SES_SealInfo }, the holders' certificates listed as OCTET STRINGs (certListType 1).
std::string MakeGbSeal(const SealSpec& sealSpec, const std::string& issuerCertDer, EVP_PKEY* issuerKey);

struct SignedValueOptions {
    std::string signingTime;  // GeneralizedTime text ("20240101000000Z"); empty: now
    // The time-stamp token over the signature value, put into the fifth element
    // (TimeStampElement); none when empty.
    std::function<std::string(const std::string& signature)> timeStamp;
};

// A signed value in the GB layout over `dataHash`: SES_Signature { TBS_Sign { 4, seal,
// GeneralizedTime, dataHash, IA5String "all" }, cert, 1.2.156.10197.1.501, signature }, with a
// fifth element when asked.
std::string MakeGbSignedValue(const std::string& gbSealDer, const std::string& dataHash,
                              const std::string& signerCertDer, EVP_PKEY* signerKey,
                              const SignedValueOptions& options = {});

// The time-stamp element of a GB signed value: [0] IMPLICIT BIT STRING holding the token.
std::string TimeStampElement(const std::string& token);

}  // namespace ofdSign
