#pragma once

#include "OFDReader.h"
#include "SignatureModel.h"
#include "SignatureVerification.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ofdAlg {
struct SM2SignResult;
}

namespace ofdBase {

// One stamp annotation of a signature: the page (from 0), the box in millimetres and, for a
// strip of a cross-page seal, the clip relative to the box (empty for none).
struct StampPlacement {
    int pageIndex = 0;
    ST_Box boundaryMm;
    ST_Box clipMm;
};

// Adds one seal signature to the open document's working folder, saves the package, and
// verifies signatures. The caller has the key sign what GetHashData gives and hands the
// signature back with AddSignedValue.
class OFDStamper {
public:
    explicit OFDStamper(const OFDReader* reader) : m_reader(reader) {}

    void SetSealData(const unsigned char* seal, int length);
    void SetCertData(const unsigned char* cert, int length);
    int ParseCert();

    // The box in pixels at the current zoom. False, with the working folder as it was, when
    // a file of the new signature cannot be written.
    bool AddStamp(int pageIndex, const ST_Box& boxPixels);
    // The same with the box in millimetres.
    bool AddStampAt(int pageIndex, const ST_Box& boxMm);
    // One signature shown by several stamp annotations (a seal across pages), in this order.
    bool AddStampsAt(const std::vector<StampPlacement>& placements);
    // Base64 of the bytes the key must sign: the DER of the TBS_Sign that AddSignedValue wraps,
    // in the layout of the seal (GB/T 38540 for a GB seal, GM/T 0031 for a GM seal).
    std::string GetHashData();
    bool AddSignedValue(const unsigned char* signature, int length);
    // Undoes an AddStamp whose signing did not complete.
    void Rollback();
    bool SaveFile(const std::string& path) const;
    // Full paths of the existing package files that adding a stamp rewrites (the signature
    // list, and OFD.xml when it names none yet); a signature covering one of them breaks.
    std::vector<std::string> FilesChangedByStamp() const;

    void SetStampInfo(float x, float y, int width, int height, int pageIndex);
    static std::string GetCurrentTime();
    std::string GetSignMethod();
    std::string GetHashMethod();
    // Algorithm names in any letter case, OIDs as dotted text.
    static unsigned long GetHashID(const std::string& name);

    unsigned int VerifySignature(int position);
    // With a cache, files already digested in this run are not read again.
    VerifyResult VerifySignatureDetails(int position, DigestCache* digests = nullptr);
    VerifyResult VerifySignatureDetails(int position, const VerifyOptions& options, DigestCache* digests = nullptr);
    // r and s of an SM2 signature value in any form producers write (ReadSm2SignatureValue);
    // both lengths 0 when it holds none.
    static ofdAlg::SM2SignResult ConvertToSM2SignResult(const unsigned char* value, unsigned int length);
    static unsigned int ConvertToRsaSignResult(const unsigned char* value, unsigned int length, unsigned char*& out);

private:
    void SetStampBoxes(const std::vector<StampPlacement>& placements);
    bool AddStampFiles();
    bool CreateSignatureFolder(std::string& folder);
    std::string SignatureListFile() const;
    bool CreateSignatureXml(const std::string& signMethod, const std::string& hashMethod, const std::string& folder);
    References CreateReferences(const std::string& hashMethod, const std::string& folder);
    int CreateSignHash();
    static bool CreateFile(const std::vector<unsigned char>& bytes, const std::string& path);
    std::string PackagePath(const std::string& path) const;

    const OFDReader* m_reader;
    std::string m_signFolder;      // package-relative, e.g. /Doc_0/Signs/Sign_0
    std::string m_signFolderPath;  // absolute
    std::string m_signMethod;
    std::string m_hashMethod;
    std::vector<StampAnnot> m_stampAnnots;
    std::vector<unsigned char> m_seal;
    std::vector<unsigned char> m_cert;
    std::vector<unsigned char> m_digest;
    std::vector<unsigned char> m_toSign;
    bool m_gbLayout = false;  // the seal, and so the signed value, is in the GB layout
    std::vector<unsigned char> m_signature;
    std::string m_signedValuePath;
    // Files AddStamp changed, with their former contents (none: the file was new), for Rollback.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_changedFiles;
    std::vector<std::string> m_createdFolders;
};

}  // namespace ofdBase
