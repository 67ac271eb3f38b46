/*
 * Re-checks a signed value with OpenSSL alone: OpenSslObjection parses the outer SEQUENCE and
 * picks the GM or GB layout by its element count. It then compares the TBS_Sign's dataHash with
 * the SM3 digest of Signature.xml, and verifies the signature over the TBS_Sign's full DER with
 * the key of the certificate the value carries. Each helper turns a parse failure into a value
 * (-1, an empty string, false) that fails the next check.
 */
#include "OpenSslCheck.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace ofdTest {

namespace {

using AnySequence = std::unique_ptr<ASN1_SEQUENCE_ANY, void (*)(ASN1_SEQUENCE_ANY*)>;

// Returns null when the bytes do not parse; the unique_ptr then never calls its deleter, which
// otherwise frees every element.
AnySequence ReadSequence(const std::string& der)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return AnySequence(d2i_ASN1_SEQUENCE_ANY(nullptr, &p, static_cast<long>(der.size())),
                       [](ASN1_SEQUENCE_ANY* s) { sk_ASN1_TYPE_pop_free(s, ASN1_TYPE_free); });
}

int Count(const AnySequence& sequence)
{
    // -1 for an unparsed sequence, so it never equals an expected element count.
    return sequence ? sk_ASN1_TYPE_num(sequence.get()) : -1;
}

// A SEQUENCE element's whole encoding, or a string element's content.
std::string ElementAt(const AnySequence& sequence, int index, int type)
{
    // A null sequence counts -1, so every index misses and the result is empty, as it is for an
    // element of another type.
    const ASN1_TYPE* item = index < Count(sequence) ? sk_ASN1_TYPE_value(sequence.get(), index) : nullptr;
    if (!item || item->type != type)
        return "";
    const ASN1_STRING* s = item->value.asn1_string;
    return std::string(reinterpret_cast<const char*>(s->data), static_cast<size_t>(s->length));
}

std::string Sm3(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sm3(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

bool Verifies(const std::string& certDer, const std::string& data, const std::string& signature)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(certDer.data());
    const std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(certDer.size())),
                                                           X509_free);
    EVP_PKEY* key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_PKEY_CTX* keyContext = nullptr;
    // The && chain keeps the order OpenSSL needs: keyContext exists only after
    // EVP_DigestVerifyInit, and the signer ID is set on it before EVP_DigestVerify runs. The key
    // is borrowed from cert, which outlives this expression.
    return key && md && EVP_DigestVerifyInit(md.get(), &keyContext, EVP_sm3(), nullptr, key) == 1
           && EVP_PKEY_CTX_set1_id(keyContext, "1234567812345678", 16) == 1
           && EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size())
                  == 1;
}

}  // namespace

std::string OpenSslObjection(const std::string& signedValue, const std::string& signatureXml)
{
    const AnySequence outer = ReadSequence(signedValue);
    const bool gb = Count(outer) == 4 || Count(outer) == 5;
    if (!gb && Count(outer) != 2)
        return "the signed value is not a SEQUENCE of 2 (GM) or 4 (GB) elements";
    const std::string tbs = ElementAt(outer, 0, V_ASN1_SEQUENCE);
    const AnySequence toSign = ReadSequence(tbs);
    // GB's TBS_Sign has five elements and GM's has seven; dataHash sits at index 3 in both.
    if (Count(toSign) != (gb ? 5 : 7))
        return "TBS_Sign does not have the elements of its layout";
    if (ElementAt(toSign, 3, V_ASN1_BIT_STRING) != Sm3(signatureXml))
        return "dataHash is not the SM3 digest of Signature.xml";
    // GB carries the certificate as outer element 1, while GM carries it inside TBS_Sign at index
    // 5; the signature is outer element 3 or 1.
    const std::string cert = gb ? ElementAt(outer, 1, V_ASN1_OCTET_STRING) : ElementAt(toSign, 5, V_ASN1_OCTET_STRING);
    const std::string signature = ElementAt(outer, gb ? 3 : 1, V_ASN1_BIT_STRING);
    return Verifies(cert, tbs, signature) ? "" : "the signature does not verify";
}

}  // namespace ofdTest
