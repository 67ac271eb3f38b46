/*
 * Adds a seal signature to an unpacked OFD package in three calls. First, AddStamp, AddStampAt or
 * AddStampsAt lays out the annotations, creates the next Sign_N folder, writes Seal.esl and
 * Signature.xml, and digests Signature.xml. Second, GetHashData builds the to-be-signed structure
 * from that digest. Third, AddSignedValue wraps the caller's signature into SignedValue.dat. Each
 * file rewritten and each folder created along the way is recorded, so Rollback can put the
 * working folder back when a step fails or signing is abandoned; SaveFile zips the folder, and
 * verification goes to SignatureVerifier with an optional shared digest cache.
 */
#include "OFDStamper.h"

#include "AlgorithmMgr.h"
#include "AtomicFile.h"
#include "CryptoLayer.h"
#include "CertificateText.h"
#include "FolderListing.h"
#include "GMSealParser.h"
#include "PackageLoc.h"
#include "STBase.h"
#include "SignatureCheck.h"
#include "SignatureVerifier.h"
#include "Sm2SignatureValue.h"
#include "TransformEntityMgr.h"
#include "zlibHelper.h"

#include <QDateTime>

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ofdBase {

namespace {

using Bytes = std::vector<unsigned char>;

// Uses lstat rather than stat, so a dangling symbolic link named Sign_N still counts as taken and
// the folder search skips past it.
bool PathTaken(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Returns nullopt when the file cannot be opened; Rollback reads that as "did not exist" and
// deletes the file instead of restoring it.
std::optional<std::string> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The digest of a file with the digest of `code`; empty when it cannot be read.
Bytes FileDigest(unsigned long code, const std::string& path)
{
    const ofdAlg::AlgorithmMgr algorithms;
    std::string base64;
    // The manager yields Base64 text, which is decoded back to raw bytes; a nonzero status gives
    // an empty vector, and AddStampFiles treats an empty digest as failure.
    return algorithms.hashAlgorithmWithFilePath(code, path, base64) == 0 ? algorithms.base64DecodeBytes(base64) : Bytes();
}

// Algorithm names as producers write them: in any letter case, with blanks around them.
bool NameIs(const std::string& name, const char* expected)
{
    return strcasecmp(ofdAlg::Trimmed(name).c_str(), expected) == 0;
}

}  // namespace

// A null pointer or a non-positive length is ignored, and any earlier seal stays in place.
void OFDStamper::SetSealData(const unsigned char* seal, int length)
{
    if (seal && length > 0)
        m_seal.assign(seal, seal + length);
}

void OFDStamper::SetCertData(const unsigned char* cert, int length)
{
    if (!cert || length <= 0)
        return;
    // The certificate is parsed at once, so the sign method always follows the most recently set
    // certificate.
    m_cert.assign(cert, cert + length);
    ParseCert();
}

// The signer's own key decides the algorithms, never the algorithm its issuer signed with:
// SM3 with SM2 for an SM2 key, SHA-256 with RSA otherwise.
int OFDStamper::ParseCert()
{
    if (m_cert.empty())
        return -1;
    const bool sm2 = ofdAlg::KeyTypeOf(m_cert) == ofdAlg::KeyType::Sm2;
    m_signMethod = sm2 ? "1.2.156.10197.1.501" : "1.2.840.113549.1.1.11";
    return 0;
}

std::string OFDStamper::GetSignMethod()
{
    // With no certificate set, the SM2 method is the default, so GetHashMethod then yields SM3.
    if (m_signMethod.empty())
        m_signMethod = "1.2.156.10197.1.501";
    return m_signMethod;
}

std::string OFDStamper::GetHashMethod()
{
    // Recomputed on every call from the sign method, so it tracks a certificate set later.
    // CreateSignHash reads m_hashMethod, so this must run before it, as AddStampFiles does.
    m_hashMethod = NameIs(GetSignMethod(), "1.2.840.113549.1.1.11") ? "SHA256" : "SM3";
    return m_hashMethod;
}

unsigned long OFDStamper::GetHashID(const std::string& name)
{
    // A name the algorithm manager recognises wins. Otherwise, a trimmed dotted name whose first
    // 19 characters equal that OID maps to SM3, and anything else falls back to SHA-1.
    if (const unsigned long code = ofdAlg::DigestCodeOf(name))
        return code;
    if (ofdAlg::Trimmed(name).compare(0, 19, "1.2.156.10197.1.401") == 0)
        return DIGEST_SM3;
    return DIGEST_SHA1;
}

std::string OFDStamper::GetCurrentTime()
{
    // Local time to the millisecond, the form written into Signature.xml.
    return QDateTime::currentDateTime().toString("yyyy.MM.dd hh:mm:ss.zzz").toStdString();
}

void OFDStamper::SetStampInfo(float x, float y, int width, int height, int pageIndex)
{
    // Each pixel value is converted to millimetres separately, and the single placement gets no
    // clip.
    const ST_Box box(STBase::COnvertToMM(x), STBase::COnvertToMM(y), STBase::COnvertToMM(static_cast<float>(width)),
                     STBase::COnvertToMM(static_cast<float>(height)));
    SetStampBoxes({StampPlacement{pageIndex, box, ST_Box()}});
}

// Annotation IDs count on from the number of signatures the document has.
void OFDStamper::SetStampBoxes(const std::vector<StampPlacement>& placements)
{
    m_stampAnnots.clear();
    // Example: with 2 signatures already present and three placements, the annotations get IDs 3,
    // 4 and 5.
    int id = m_reader->GetSignatureCount() + 1;
    for (const StampPlacement& placement : placements) {
        // Page numbers count from 1; the page index from 0.
        const std::string pageId = m_reader->GetPageId(placement.pageIndex + 1);
        // A clip is written only when its width is positive, so a default ST_Box means no clip.
        const std::string clip = placement.clipMm.GetRawWidth() > 0 ? placement.clipMm.ToString() : std::string();
        StampAnnot annot;
        annot.Init(std::to_string(id++).c_str(), pageId.c_str(), placement.boundaryMm.ToString().c_str(), clip.c_str());
        m_stampAnnots.push_back(annot);
    }
}

bool OFDStamper::AddStamp(int pageIndex, const ST_Box& boxPixels)
{
    // Width and height are truncated to whole pixels before conversion.
    SetStampInfo(boxPixels.GetRawLX(), boxPixels.GetRawLY(), static_cast<int>(boxPixels.GetRawWidth()),
                 static_cast<int>(boxPixels.GetRawHeight()), pageIndex);
    return AddStampFiles();
}

// The package-relative form ("/Doc_0/...") of a path inside the working folder.
std::string OFDStamper::PackagePath(const std::string& path) const
{
    const std::string root = m_reader->GetFilePath();
    // Strips the working-folder prefix when present, and returns any other path unchanged.
    // Example: root /tmp/x with /tmp/x/Doc_0/Signs gives /Doc_0/Signs.
    return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

bool OFDStamper::AddStampAt(int pageIndex, const ST_Box& boxMm)
{
    return AddStampsAt({StampPlacement{pageIndex, boxMm, ST_Box()}});
}

bool OFDStamper::AddStampsAt(const std::vector<StampPlacement>& placements)
{
    if (placements.empty())
        return false;
    SetStampBoxes(placements);
    return AddStampFiles();
}

bool OFDStamper::AddStampFiles()
{
    // Records from an earlier attempt are dropped, so Rollback undoes only this one.
    m_changedFiles.clear();
    m_createdFolders.clear();
    const std::string signMethod = GetSignMethod();
    const std::string hashMethod = GetHashMethod();

    std::string folder;
    // Steps run in order and stop at the first failure. Seal.esl is written before Signature.xml
    // so that its digest appears among the references. Since CreateSignHash reports only 0, an
    // empty m_digest is what marks a failed digest.
    const bool written = CreateSignatureFolder(folder) && CreateFile(m_seal, folder + "/Seal.esl")
        && CreateSignatureXml(signMethod, hashMethod, folder) && CreateSignHash() == 0 && !m_digest.empty();
    if (!written)
        Rollback();
    return written;
}

// Registers the next Sign_N folder in the signature list (and the list in OFD.xml when
// the document has none yet) and creates it. Every file changed is remembered for Rollback.
bool OFDStamper::CreateSignatureFolder(std::string& folder)
{
    const std::string root = m_reader->GetFilePath();
    const std::string named = m_reader->GetOFD().GetDocBody().GetSignatures().GetLoc();
    const std::string listFile = SignatureListFile();
    if (listFile.empty())
        return false;
    const std::string signs = ParentFolder(listFile);
    // Starts at the current signature count and skips any name already on disk, so a leftover
    // folder is never reused. Example: count 1 with Sign_1 present gives Sign_2.
    int k = m_reader->GetSignatureCount();
    while (PathTaken(signs + "/Sign_" + std::to_string(k)))
        ++k;
    folder = signs + "/Sign_" + std::to_string(k);

    // Both files are snapshotted before anything changes; a missing one is recorded as absent, so
    // Rollback deletes it.
    for (const std::string& file : {root + "/OFD.xml", listFile})
        m_changedFiles.emplace_back(file, ReadWhole(file));
    // Only what this stamp creates is removed again on failure.
    const bool signsExisted = PathTaken(signs);
    ofdZlib::zlibHelper::CreateFolderPath(folder);
    if (!signsExisted && ofdZlib::FolderExists(signs))
        m_createdFolders.push_back(signs);
    if (!ofdZlib::FolderExists(folder))
        return false;
    m_createdFolders.push_back(folder);
    if (named.empty()) {
        // A list file that OFD.xml does not name is a leftover, not a signature list: its
        // entries must not turn into signatures once OFD.xml names the list.
        std::remove(listFile.c_str());
        if (!XmlHelper(root + "/OFD.xml").AppendToOFDXml(PackagePath(listFile)))
            return false;
    }
    // Set before AddToSignaturesXml, because the list entry refers to the new Signature.xml by its
    // package path.
    m_signFolder = PackagePath(folder);
    m_signFolderPath = folder;
    m_signedValuePath = folder + "/SignedValue.dat";
    return XmlHelper(listFile).AddToSignaturesXml(m_signFolder + "/Signature.xml", m_reader->GetMaxSignID(), "Seal");
}

// The signature list a new stamp goes into: the one OFD.xml names, else Doc_N/Signs/Signatures.xml.
std::string OFDStamper::SignatureListFile() const
{
    const std::string root = m_reader->GetFilePath();
    const std::string named = m_reader->GetOFD().GetDocBody().GetSignatures().GetLoc();
    const std::string docFolder = PackagePath(m_reader->GetDocumentFolder());
    // A named location is resolved against the package root; with none named, the list goes under
    // the document folder.
    return named.empty() ? root + docFolder + "/Signs/Signatures.xml" : ResolveLoc(root, root, named);
}

std::vector<std::string> OFDStamper::FilesChangedByStamp() const
{
    std::vector<std::string> files{SignatureListFile()};
    // OFD.xml changes only when it must gain a reference to a new signature list, matching
    // CreateSignatureFolder.
    if (m_reader->GetOFD().GetDocBody().GetSignatures().GetLoc().empty())
        files.push_back(m_reader->GetFilePath() + "/OFD.xml");
    return files;
}

void OFDStamper::Rollback()
{
    // Folders are removed newest first, so Sign_N goes before the Signs folder that holds it.
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        ofdZlib::zlibHelper::DeleteFolder(*it);
    for (const auto& [file, content] : m_changedFiles) {
        // Files that existed get their former content back through AtomicFile; files that did not
        // exist are deleted.
        if (content)
            ofdPublic::AtomicFile::Write(file, *content);
        else
            std::remove(file.c_str());
    }
    // Clearing the records makes a second Rollback do nothing.
    m_changedFiles.clear();
    m_createdFolders.clear();
}

bool OFDStamper::CreateSignatureXml(const std::string& signMethod, const std::string& hashMethod,
                                    const std::string& folder)
{
    // References are gathered before Signature.xml is written, so it is not among its own
    // references.
    const References references = CreateReferences(hashMethod, folder);
    return XmlHelper(folder + "/Signature.xml")
        .CreateSignatureXml(m_signFolder, signMethod, GetCurrentTime(), m_stampAnnots, references);
}

// Every package file except the signature list itself, by its package path, with its digest.
References OFDStamper::CreateReferences(const std::string& hashMethod, const std::string& folder)
{
    References references;
    references.SetCheckMethod(hashMethod);
    std::vector<std::string> files;
    std::vector<std::string> folders;
    ofdZlib::zlibHelper::ListAllFiles(m_reader->GetFilePath(), files, folders);
    const unsigned long code = GetHashID(hashMethod);
    const std::string list = SignatureListFile();
    for (const std::string& path : files) {
        // The signature list is skipped because later stamps rewrite it; every other listed file,
        // including this signature's Seal.esl, gets a reference.
        if (path == list)
            continue;
        std::string digest;
        ofdAlg::AlgorithmMgr().hashAlgorithmWithFilePath(code, path, digest);
        references.AddReference(Reference(PackagePath(path), digest));
    }
    m_signFolderPath = folder;
    m_signFolder = PackagePath(folder);
    return references;
}

int OFDStamper::CreateSignHash()
{
    // Digests the Signature.xml just written, using the hash method GetHashMethod last stored.
    m_digest = FileDigest(GetHashID(m_hashMethod), m_signFolderPath + "/Signature.xml");
    return 0;
}

std::string OFDStamper::GetHashData()
{
    m_toSign.clear();
    const ofdAlg::GMSealParser parser;
    // The layout is read from the seal on each call and kept, because AddSignedValue must wrap the
    // signature in the same layout.
    m_gbLayout = parser.LayoutOfSeal(m_seal) == ofdAlg::SealLayout::GB;
    // A GB signed value names what it signs, as GB producers do: the Signature.xml.
    const int built = m_digest.empty() ? -1
        : m_gbLayout ? parser.BuildGbTBSSign(m_seal, m_digest, m_signFolder + "/Signature.xml", m_toSign)
                     : parser.BuildTBSSign(m_seal, GetSignMethod(), m_digest, m_cert, m_toSign);
    // Any build failure leaves m_toSign empty, and AddSignedValue then refuses to run.
    if (built != 0) {
        m_toSign.clear();
        return {};
    }
    return ofdAlg::AlgorithmMgr().base64Encode(m_toSign.data(), static_cast<int>(m_toSign.size()));
}

bool OFDStamper::AddSignedValue(const unsigned char* signature, int length)
{
    // Needs a prior successful GetHashData, which leaves m_toSign filled.
    if (!signature || length <= 0 || m_toSign.empty())
        return false;
    m_signature.assign(signature, signature + length);
    const ofdAlg::GMSealParser parser;
    Bytes encoded;
    if (m_gbLayout) {
        if (parser.BuildGbSignature(m_toSign, m_cert, GetSignMethod(), m_signature, encoded) != 0)
            return false;
    } else {
        // The first call, with a null buffer, only reports the size; the second encodes into a
        // buffer of that size.
        unsigned int size = 0;
        parser.i2d_SES_Signature(m_toSign.data(), m_toSign.size(), signature, static_cast<size_t>(length), nullptr,
                                 size);
        encoded.resize(size);
        if (parser.i2d_SES_Signature(m_toSign.data(), m_toSign.size(), signature, static_cast<size_t>(length),
                                     encoded.data(), size) != 0)
            return false;
    }
    // Written atomically as SignedValue.dat in the folder that CreateSignatureFolder chose.
    return CreateFile(encoded, m_signedValuePath);
}

bool OFDStamper::SaveFile(const std::string& path) const
{
    // Zips the whole working folder, so files not referenced by the signature are packed too.
    return !path.empty()
        && ofdZlib::zlibHelper::ZipCompress(m_reader->GetFilePath().c_str(), path.c_str()) == 0;
}

bool OFDStamper::CreateFile(const std::vector<unsigned char>& bytes, const std::string& path)
{
    // An empty byte vector or path fails without touching the disk.
    return !bytes.empty() && !path.empty() && ofdPublic::AtomicFile::Write(path, std::string(bytes.begin(), bytes.end()));
}

unsigned int OFDStamper::VerifySignature(int position)
{
    return VerifySignatureDetails(position).valid ? 1 : 0;
}

VerifyResult OFDStamper::VerifySignatureDetails(int position, DigestCache* digests)
{
    return VerifySignatureDetails(position, VerifyOptions(), digests);
}

VerifyResult OFDStamper::VerifySignatureDetails(int position, const VerifyOptions& options, DigestCache* digests)
{
    // Without a caller cache, a local one lives only for this call.
    DigestCache ownDigests;
    return SignatureVerifier(*m_reader, options, digests ? *digests : ownDigests).Verify(position);
}

ofdAlg::SM2SignResult OFDStamper::ConvertToSM2SignResult(const unsigned char* value, unsigned int length)
{
    ofdAlg::SM2SignResult result;
    ofdAlg::ReadSm2SignatureValue(value, length, result);
    return result;
}

unsigned int OFDStamper::ConvertToRsaSignResult(const unsigned char* value, unsigned int length, unsigned char*& out)
{
    // Keeps the last 256 bytes when there are at least 256, otherwise the last 128 when there are
    // at least 128, otherwise nothing. Example: 300 bytes gives bytes 44 to 299. The caller owns
    // out and must free it with delete[]; out is null when 0 is returned.
    const unsigned int kept = length >= 256 ? 256 : length >= 128 ? 128 : 0;
    out = nullptr;
    if (kept == 0)
        return 0;
    out = new unsigned char[kept];
    std::memcpy(out, value + length - kept, kept);
    return kept;
}

}  // namespace ofdBase
