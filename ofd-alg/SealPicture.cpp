/*
 * Finds the seal picture to draw for a signature. It reads the picture from the signed value first
 * and falls back to the Seal file. The picture is parsed into a local stamp and moved into the
 * caller's stamp only on success, so a failed read leaves the caller's stamp untouched.
 */
#include "SealPicture.h"

#include "GMSealParser.h"
#include "TransformEntityMgr.h"

#include <memory>

namespace ofdAlg {

namespace {

// An empty path fails without reading. The buffer returned by readFileData is released with
// delete[] once parsing ends.
bool ReadSealFile(const std::string& path, OFDStamp& stamp)
{
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (path.empty() || !TransformEntityMgr::readFileData(path, buffer, length))
        return false;
    const std::unique_ptr<unsigned char[]> owner(buffer);
    return GMSealParser().AnalySESeal(buffer, length, stamp) == 0;
}

}  // namespace

SealPicture::Source SealPicture::Read(const std::string& signedValuePath, const std::string& sealPath,
                                      OFDStamp& stamp)
{
    OFDStamp found;
    Source source = Source::None;
    // An empty signed-value path skips straight to the Seal file.
    if (!signedValuePath.empty() && GMSealParser().AnalySESignature(signedValuePath, found) == 0)
        source = Source::SignedValue;
    else if (ReadSealFile(sealPath, found))
        source = Source::SealFile;
    if (source != Source::None)
        stamp = std::move(found);
    return source;
}

}  // namespace ofdAlg
