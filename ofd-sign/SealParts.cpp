/*
 * Wraps each decoded seal structure in a part class. Each class copies the fields it exposes into
 * strings, ints or byte vectors through TextOf and BytesOf. It then appends the DER encoding of
 * the same decoded value to its base buffer, so the part keeps both its fields and its encoding
 * once the decoded value is released. SES_SealSignSeq keeps no fields: it joins a seal info and a
 * sign info into the issuer-signed sequence and keeps only that encoding.
 */
#include "SealParts.h"

#include "CodecContent.h"

#include <ESESignInfo.h>
#include <ExData.h>
#include <SESESPictrueInfo.h>
#include <SESESPropertyInfo.h>
#include <SESHeader.h>
#include <SealSignSeq.h>

namespace ofdSign {

SES_Header::SES_Header(const SESHeader& value)
    : SES_Base("SES_Header"),
      m_id(TextOf(value.id)),
      m_version(static_cast<int>(value.version)),
      m_vid(TextOf(value.vid))
{
    // Re-encodes from the decoded value, so the stored bytes are DER even if the input was encoded
    // otherwise.
    AppendEncoding(asn_DEF_SESHeader, &value);
}

SES_ESPropertyInfo::SES_ESPropertyInfo(const SESESPropertyInfo& value)
    : SES_Base("SES_ESPropertyInfo"),
      m_type(static_cast<int>(value.type)),
      m_name(TextOf(value.name)),
      m_cert(BytesOf(value.certList)),
      m_createDate(TextOf(value.createDate)),
      m_validStart(TextOf(value.validStart)),
      m_validEnd(TextOf(value.validEnd))
{
    // certList is kept as bytes, whatever its inner layout.
    AppendEncoding(asn_DEF_SESESPropertyInfo, &value);
}

SES_ESPictrueInfo::SES_ESPictrueInfo(const SESESPictrueInfo& value)
    : SES_Base("SES_ESPictrueInfo"),
      m_type(TextOf(value.type)),
      m_data(BytesOf(value.date)),
      m_width(static_cast<int32_t>(value.width)),
      m_height(static_cast<int32_t>(value.height))
{
    AppendEncoding(asn_DEF_SESESPictrueInfo, &value);
}

ExtData::ExtData(const ExData& value)
    : SES_Base("ExtData"),
      m_extnId(ObjectIdentifier2String(BytesOf(value.extnID))),
      m_critical(value.critical != nullptr && *value.critical != 0),
      m_extnValue(BytesOf(value.extnValue))
{
    AppendEncoding(asn_DEF_ExData, &value);
}

SES_SignInfo::SES_SignInfo(const ESESignInfo& value)
    : SES_Base("SES_SignInfo"),
      m_cert(BytesOf(value.cert)),
      m_signAlg(BytesOf(value.signatureAlgorithm)),
      m_signData(BytesOf(value.signData))
{
    AppendEncoding(asn_DEF_ESESignInfo, &value);
}

SES_SealSignSeq::SES_SealSignSeq(const ESESealInfo& sealInfo, const ESESignInfo& signInfo)
    : SES_Base("SES_SealSignSeq")
{
    // The encoder only reads, so the sequence borrows the members of the decoded seal
    // and is not freed.
    SealSignSeq_t sequence{};
    // These are shallow struct copies whose pointers reach into the decoded seal, so sealInfo and
    // signInfo must outlive this encoding call.
    sequence.esealInfo = sealInfo;
    sequence.signInfoCert = signInfo.cert;
    sequence.signInfoSignatureAlgorithm = signInfo.signatureAlgorithm;
    AppendEncoding(asn_DEF_SealSignSeq, &sequence);
}

}  // namespace ofdSign
