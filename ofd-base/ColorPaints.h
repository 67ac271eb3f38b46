#pragma once

#include "ST_Array.h"

#include <memory>
#include <string>
#include <vector>

namespace ofdBase {

class CT_Color;
class CT_PageBlock;

// One colour of a shading's ramp, at a position from 0 (start) to 1 (end); a negative
// position was not given, and the colours are then spread evenly.
struct CT_ColorSegment {
    double position = -1;
    std::shared_ptr<const CT_Color> color;
};

// A vertex of a Gouraud shading, in the space of the object it paints.
struct CT_ShadingPoint {
    double x = 0;
    double y = 0;
    int edgeFlag = 0;
    std::shared_ptr<const CT_Color> color;
};

// A colour that varies over the painted area: along an axis (axial), between two circles
// (radial), or across triangles whose vertices carry colours (Gouraud; LaGouraud lays the
// vertices out as a grid of rows). Lengths are millimetres in the painted object's space.
struct CT_Shading {
    enum class Kind { Axial, Radial, Gouraud, LaGouraud };
    Kind kind = Kind::Axial;
    std::string mapType = "Direct";  // Direct, Repeat or Reflect
    double mapUnit = 0;
    int extend = 0;  // axial and radial: 1 before the start, 2 beyond the end, 3 both
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    double startRadius = 0;
    double endRadius = 0;
    double eccentricity = 0;
    double angle = 0;
    std::vector<CT_ColorSegment> segments;
    std::vector<CT_ShadingPoint> points;
    int verticesPerRow = 0;
    std::shared_ptr<const CT_Color> backColor;
};

// A tiling pattern: a cell of page objects, Width × Height, laid out every XStep and
// YStep, the whole grid then transformed by the CTM, in the space of the painted object
// or of the page (RelativeTo). ReflectMethod mirrors every other cell of a row, of a
// column, or both.
struct CT_Pattern {
    double width = 0;
    double height = 0;
    double xStep = 0;
    double yStep = 0;
    std::string reflectMethod = "Normal";
    std::string relativeTo = "Object";
    ST_Array ctm;
    std::shared_ptr<const CT_PageBlock> cell;
};

}  // namespace ofdBase
