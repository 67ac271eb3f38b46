#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ofdAlg {

using Bytes = std::vector<unsigned char>;

// A seal in the GM layout, as read.
struct Struct_SES_SESEAL {
    std::string headerID;
    int version = 0;
    std::string vid;
    std::string esID;
    int propertyType = 0;
    std::string name;
    std::vector<Bytes> certList;
    long long createDate = 0;  // seconds since the epoch
    long long validStart = 0;
    long long validEnd = 0;
    std::string pictureType;
    Bytes pictureData;
    int width = 0;  // millimetres
    int height = 0;
    Bytes cert;  // the issuer's DER certificate
    std::string signatureAlgorithm;
    Bytes signData;
    Bytes makerSigned;  // what signData signs: the DER of SEQUENCE { esealInfo, cert, signatureAlgorithm }
};

// A signed value in the GM layout, as read.
struct Struct_SES_SIGNATURE {
    int version = 0;
    Struct_SES_SESEAL eseal;
    std::string timeInfo;
    Bytes dataHash;
    std::string propertyInfo;
    Bytes cert;  // the signer's DER certificate
    std::string signatureAlgorithm;
    Bytes signature;
    Bytes toSignDer;  // the DER of TBS_Sign, what the signature covers
};

// What the system puts into a GM signed value it writes.
struct Struct_TBS_SIGN {
    int version = 1;
    std::string timeInfo;
    Bytes dataHash;
    std::string propertyInfo;
    Bytes cert;
    std::string signatureAlgorithm;
};

struct GB_SES_HEADER {
    std::string ID;
    int version = 0;
    std::string Vid;
};

struct GB_SES_ESPROPERTYINFO {
    int type = 0;
    std::string name;
    int certListType = 0;
    std::vector<Bytes> certList;     // the holders' certificates (or entries that are none)
    std::vector<Bytes> certDigests;  // the digests of the holders' certificates (certListType 2)
    long long createDate = 0;
    long long validStart = 0;
    long long validEnd = 0;
};

struct GB_SES_ESPICTUREINFO {
    std::string type;
    Bytes data;  // the picture bytes, or the dotted text of an OID standing for them
    int width = 0;
    int height = 0;
};

struct GB_SES_SEALINFO {
    GB_SES_HEADER header;
    std::string esID;
    GB_SES_ESPROPERTYINFO property;
    GB_SES_ESPICTUREINFO picture;
};

// A seal in the GB layout, as read.
struct GB_SESEAL {
    GB_SES_SEALINFO sealInfo;
    Bytes cert;
    std::string signAlgID;
    Bytes signedValue;
    Bytes makerSigned;  // what signedValue signs: the DER of esealInfo
};

struct GB_TBS_SIGN {
    int version = 0;
    GB_SESEAL eseal;
    long long timeInfo = 0;
    Bytes dataHash;
    Bytes propertyInfo;
};

// A signed value in the GB layout, as read.
struct GB_SES_SIGNATURE {
    GB_TBS_SIGN toSign;
    Bytes cert;  // the signer's DER certificate
    std::string signatureAlgorithm;
    Bytes signature;
    Bytes toSignDer;
    Bytes timeStamp;  // the whole encoding of the fifth element, a time-stamp token; empty without one
};

// The seal picture handed to the page renderer.
struct OFDStamp {
    std::string image;  // Base64 of the picture, a line break every 76 characters
    std::string imageType;
    float width = 0;  // millimetres
    float height = 0;
    Bytes pictureData;
};

}  // namespace ofdAlg
