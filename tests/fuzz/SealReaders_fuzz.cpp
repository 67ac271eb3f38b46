// Reads the input as a seal and as a signed value, in both layouts, and takes the seal
// picture out of it as the page renderer does.
#include "GMSealParser.h"
#include "OFDSESeal.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ofdAlg::GMSealParser parser;
    ofdAlg::Struct_SES_SESEAL gmSeal;
    parser.Func_AnalySESeal_GMT0031(data, size, &gmSeal);
    ofdAlg::GB_SESEAL gbSeal;
    parser.Func_AnalySESeal_GB(data, size, &gbSeal);
    ofdAlg::Struct_SES_SIGNATURE gmValue;
    parser.Func_AnalySESignature(data, size, &gmValue);
    ofdAlg::GB_SES_SIGNATURE gbValue;
    parser.Func_AnalySESignature(data, size, &gbValue);

    ofdSign::OFDSESeal seal;
    seal.init(std::vector<unsigned char>(data, data + size));

    static const ofdZlib::TempFolder folder("fuzz-seal-");
    const std::string path = folder.Path() + "/SignedValue.dat";
    ofdAlg::OFDStamp stamp;
    if (ofdTest::WriteText(path, std::string(reinterpret_cast<const char*>(data), size)))
        parser.AnalySESignature(path, stamp);
    return 0;
}
