#pragma once

#include "OFDReader.h"

#include <QRawFont>

#include <deque>
#include <map>
#include <string>

namespace ofdRender {

// The fonts of one document: an embedded font file is loaded once and kept for the
// document's lifetime, outside the process-wide font database, so documents never disturb
// each other's fonts; a font without a usable file is its substituted family. Qt ties every
// font it loads to the thread that loaded it: a cache is filled, used and cleared on one
// thread that outlives it (the renderer's own, RenderThread).
class FontCache {
public:
    struct ResolvedFont {
        QRawFont raw;  // at kReferenceSize pixels
        bool embedded = false;
        bool substituted = false;  // drawn with an installed family other than the one named
    };
    static constexpr double kReferenceSize = 64.0;

    const ResolvedFont& Get(const ofdBase::OFDReader& reader, const std::string& fontId, int weight, bool italic);
    // Used for a character the chosen font does not have: the stand-in for SimSun, else the
    // first installed family of the scripts real documents use that has it. Fonts handed
    // out stay where they are until Clear.
    const QRawFont& Fallback(uint character);
    // `font` at a pixel size; kept, so glyphs drawn at that size are shaped only once.
    const QRawFont& Sized(const QRawFont& font, double pixelSize);
    void Clear();

private:
    ResolvedFont Load(const ofdBase::OFDReader& reader, const std::string& fontId, int weight, bool italic) const;

    std::map<std::string, ResolvedFont> m_fonts;
    std::map<std::pair<const QRawFont*, long>, QRawFont> m_sized;
    QRawFont m_fallback;
    std::deque<QRawFont> m_scripts;  // grows at the end only: fonts handed out keep their place
    size_t m_scriptsTried = 0;

};

// The font of the installed family closest to the weight (100 to 900) and slant, at the reference size.
QRawFont InstalledRawFont(const std::string& family, int weight, bool italic);

}  // namespace ofdRender
