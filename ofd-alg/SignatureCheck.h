#pragma once

#include "SealStructs.h"

#include <string>

namespace ofdAlg {

// The text without the blanks and line breaks producers leave around names and values.
std::string Trimmed(const std::string& text);

// Digest code (CryptoLayer.h) of a digest algorithm given by name ("SM3", "sha256", any letter
// case) or dotted OID; 0 when it is none this system computes.
unsigned long DigestCodeOf(const std::string& nameOrOid);
// The digest a signature algorithm OID signs with: SM3 for SM3WithSM2, SHA-256 for
// sha256WithRSAEncryption, ...; 0 when the OID names no such pair.
unsigned long DigestOfSignatureAlgorithm(const std::string& oid);
// Empty when the code is 0.
Bytes DigestOf(unsigned long code, const Bytes& data);

// The kind of key a certificate holds, or a signature algorithm signs with.
enum class KeyType { None, Sm2, Rsa, Ecdsa };
// None when the DER does not read or holds another kind of key.
KeyType KeyTypeOf(const Bytes& certificate);
// From a dotted OID or a name ("SM3WithSM2", "SHA256withRSA", ...); None when it names no
// signature algorithm this system knows.
KeyType KeyTypeOfSignatureMethod(const std::string& nameOrOid);

// The uncompressed SM2 point (0x04 ‖ X ‖ Y) of a DER certificate; empty when its key is not SM2.
Bytes Sm2PublicPoint(const Bytes& certificate);
// Z of GB/T 32918.2 for the signer ID "1234567812345678" and an SM2 point; empty on failure.
Bytes Sm2SignerDigest(const Bytes& sm2Point);

// Whether `signature` signs `message` with the public key of the DER `certificate`. SM2 keys:
// SM3 over Z ‖ message (the signer ID "1234567812345678"), or over the message alone as some
// producers sign; the value in any form producers write it. RSA and ECDSA keys: the digest of
// `digestCode` (SHA-256 when 0) in PKCS#1 v1.5 or DER.
bool SignatureVerifies(const Bytes& certificate, const Bytes& message, const Bytes& signature,
                       unsigned long digestCode);
// The same for a signature made over `digest` as it stands (SM2 digest mode, RSA DigestInfo).
bool DigestSignatureVerifies(const Bytes& certificate, const Bytes& digest, const Bytes& signature,
                             unsigned long digestCode);

}  // namespace ofdAlg
