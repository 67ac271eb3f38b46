#pragma once

#include "ColorConverter.h"
#include "MediaCache.h"
#include "OFDReader.h"

namespace ofdRender {

// What the painters of one document share while drawing: the loaded document, the
// colour conversion bound to its colour spaces and its decoded pictures.
struct RenderContext {
    RenderContext(const ofdBase::OFDReader& document, MediaCache& pictures)
        : reader(document), colors(&document.GetResourceLocator()), media(pictures)
    {
    }

    const ofdBase::OFDReader& reader;
    ColorConverter colors;
    MediaCache& media;
};

}  // namespace ofdRender
