#pragma once

#include "TempFolder.h"

#include <string>

// A generated document, 500 pages unless told otherwise, extracted: every page with 200 text
// objects, 50 paths, 2 images and a template.
struct BenchDocument {
    static constexpr int kPages = 500;

    explicit BenchDocument(int pages = kPages);
    // The document zipped into an .ofd file in its own folder (made on first use).
    std::string Package() const;

    ofdZlib::TempFolder folder{"bench-document-"};
    ofdZlib::TempFolder packageFolder{"bench-package-"};
};

// Runs the benchmarks named on the command line inside an offscreen GUI application, which
// drawing text needs.
int RunBenchmarksWithGui(int argc, char** argv);

// Peak resident memory of the process so far.
double PeakMegabytes();
