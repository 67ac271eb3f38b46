/*
 * Builds a seal's signed-content part from a decoded ESESealInfo. The header, property and picture
 * become owned part objects and esID becomes text. The whole value's DER goes into the base
 * buffer. Each entry of the optional extension list becomes an owned ExtData, kept in list order.
 */
#include "SES_SealInfo.h"

#include "CodecContent.h"

#include <ESESealInfo.h>
#include <ExtensionDatas.h>

namespace ofdSign {

SES_SealInfo::SES_SealInfo(const ESESealInfo& value)
    : m_header(std::make_unique<SES_Header>(value.header)),
      m_esID(TextOf(value.esID)),
      m_property(std::make_unique<SES_ESPropertyInfo>(value.property)),
      m_picture(std::make_unique<SES_ESPictrueInfo>(value.picture))
{
    AppendEncoding(asn_DEF_ESESealInfo, &value);
    // extDatas is optional; when it is absent, the list stays empty.
    if (value.extDatas == nullptr)
        return;
    for (int i = 0; i < value.extDatas->list.count; ++i)
        m_extDatas.push_back(std::make_unique<ExtData>(*value.extDatas->list.array[i]));
}

SES_SealInfo::~SES_SealInfo() = default;

std::vector<ExtData*> SES_SealInfo::GetExtDatas() const
{
    // The raw pointers stay valid only while this SES_SealInfo lives.
    std::vector<ExtData*> extDatas;
    for (const auto& extData : m_extDatas)
        extDatas.push_back(extData.get());
    return extDatas;
}

}  // namespace ofdSign
