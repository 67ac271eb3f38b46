/*
 * Converts an OFD colour to a QColor. The colour space it names, found through the resource
 * locator, decides how the components are read and combined, and each component is scaled to 0–255
 * from its own bit depth.
 */
#include "ColorConverter.h"

#include "STBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ofdRender {

namespace {

double Component(const std::string& text)
{
    if (!text.empty() && text[0] == '#')
        return static_cast<double>(std::strtol(text.c_str() + 1, nullptr, 16));
    return ofdBase::STBase::LeadingDouble(text);
}

int To255(double value, int bits)
{
    // Full scale is 2^bits − 1, and bit counts outside 1 to 16 fall back to 255. For example, with
    // 16 bits, 65535 maps to 255 and 32768 to 128.
    const double max = bits >= 1 && bits <= 16 ? std::pow(2.0, bits) - 1 : 255.0;
    return static_cast<int>(std::lround(std::clamp(value * 255.0 / max, 0.0, 255.0)));
}

}  // namespace

QColor ColorConverter::ToQColor(const ofdBase::CT_Color& color) const
{
    std::vector<int> c;
    std::string type = "RGB";
    int bits = 8;
    if (const ofdBase::CT_ColorSpace* space =
            m_resources ? m_resources->GetColorSpace(color.GetColorSpace().ToString()) : nullptr) {
        type = space->type;
        bits = space->bitsPerComponent;
    }
    for (const std::string& item : color.GetValue().GetArray()) {
        // Empty items are skipped, so later components shift left instead of counting as zero.
        if (!item.empty())
            c.push_back(To255(Component(item), bits));
    }
    const int alpha = std::clamp(color.GetAlpha(), 0, 255);
    if (type == "GRAY" && !c.empty())
        return QColor(c[0], c[0], c[0], alpha);
    if (type == "CMYK" && c.size() >= 4) {
        QColor cmyk = QColor::fromCmyk(c[0], c[1], c[2], c[3]);
        cmyk.setAlpha(alpha);
        return cmyk;
    }
    // Counts that do not fit the named space fall through: three or more values are read as RGB, a
    // single value as gray.
    if (c.size() >= 3)
        return QColor(c[0], c[1], c[2], alpha);
    if (c.size() == 1)
        return QColor(c[0], c[0], c[0], alpha);
    return QColor();
}

}  // namespace ofdRender
