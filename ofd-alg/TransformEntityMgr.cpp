/*
 * Converts DER certificates into the Certificate structure by decoding them with the library and
 * copying each field into owned Asn1Data values; it also reads whole files into a caller-owned
 * buffer. transformCertDataWithBin decodes through bin2X509. transformCertDataWithStruct then
 * fills a local Certificate field by field and moves it into the output only after the re-encoding
 * succeeds, so a failure leaves the output as it was. The Capture helpers copy strings, object
 * identifiers, names, algorithms and extensions by value. x5092bin and bin2X509 are C-linkage
 * wrappers over i2d_X509 and d2i_X509.
 */
#include "TransformEntityMgr.h"

#include "Logger.h"

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace ofdAlg {

namespace {

// 256 shifted left by 20: 256 MiB.
constexpr uintmax_t kMaxFileSize = 256u << 20;
// Buffer size for dotted OID text; OBJ_obj2txt truncates longer text to fit.
constexpr size_t kMaxObjectText = 2048;

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// length counts the octets actually kept, so that getCharArray never promises more than
// it holds (a negative INTEGER, type 258, keeps none).
Asn1Data CaptureString(const ASN1_STRING* value)
{
    Asn1Data out;
    if (!value)
        return out;
    out.type = ASN1_STRING_type(value);
    out.flags = value->flags;
    const unsigned char* bytes = ASN1_STRING_get0_data(value);
    const int length = ASN1_STRING_length(value);
    // Only types 1 to 255 keep their octets. Types such as V_ASN1_NEG_INTEGER (258) keep type and
    // flags with empty data and length 0.
    if (bytes && length > 0 && out.type >= 1 && out.type <= 255) {
        out.data.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        out.length = length;
    }
    return out;
}

std::string NameOf(const char* name)
{
    return name ? name : "";
}

Asn1Data CaptureObject(const ASN1_OBJECT* object)
{
    Asn1Data out;
    if (!object)
        return out;
    char text[kMaxObjectText + 1] = {};
    // The final 1 asks for the numeric dotted form, never a name.
    OBJ_obj2txt(text, sizeof text, object, 1);
    out.data = text;
    out.length = static_cast<int32_t>(out.data.size());
    out.type = V_ASN1_OBJECT;
    out.flags = 0;
    out.nid = OBJ_obj2nid(object);
    // Names are filled only for OIDs the library knows; unknown OIDs keep empty names.
    if (out.nid != NID_undef) {
        out.shortName = NameOf(OBJ_nid2sn(out.nid));
        out.longName = NameOf(OBJ_nid2ln(out.nid));
    }
    return out;
}

Asn1Data CaptureParameters(int type, const void* value)
{
    switch (type) {
    // Absent parameters give a default Asn1Data.
    case V_ASN1_UNDEF:
        return {};
    case V_ASN1_OBJECT:
        return CaptureObject(static_cast<const ASN1_OBJECT*>(value));
    case V_ASN1_NULL:
    // NULL and BOOLEAN keep only their type, with no data.
    case V_ASN1_BOOLEAN: {
        Asn1Data out;
        out.type = type;
        return out;
    }
    // Every other parameter type is read as an ASN1_STRING.
    default:
        return CaptureString(static_cast<const ASN1_STRING*>(value));
    }
}

AlgorithmIdentifier CaptureAlgorithm(const X509_ALGOR* algorithm)
{
    AlgorithmIdentifier out;
    if (!algorithm)
        return out;
    const ASN1_OBJECT* object = nullptr;
    int type = V_ASN1_UNDEF;
    const void* value = nullptr;
    X509_ALGOR_get0(&object, &type, &value, algorithm);
    out.algorithm = CaptureObject(object);
    out.parameters = CaptureParameters(type, value);
    return out;
}

std::vector<AttributeTypeAndValue> CaptureName(const X509_NAME* name)
{
    std::vector<AttributeTypeAndValue> out;
    const int count = name ? X509_NAME_entry_count(name) : 0;
    for (int i = 0; i < count; ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        // Entries keep the library's order, which is that of the DER Name.
        out.push_back({{}, CaptureObject(X509_NAME_ENTRY_get_object(entry)),
                       CaptureString(X509_NAME_ENTRY_get_data(entry))});
    }
    return out;
}

std::vector<ExtData> CaptureExtensions(const X509* cert)
{
    std::vector<ExtData> out;
    const int count = X509_get_ext_count(cert);
    for (int i = 0; i < count; ++i) {
        // Criticality is true only for a positive flag; the data captured is the extension's OCTET
        // STRING value.
        X509_EXTENSION* extension = X509_get_ext(cert, i);
        out.push_back({{}, CaptureObject(X509_EXTENSION_get_object(extension)),
                       X509_EXTENSION_get_critical(extension) > 0,
                       CaptureString(X509_EXTENSION_get_data(extension))});
    }
    return out;
}

bool CaptureEncoding(X509* cert, Asn1Data& out)
{
    unsigned char* der = nullptr;
    // The full DER is kept so that the certificate can be read again; a failure here fails the
    // whole conversion.
    const int length = x5092bin(cert, &der);
    if (length <= 0)
        return false;
    out.data.assign(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    // x5092bin allocates with malloc, so free is its matching release.
    std::free(der);
    out.length = length;
    out.type = V_ASN1_OCTET_STRING;
    out.flags = 0;
    return true;
}

void CaptureSignature(const X509* cert, Certificate& out)
{
    const ASN1_BIT_STRING* value = nullptr;
    const X509_ALGOR* algorithm = nullptr;
    X509_get0_signature(&value, &algorithm, cert);
    out.signatureAlgorithm = CaptureAlgorithm(algorithm);
    out.signatureValue = CaptureString(value);
}

void CaptureValidity(const X509* cert, Validity& out)
{
    if (const ASN1_TIME* notAfter = X509_get0_notAfter(cert))
        out.notAfter = CaptureString(notAfter);
    if (const ASN1_TIME* notBefore = X509_get0_notBefore(cert))
        out.notBefore = CaptureString(notBefore);
}

void CapturePublicKey(const X509* cert, SubjectPublicKeyInfo& out)
{
    X509_ALGOR* algorithm = nullptr;
    X509_PUBKEY* key = X509_get_X509_PUBKEY(cert);
    // The key algorithm is captured only when the public key info is present and readable; the key
    // bits are captured either way.
    if (key && X509_PUBKEY_get0_param(nullptr, nullptr, nullptr, &algorithm, key) == 1)
        out.algorithm = CaptureAlgorithm(algorithm);
    out.subjectPublicKey = CaptureString(X509_get0_pubkey_bitstr(cert));
}

void CaptureUniqueIds(const X509* cert, TBSCertificate& out)
{
    const ASN1_BIT_STRING* issuerId = nullptr;
    const ASN1_BIT_STRING* subjectId = nullptr;
    X509_get0_uids(cert, &issuerId, &subjectId);
    if (issuerId)
        out.issuerUniqueID = CaptureString(issuerId);
    if (subjectId)
        out.subjectUniqueID = CaptureString(subjectId);
}

void LogLibraryError()
{
    char reason[256] = {};
    // Only the earliest queued error is reported. Clearing the queue keeps it out of the next
    // report.
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    ERR_clear_error();
    ofdPublic::Logger::GetObj()->Warning((std::string("证书解析失败：") + reason).c_str());
}

}  // namespace

bool TransformEntityMgr::transformCertDataWithBin(Certificate& out, std::string der)
{
    // Clears the queue so that LogLibraryError reports an error of this call.
    ERR_clear_error();
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    X509* decoded = nullptr;
    // bin2X509 leaves decoded null when parsing fails; X509Ptr frees any certificate on every
    // path.
    bin2X509(&decoded, &cursor, static_cast<long>(der.size()));
    X509Ptr cert(decoded, X509_free);
    if (!cert || !transformCertDataWithStruct(out, cert.get())) {
        LogLibraryError();
        return false;
    }
    return true;
}

bool TransformEntityMgr::transformCertDataWithStruct(Certificate& out, X509* cert)
{
    // Filled locally so that out changes only on success.
    Certificate filled;
    if (!cert || !CaptureEncoding(cert, filled.encoded))
        return false;
    CaptureSignature(cert, filled);
    TBSCertificate& tbs = filled.tbsCertificate;
    // The raw version field: 2 for a v3 certificate.
    tbs.version = static_cast<int32_t>(X509_get_version(cert));
    tbs.serialNumber = CaptureString(X509_get0_serialNumber(cert));
    tbs.signature = CaptureAlgorithm(X509_get0_tbs_sigalg(cert));
    tbs.issuer = CaptureName(X509_get_issuer_name(cert));
    CaptureValidity(cert, tbs.validity);
    tbs.subject = CaptureName(X509_get_subject_name(cert));
    CapturePublicKey(cert, tbs.subjectPublicKeyInfo);
    CaptureUniqueIds(cert, tbs);
    tbs.extensions = CaptureExtensions(cert);
    filled.loaded = 1;
    out = std::move(filled);
    return true;
}

bool TransformEntityMgr::readFileData(std::string path, unsigned char*& buffer, unsigned long& length)
{
    const fs::path file = fs::u8path(path);
    std::error_code error;
    // Rejects folders and missing paths; the error_code overloads report failure instead of
    // throwing.
    if (!fs::is_regular_file(file, error))
        return false;
    const uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxFileSize)
        return false;
    std::ifstream in(file, std::ios::binary);
    // One extra byte holds a terminating 0 so text files read as C strings; the unique_ptr frees
    // the buffer if the read fails.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size + 1]);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size)))
        return false;
    bytes[size] = 0;
    buffer = bytes.release();
    length = static_cast<unsigned long>(size);
    return true;
}

}  // namespace ofdAlg

int x5092bin(X509* cert, unsigned char** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    // The first call, with null output, only measures the length.
    const int length = cert ? i2d_X509(cert, nullptr) : 0;
    if (length <= 0)
        return 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    unsigned char* cursor = buffer;
    // The second call writes through cursor and advances it; a length mismatch discards the
    // buffer.
    if (!buffer || i2d_X509(cert, &cursor) != length) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return length;
}

void bin2X509(X509** out, const unsigned char** in, long length)
{
    if (!out)
        return;
    *out = in && *in && length >= 0 ? d2i_X509(nullptr, in, length) : nullptr;
}
