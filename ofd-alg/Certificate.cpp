/*
 * Gives an Asn1Data's content pointer only when its length is positive.
 */
#include "Certificate.h"

namespace ofdAlg {

const char* Asn1Data::getCharArray() const
{
    return length > 0 ? data.data() : nullptr;
}

}  // namespace ofdAlg
