/*
 * Turns OFD CTM arrays and boxes into Qt transforms and rectangles.
 */
#include "Ctm.h"

namespace ofdRender {

QTransform CtmOf(const ofdBase::ST_Array& ctm)
{
    // A CTM that ToCtm rejects with an exception gives identity, as does any count other than six.
    try {
        const std::vector<float> m = ctm.ToCtm();
        if (m.size() == 6)
            return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    } catch (const std::exception&) {
    }
    return QTransform();
}

QTransform ObjectTransform(const ofdBase::CT_GraphicUnit& unit)
{
    // Only an image without a six-number CTM is scaled. For example, a 40 by 30 boundary stretches
    // the unit square to 40 by 30.
    if (unit.GetObjectType() == "ImageObject" && unit.GetCTM().Size() != 6)
        return QTransform::fromScale(unit.GetBoundary().GetRawWidth(), unit.GetBoundary().GetRawHeight());
    return CtmOf(unit.GetCTM());
}

QRectF BoxRect(const ofdBase::ST_Box& box)
{
    return QRectF(box.GetRawLX(), box.GetRawLY(), box.GetRawWidth(), box.GetRawHeight());
}

}  // namespace ofdRender
