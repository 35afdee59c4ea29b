// Underlines and patterned horizontal lines (text underlines, hidden-text marks,
// horizontal-line items).
//
// Every piece is a bar of height t whose top is y - t div 2, filled with a solid brush
// of the colour; the walk runs from Left while x < Right and every bar is cut at Right.
#pragma once

#include <cstdint>

#include "platform/QKGrIn.h"
#include "suite/model/QKStyleTypes.h"

enum TQKLinePattern : int32_t {
  qklpSolid = 0,
  qklpDots = 1,
  qklpShortDashes = 2,
  qklpDashes = 3,
  qklpDashDot = 4,
  qklpDashDotDot = 5,
  qklpSparseDots = 6,
};

// A line longer than this many pieces is cut short: a damaged width must not turn into
// millions of records.
inline constexpr int32_t kQKMaxPatternPieces = 1 << 16;

// Draws pattern `pattern` from left to right at y with thickness t. `unit` (0: the
// pattern's steps follow t) is a length at 96 pixels per inch, scaled to the canvas
// font's resolution. Thickness, scaled unit and every step are at least 1 pixel, so
// the walk always ends.
void QKDrawPatternLine(TQKGraphicInterface& gi, plat::TCanvas& canvas, TColor color, TQKLinePattern pattern,
                       int32_t unit, int32_t y, int32_t right, int32_t left, int32_t t);

// The underline of `type` between left and right at y for a font underline thickness t
// (nothing when left = right).
void QKDrawUnderline(TQKGraphicInterface& gi, plat::TCanvas& canvas, TQKUnderlineType type, TColor color, int32_t t,
                     int32_t y, int32_t right, int32_t left);
