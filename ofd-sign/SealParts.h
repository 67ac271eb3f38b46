#pragma once

#include "SES_Base.h"

#include <cstdint>
#include <string>
#include <vector>

struct SESHeader;
struct SESESPropertyInfo;
struct SESESPictrueInfo;
struct ExData;
struct ESESignInfo;
struct ESESealInfo;

namespace ofdSign {

// The parts below copy what they keep out of the decoded value, which may be
// released once they are built.

class SES_Header : public SES_Base {
public:
    explicit SES_Header(const SESHeader& value);

    std::string GetID() const { return m_id; }
    int GetVersion() const { return m_version; }
    std::string GetVid() const { return m_vid; }

private:
    std::string m_id;
    int m_version = 0;
    std::string m_vid;
};

class SES_ESPropertyInfo : public SES_Base {
public:
    explicit SES_ESPropertyInfo(const SESESPropertyInfo& value);

    int GetType() const { return m_type; }
    // UTF-8.
    std::string GetName() const { return m_name; }
    // The whole encoding of the certificate list.
    std::vector<unsigned char> GetCert() const { return m_cert; }
    // The UTCTime texts as stored, e.g. "240101000000Z".
    std::string GetCreateDate() const { return m_createDate; }
    std::string GetValidStart() const { return m_validStart; }
    std::string GetValidEnd() const { return m_validEnd; }

private:
    int m_type = 0;
    std::string m_name;
    std::vector<unsigned char> m_cert;
    std::string m_createDate;
    std::string m_validStart;
    std::string m_validEnd;
};

class SES_ESPictrueInfo : public SES_Base {
public:
    explicit SES_ESPictrueInfo(const SESESPictrueInfo& value);

    // The picture format, such as "png".
    std::string GetType() const { return m_type; }
    // The picture file's bytes.
    std::vector<unsigned char> GetData() const { return m_data; }
    // The printed size in millimetres.
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

private:
    std::string m_type;
    std::vector<unsigned char> m_data;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class ExtData : public SES_Base {
public:
    explicit ExtData(const ExData& value);

    // Dotted decimal text.
    std::string GetExtnId() const { return m_extnId; }
    bool IsCritical() const { return m_critical; }
    std::vector<unsigned char> GetExtrValue() const { return m_extnValue; }

private:
    std::string m_extnId;
    bool m_critical = false;
    std::vector<unsigned char> m_extnValue;
};

class SES_SignInfo : public SES_Base {
public:
    explicit SES_SignInfo(const ESESignInfo& value);

    // The issuer's DER certificate.
    std::vector<unsigned char> GetCert() const { return m_cert; }
    // The content octets of the signature algorithm's OBJECT IDENTIFIER.
    std::vector<unsigned char> GetSignAlg() const { return m_signAlg; }
    // The issuer's signature over the seal sign sequence.
    std::vector<unsigned char> GetSignData() const { return m_signData; }

private:
    std::vector<unsigned char> m_cert;
    std::vector<unsigned char> m_signAlg;
    std::vector<unsigned char> m_signData;
};

// SEQUENCE { esealInfo, cert, signatureAlgorithm } of a seal: the content its issuer
// signs. Only its encoding is kept.
class SES_SealSignSeq : public SES_Base {
public:
    SES_SealSignSeq(const ESESealInfo& sealInfo, const ESESignInfo& signInfo);
};

}  // namespace ofdSign
