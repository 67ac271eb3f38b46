// Reads the input as a signature list file and as a signature file.
#include "SignatureModel.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "XmlHelper.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ofdZlib::TempFolder folder("fuzz-signs-");
    const std::string path = folder.Path() + "/Signature.xml";
    if (!ofdTest::WriteText(path, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    const ofdBase::XmlHelper xml(path);
    ofdBase::Signatures list;
    xml.DecodeSignaturesXml(list);
    ofdBase::Signature signature;
    xml.DecodeSignatureXml(signature);
    return 0;
}
