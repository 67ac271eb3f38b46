#pragma once

#include "SigningKey.h"

#include <cstddef>

namespace ofdSign {

// The digest an SM2 signature signs: SM3(Z ‖ data), Z being the digest of the signer ID
// "1234567812345678", the curve and the public key of the DER certificate. Empty when the
// certificate holds no SM2 key.
KeyBytes Sm2SignedDigest(const KeyBytes& certificateDer, const KeyBytes& data);

// DER SEQUENCE { INTEGER r, INTEGER s } of big-endian values; empty when they are not numbers.
KeyBytes Sm2SignatureDer(const unsigned char* r, size_t rLength, const unsigned char* s, size_t sLength);

}  // namespace ofdSign
