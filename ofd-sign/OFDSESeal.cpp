/*
 * Wraps a seal in the GM layout. init first checks the shape of the bytes, then decodes them with
 * the asn1c SESeal decoder and hands the structure to Build. Build makes the three part objects,
 * stores a fresh encoding in the base's sequence data, and copies the picture's type, its Base64
 * text and its size. The decoded structure lives only until init returns.
 */
#include "OFDSESeal.h"

#include "Base64Coder.h"
#include "DerShape.h"

#include <SESeal.h>

namespace ofdSign {

namespace {

struct SESealDeleter {
    void operator()(SESeal_t* seal) const { ASN_STRUCT_FREE(asn_DEF_SESeal, seal); }
};

using DecodedSeal = std::unique_ptr<SESeal_t, SESealDeleter>;

// Bytes that DerShape::IsWellFormed rejects never reach ber_decode.
DecodedSeal Decode(const std::vector<unsigned char>& der)
{
    if (!DerShape::IsWellFormed(der.data(), der.size()))
        return nullptr;
    SESeal_t* seal = nullptr;
    const asn_dec_rval_t result =
        ber_decode(nullptr, &asn_DEF_SESeal, reinterpret_cast<void**>(&seal), der.data(), der.size());
    // Ownership is taken before the result is checked, because ber_decode can leave a partly
    // filled structure when it fails; the deleter frees it either way.
    DecodedSeal owned(seal);
    if (result.code != RC_OK)
        return nullptr;
    return owned;
}

// The buffer from Encode is released by unique_ptr<char[]>; a null result gives an empty text.
std::string Base64Of(const std::vector<unsigned char>& bytes)
{
    const std::unique_ptr<char[]> text(
        ofdPublic::Base64Coder::Encode(bytes.data(), 0, static_cast<int>(bytes.size())));
    return text == nullptr ? std::string() : std::string(text.get());
}

}  // namespace

OFDSESeal::OFDSESeal() = default;

OFDSESeal::OFDSESeal(const SESeal* seal) : SES_Base("OFDSESeal")
{
    if (seal == nullptr || !AppendEncoding(asn_DEF_SESeal, seal))
        return;
    // The encoding is copied out and the sequence data emptied, because Build appends a new
    // encoding and would otherwise add it after this one.
    const std::vector<unsigned char> der = GetSeqData();
    EmptySeqData();
    init(der);
}

// The other seal's stored encoding is decoded again; if that fails, this copy stays empty.
OFDSESeal::OFDSESeal(const OFDSESeal& other) : SES_Base()
{
    init(other.GetSeqData());
}

OFDSESeal::~OFDSESeal() = default;

int OFDSESeal::init(const std::vector<unsigned char>& der)
{
    // Decoding happens before any member changes, so a failure leaves the seal as it was.
    const DecodedSeal seal = Decode(der);
    if (seal == nullptr)
        return -1;
    Build(*seal);
    return 0;
}

void OFDSESeal::Build(const SESeal& seal)
{
    m_sealSignSeq = std::make_unique<SES_SealSignSeq>(seal.esealInfo, seal.signInfo);
    m_sealInfo = std::make_unique<SES_SealInfo>(seal.esealInfo);
    m_signInfo = std::make_unique<SES_SignInfo>(seal.signInfo);
    // The stored encoding is replaced by a re-encoding of the decoded structure, not kept as the
    // bytes that were given.
    EmptySeqData();
    AppendEncoding(asn_DEF_SESeal, &seal);
    const SES_ESPictrueInfo* picture = m_sealInfo->GetEsPictrueInfo();
    m_imageType = picture->GetType();
    m_base64Image = Base64Of(picture->GetData());
    m_sealWidth = static_cast<float>(picture->GetWidth());
    m_sealHeight = static_cast<float>(picture->GetHeight());
}

}  // namespace ofdSign
