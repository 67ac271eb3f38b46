#pragma once

#include "SealStructs.h"

#include <string>

namespace ofdAlg {

enum class SealLayout { Unknown, GM, GB };

// Reads seals and signed values in the GM and GB layouts, builds the GM signed value
// this system writes, and gives the renderer a seal's picture. Holds no state.
class GMSealParser {
public:
    // The picture of the seal inside a signed value file of either layout: 0, or -1.
    int AnalySESignature(const std::string& path, OFDStamp& stamp) const;
    // 0 when the file reads as a signed value of that layout, -1 otherwise.
    int AnalySESignature(const std::string& path, Struct_SES_SIGNATURE* signature) const;
    int AnalySESignature(const std::string& path, GB_SES_SIGNATURE* signature) const;
    int Func_AnalySESignature(const unsigned char* data, size_t length, Struct_SES_SIGNATURE* signature) const;
    int Func_AnalySESignature(const unsigned char* data, size_t length, GB_SES_SIGNATURE* signature) const;
    int Func_AnalySESeal_GMT0031(const unsigned char* data, size_t length, Struct_SES_SESEAL* seal) const;
    int Func_AnalySESeal_GB(const unsigned char* data, size_t length, GB_SESEAL* seal) const;
    // The picture of a seal of either layout: 0, or -1.
    int AnalySESeal(const unsigned char* data, size_t length, OFDStamp& stamp) const;
    SealLayout LayoutOfSeal(const Bytes& seal) const;

    // The GM signed value over `digest`: 0, -3 (no memory) or -4 (the seal is not a GM seal,
    // or the result does not fit `capacity`, which receives the encoded length). GB seals
    // take BuildGbTBSSign and BuildGbSignature.
    int ElectronicSignature(const unsigned char* seal, size_t sealLength, const std::string& algorithm,
                            const unsigned char* digest, size_t digestLength, const unsigned char* cert,
                            size_t certLength, const unsigned char* signature, size_t signatureLength,
                            unsigned char* out, unsigned int& capacity) const;
    // The DER of the TBS_Sign this system writes, timed now: what the signer signs.
    // -4 when the seal is not a GM seal or the algorithm is not a dotted OID.
    int BuildTBSSign(const Bytes& seal, const std::string& algorithm, const Bytes& digest, const Bytes& cert,
                     Bytes& tbs) const;
    // The DER of the GB TBS_Sign this system writes: version 4, the seal as given, the time now
    // as a GeneralizedTime, `digest`, `propertyInfo`. -4 when the seal is not a GB seal.
    int BuildGbTBSSign(const Bytes& seal, const Bytes& digest, const std::string& propertyInfo, Bytes& tbs) const;
    // The GB SES_Signature { tbs, cert, algorithm, signature }; -4 when the algorithm is not a
    // dotted OID or there is no TBS_Sign.
    int BuildGbSignature(const Bytes& tbs, const Bytes& cert, const std::string& algorithm, const Bytes& signature,
                         Bytes& out) const;
    // The current UTC time as 14 characters "YYYYMMDDhhmmss".
    int Func_GetCurrentUTCTime(char* buffer, unsigned int& length) const;
    // Encodings; with a null output only the length is computed; -1 when it does not fit.
    int i2d_TBS_Sign(const Struct_TBS_SIGN* tbs, const unsigned char* seal, size_t sealLength, unsigned char* out,
                     unsigned int& capacity) const;
    int i2d_SES_Signature(const unsigned char* tbs, size_t tbsLength, const unsigned char* signature,
                          size_t signatureLength, unsigned char* out, unsigned int& capacity) const;

    int freeSESeal(Struct_SES_SESEAL* seal) const;
    int freeTBSign(Struct_SES_SIGNATURE* signature) const;

};

}  // namespace ofdAlg
