#pragma once

#include "OFDStamper.h"
#include "ST_Box.h"

#include <optional>
#include <string>
#include <vector>

namespace ofdSession {

// The page edge a seal across pages (a riding seal) is split over.
enum class RidingEdge { Right, Left, Bottom };

// "right", "left" or "bottom"; nothing for any other text.
std::optional<RidingEdge> ParseRidingEdge(const std::string& text);

// The box moved, without resizing, so that it lies inside the page box; a box larger than
// the page is aligned to the page's top or left edge.
ofdBase::ST_Box MoveInsidePage(const ofdBase::ST_Box& boxMm, const ofdBase::ST_Box& pageBoxMm);

// A seal of `widthMm` × `heightMm` centred on (`centreXMm`, `centreYMm`), moved inside the page.
ofdBase::ST_Box SealBoxAt(const ofdBase::ST_Box& pageBoxMm, double centreXMm, double centreYMm, double widthMm,
                          double heightMm);

struct RidingPage {
    int pageIndex = 0;  // from 0
    ofdBase::ST_Box pageBoxMm;
};

// The stamp annotations of a seal split into equal strips across the edge of the pages, in
// the order given: page k shows strip k (counted from the seal's left for the right and left
// edges, from its top for the bottom edge) flush with its edge, so that the edges laid side by
// side in that order show the whole seal. Each annotation's boundary is the whole seal placed
// so that its strip lies on the page; the clip (relative to the boundary) keeps that strip.
// `positionMm` is the seal's top (right and left edges) or left side (bottom edge), moved so
// that the seal lies within the smallest page. Empty for fewer than two pages.
std::vector<ofdBase::StampPlacement> RidingSealStrips(const std::vector<RidingPage>& pages, RidingEdge edge,
                                                      double widthMm, double heightMm, double positionMm);

// Strips narrower than this do not make a recognisable seal.
constexpr double kMinStripMm = 1.0;
// The most pages a seal of `widthMm` × `heightMm` can be split over at `edge`.
int MaxRidingPages(RidingEdge edge, double widthMm, double heightMm);

// Page numbers from a list such as "1-3,5" (counted from 1), in the order given, each at most
// `pageCount`. Nothing when the text is malformed or names a page outside.
std::optional<std::vector<int>> ParsePageList(const std::string& text, int pageCount);

}  // namespace ofdSession
