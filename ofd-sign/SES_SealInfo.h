#pragma once

#include "SealParts.h"

#include <memory>
#include <string>
#include <vector>

struct ESESealInfo;

namespace ofdSign {

// The issuer-signed content of a seal. Owns its header, property, picture and
// extension data.
class SES_SealInfo : public SES_Base {
public:
    explicit SES_SealInfo(const ESESealInfo& value);
    ~SES_SealInfo() override;

    SES_Header* GetEsHeader() const { return m_header.get(); }
    std::string GetEsID() const { return m_esID; }
    SES_ESPropertyInfo* GetEsPropertyInfo() const { return m_property.get(); }
    SES_ESPictrueInfo* GetEsPictrueInfo() const { return m_picture.get(); }
    // In the seal's order; empty when the seal has none.
    std::vector<ExtData*> GetExtDatas() const;

private:
    std::unique_ptr<SES_Header> m_header;
    std::string m_esID;
    std::unique_ptr<SES_ESPropertyInfo> m_property;
    std::unique_ptr<SES_ESPictrueInfo> m_picture;
    std::vector<std::unique_ptr<ExtData>> m_extDatas;
};

}  // namespace ofdSign
