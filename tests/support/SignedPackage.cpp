/*
 * Adds a signature to a PackageBuilder the way an outside producer would. AddSignature rewrites
 * OFD.xml to point at the signature list and adds the seal. It then builds Signature.xml with one
 * digest Reference per entry present at that moment, and stores the list, that Signature.xml and
 * the caller's signature of its bytes. Digests and Base64 come from OpenSSL.
 */
#include "SignedPackage.h"

#include <openssl/evp.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace ofdTest {

namespace {

const char kSigns[] = "Doc_0/Signs/";

// The digest the check method names when OpenSSL knows it by that name (MD5, SHA1, ...), else SM3.
std::string DigestOf(const std::string& method, const std::string& data)
{
    // An empty method, or one OpenSSL does not know by name such as an OID, falls back to SM3.
    const EVP_MD* named = method.empty() ? nullptr : EVP_get_digestbyname(method.c_str());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, named ? named : EVP_sm3(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Reference(const std::string& name, const std::string& bytes, const SignatureRecipe& recipe)
{
    // The entry name gets a leading slash, and the digest covers digestPrefix followed by the
    // entry's bytes.
    return "<ofd:Reference FileRef=\"/" + name + "\"><ofd:CheckValue>"
         + Base64Of(DigestOf(recipe.checkMethod, recipe.digestPrefix + bytes)) + "</ofd:CheckValue></ofd:Reference>";
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string SignatureXml(const PackageBuilder& package, const SignatureRecipe& recipe)
{
    std::string references;
    for (const auto& [name, bytes] : package.Entries()) {
        // Entries are read in package order, so only those added before this call are referenced:
        // AddSignature calls it after OFD.xml and Seal.esl go in, and before Signatures.xml,
        // Signature.xml and SignedValue.dat do. A name present twice is referenced twice.
        if (std::find(recipe.unprotected.begin(), recipe.unprotected.end(), name) == recipe.unprotected.end())
            references += Reference(name, bytes, recipe);
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Signature xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                      "<ofd:SignedInfo><ofd:Provider ProviderName=\"test\" Version=\"1\" Company=\"test\"/>"
                      "<ofd:SignatureMethod>" + recipe.signatureMethod + "</ofd:SignatureMethod><ofd:SignatureDateTime>"
                    + (recipe.dateTime.empty() ? Now() : recipe.dateTime) + "</ofd:SignatureDateTime><ofd:References CheckMethod=\"" + recipe.checkMethod + "\">"
                    + references + "</ofd:References>";
    if (recipe.stamp)
        xml += "<ofd:StampAnnot ID=\"1\" PageRef=\"1\" Boundary=\"10 10 40 40\"/>";
    if (!recipe.seal.empty())
        xml += "<ofd:Seal><ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc></ofd:Seal>";
    return xml + "</ofd:SignedInfo><ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue></ofd:Signature>";
}

}  // namespace

void AddSignature(PackageBuilder& package, const SignatureRecipe& recipe,
                  const std::function<std::string(const std::string& signatureXml)>& sign)
{
    package.Remove("OFD.xml").Add("OFD.xml", OfdXml("Doc_0/Document.xml", "/Doc_0/Signs/Signatures.xml"));
    if (!recipe.seal.empty())
        package.Add(std::string(kSigns) + "Sign_0/Seal.esl", recipe.seal);
    const std::string xml = SignatureXml(package, recipe);
    package.Add(std::string(kSigns) + "Signatures.xml",
                "<ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:MaxSignId>2</ofd:MaxSignId>"
                "<ofd:Signature ID=\"1\" Type=\"" + recipe.type + "\" BaseLoc=\"/Doc_0/Signs/Sign_0/Signature.xml\"/>"
                "</ofd:Signatures>");
    package.Add(std::string(kSigns) + "Sign_0/Signature.xml", xml);
    package.Add(std::string(kSigns) + "Sign_0/SignedValue.dat", sign(xml));
}

std::string Sm3Of(const std::string& data)
{
    return DigestOf("SM3", data);
}

std::string Base64Of(const std::string& bytes)
{
    // Four characters per started three-byte group, plus one for the NUL that EVP_EncodeBlock
    // writes: 5 bytes give a buffer of 9, and the returned length of 8 leaves the NUL out.
    std::vector<unsigned char> text(4 * ((bytes.size() + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(length));
}

}  // namespace ofdTest
