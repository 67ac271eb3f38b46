#pragma once

#include "TempFolder.h"

// A generated 500-page document, extracted: every page with 200 text objects, 50 paths,
// 2 images and a template.
struct BenchDocument {
    static constexpr int kPages = 500;

    BenchDocument();
    ofdZlib::TempFolder folder{"bench-document-"};
};

// Peak resident memory of the process so far.
double PeakMegabytes();
