#pragma once

#include "GraphicUnits.h"
#include "ResourceLocator.h"

#include <QColor>

namespace ofdRender {

// Turns an OFD colour into a Qt colour: its components read in the colour space it
// names (gray, RGB or CMYK, any bits per component; RGB with 8 bits when it names
// none), hexadecimal components ("#FF") accepted, and its Alpha applied.
class ColorConverter {
public:
    explicit ColorConverter(const ofdBase::ResourceLocator* resources) : m_resources(resources) {}
    // An invalid colour when the value has no usable components.
    QColor ToQColor(const ofdBase::CT_Color& color) const;

private:
    const ofdBase::ResourceLocator* m_resources;
};

}  // namespace ofdRender
