#pragma once

#include "ColorConverter.h"
#include "FontCache.h"
#include "MediaCache.h"
#include "OFDReader.h"

#include <atomic>

namespace ofdRender {

// What the painters of one document share while drawing: the loaded document, the
// colour conversion bound to its colour spaces, its decoded pictures and its fonts, and
// the flag another thread sets to stop the drawing.
struct RenderContext {
    RenderContext(const ofdBase::OFDReader& document, MediaCache& pictures, FontCache& documentFonts)
        : reader(document), colors(&document.GetResourceLocator()), media(pictures), fonts(documentFonts)
    {
    }

    const ofdBase::OFDReader& reader;
    ColorConverter colors;
    MediaCache& media;
    FontCache& fonts;
    const std::atomic<bool>* cancel = nullptr;

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

}  // namespace ofdRender
