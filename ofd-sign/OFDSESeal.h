#pragma once

#include "SES_SealInfo.h"
#include "SealParts.h"

#include <memory>
#include <string>
#include <vector>

struct SESeal;

namespace ofdSign {

// A seal in the GM layout, decoded for previewing and stamping: its parts, its picture
// as Base64 text and its printed size. Owns its three parts.
class OFDSESeal : public SES_Base {
public:
    // An empty seal: no parts, empty texts, size 0.
    OFDSESeal();
    // Encodes the decoded seal and initialises from that encoding; stays empty when it
    // cannot be encoded.
    explicit OFDSESeal(const SESeal* seal);
    // A fresh decode of the other seal's encoding.
    OFDSESeal(const OFDSESeal& other);
    OFDSESeal& operator=(const OFDSESeal&) = delete;
    ~OFDSESeal() override;

    // 0, or −1 when the bytes do not decode as a GM-layout seal (the seal is then unchanged).
    int init(const std::vector<unsigned char>& der);
    // The issuer's signature is not checked here.
    int Check() const { return -1; }

    SES_SealInfo* GetSealInfo() const { return m_sealInfo.get(); }
    SES_SignInfo* GetSignInfo() const { return m_signInfo.get(); }
    SES_SealSignSeq* GetSealSignSeq() const { return m_sealSignSeq.get(); }
    // The picture bytes in Base64, without line breaks.
    std::string GetBase64Image() const { return m_base64Image; }
    std::string GetType() const { return m_imageType; }
    // Millimetres.
    float GetSealWidth() const { return m_sealWidth; }
    float GetSealHeight() const { return m_sealHeight; }

private:
    void Build(const SESeal& seal);

    std::unique_ptr<SES_SealInfo> m_sealInfo;
    std::unique_ptr<SES_SignInfo> m_signInfo;
    std::unique_ptr<SES_SealSignSeq> m_sealSignSeq;
    std::string m_base64Image;
    std::string m_imageType;
    float m_sealWidth = 0;
    float m_sealHeight = 0;
};

}  // namespace ofdSign
