#pragma once

#include "PackageBuilder.h"

#include <functional>
#include <string>
#include <vector>

namespace ofdTest {

// How AddSignature signs a package.
struct SignatureRecipe {
    std::string type = "Seal";  // the Type the signature list gives it
    // "SM3", or "1.2.156.10197.1.401.2" whose digests take `digestPrefix` (a signer's Z) first;
    // names OpenSSL knows ("MD5", "SHA1") digest with that digest.
    std::string checkMethod = "SM3";
    std::string signatureMethod = "1.2.156.10197.1.501";
    std::string digestPrefix;
    std::string seal;  // the Seal.esl written and referenced; none when empty
    bool stamp = true;  // a StampAnnot on the first page
    std::string dateTime;  // SignatureDateTime; empty: now, in local time
    std::vector<std::string> unprotected;  // entries ("Doc_0/...") left out of the references
};

// Signs the package as another producer would: OFD.xml names Doc_0/Signs/Signatures.xml, which
// lists one signature in Sign_0 whose Signature.xml references every entry of the package
// (digests computed with OpenSSL); the signed value is `sign(the Signature.xml's bytes)`.
void AddSignature(PackageBuilder& package, const SignatureRecipe& recipe,
                  const std::function<std::string(const std::string& signatureXml)>& sign);

// The SM3 digest, and the Base64 text, with OpenSSL.
std::string Sm3Of(const std::string& data);
std::string Base64Of(const std::string& bytes);

}  // namespace ofdTest
