#pragma once

#include "GraphicUnits.h"
#include "ResourceLocator.h"
#include "Units.h"

#include <optional>
#include <string>

namespace ofdRender {

// What an object is drawn with. Each value comes from the object itself, else from its
// DrawParam and that parameter's Relative ancestors, else from the DrawParam of the
// enclosing layer (and its ancestors), else from the defaults.
struct DrawStyle {
    double lineWidth = ofdBase::kDefaultLineWidthMm;
    int join = 0;  // Miter 0, Round 1, Bevel 2
    int cap = 0;   // Butt 0, Round 1, Square 2
    double miterLimit = 4.234;
    double dashOffset = 0;
    ofdBase::ST_Array dashPattern;
    std::optional<ofdBase::CT_Color> fillColor;
    std::optional<ofdBase::CT_Color> strokeColor;

    // `fill` and `stroke` are the object's own colours, when it gives them.
    static DrawStyle Resolve(const ofdBase::ResourceLocator& resources, const ofdBase::CT_GraphicUnit& unit,
                             const std::optional<ofdBase::CT_Color>& fill,
                             const std::optional<ofdBase::CT_Color>& stroke, const std::string& enclosingParam);
};

}  // namespace ofdRender
