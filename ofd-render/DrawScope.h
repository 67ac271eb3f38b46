#pragma once

#include <QTransform>

#include <string>

namespace ofdRender {

// Where an object is drawn: how deep inside templates, composite units and pattern cells,
// the DrawParam its enclosing layer or composite object passes on, and the page space.
struct DrawScope {
    int depth = 0;
    std::string drawParam;
    QTransform page;  // page millimetres to the device
};

}  // namespace ofdRender
