#pragma once

#include <QTransform>

#include <string>

namespace ofdRender {

// Templates within templates, composite units within units and patterns within pattern
// cells stop at this depth; deeper nesting only comes from files that refer to themselves.
constexpr int kMaxNesting = 8;

// Where an object is drawn: how deep inside templates, composite units and pattern cells,
// the DrawParam its enclosing layer or composite object passes on, and the page space.
struct DrawScope {
    int depth = 0;
    int patterns = 0;  // pattern cells this one lies in
    std::string drawParam;
    QTransform page;  // page millimetres to the device
};

}  // namespace ofdRender
