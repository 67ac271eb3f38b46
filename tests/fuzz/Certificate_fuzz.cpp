// Decodes the input as a DER certificate and builds the texts shown for it.
#include "CertificateText.h"
#include "TransformEntityMgr.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ofdAlg::Certificate certificate;
    if (!ofdAlg::TransformEntityMgr::transformCertDataWithBin(certificate,
                                                              std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    ofdAlg::SubjectText(certificate);
    ofdAlg::IssuerText(certificate);
    ofdAlg::CommonName(certificate);
    ofdAlg::AlgorithmName(certificate.signatureAlgorithm.algorithm.data);
    ofdAlg::HexString(certificate.tbsCertificate.serialNumber.data);
    return 0;
}
