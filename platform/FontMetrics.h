// Text metrics and outline metrics of a realised font, in the original platform's
// conventions (pixels of the font's em, y up for outline values, descents positive in
// the text metrics and negative in the outline metrics).
//
// Every font-unit value v is scaled as MulDiv(v, em, unitsPerEm): the 64-bit product
// rounded to nearest, halves away from zero. Horizontal values use the horizontal em
// (which differs from the em only when the logical font asks for an average width).
//   ascent  = usWinAscent scaled, descent = usWinDescent scaled (hhea values without OS/2)
//   height  = ascent + descent, internal leading = height - em
//   external leading = max(0, hhea lineGap - ((winAscent + winDescent) - (hhea ascender - hhea descender))) scaled
#pragma once

#include <cstdint>
#include <string>

#include "platform/Geometry.h"
#include "platform/LogFont.h"

namespace plat {

class TFontFace;

// Bits of tmPitchAndFamily (note: TMPF_FIXED_PITCH set means a *variable* pitch font).
inline constexpr uint8_t TMPF_FIXED_PITCH = 0x01;
inline constexpr uint8_t TMPF_VECTOR = 0x02;
inline constexpr uint8_t TMPF_TRUETYPE = 0x04;
inline constexpr uint8_t FF_DONTCARE = 0x00;
inline constexpr uint8_t FF_ROMAN = 0x10;
inline constexpr uint8_t FF_SWISS = 0x20;
inline constexpr uint8_t FF_MODERN = 0x30;
inline constexpr uint8_t FF_SCRIPT = 0x40;
inline constexpr uint8_t FF_DECORATIVE = 0x50;

struct TTextMetric {
  int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0;
  int32_t tmInternalLeading = 0, tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0, tmMaxCharWidth = 0;
  int32_t tmWeight = FW_NORMAL, tmOverhang = 0;
  int32_t tmDigitizedAspectX = 96, tmDigitizedAspectY = 96;
  char16_t tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0x20;
  uint8_t tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0, tmCharSet = ANSI_CHARSET;
};

struct TOutlineTextMetric {
  TTextMetric otmTextMetrics;
  uint8_t otmPanoseNumber[10] = {};
  uint32_t otmfsSelection = 0;
  uint32_t otmfsType = 0;  // embedding permissions (OS/2 fsType)
  int32_t otmsCharSlopeRise = 1, otmsCharSlopeRun = 0;
  int32_t otmItalicAngle = 0;             // tenths of a degree, negative for a right-leaning italic
  uint32_t otmEMSquare = 0;               // font units per em
  int32_t otmAscent = 0, otmDescent = 0;  // typographic, descent negative
  uint32_t otmLineGap = 0;
  uint32_t otmsCapEmHeight = 0, otmsXHeight = 0;
  TRect otmrcFontBox;  // Left = xMin, Top = yMax, Right = xMax, Bottom = yMin
  int32_t otmMacAscent = 0, otmMacDescent = 0;
  uint32_t otmMacLineGap = 0;
  uint32_t otmusMinimumPPEM = 0;
  TPoint otmptSubscriptSize, otmptSubscriptOffset;
  TPoint otmptSuperscriptSize, otmptSuperscriptOffset;
  uint32_t otmsStrikeoutSize = 0;
  int32_t otmsStrikeoutPosition = 0;
  int32_t otmsUnderscoreSize = 0;
  int32_t otmsUnderscorePosition = 0;  // negative below the baseline
  std::u16string otmpFamilyName, otmpFaceName, otmpStyleName, otmpFullName;
};

// The size at which a face is realised: the em in pixels (1...16384), and the
// horizontal em (the same unless an average width was asked for).
struct TFontSize {
  int32_t Em = 16;
  int32_t EmX = 16;
};

inline constexpr int32_t kMinFontEm = 1;
inline constexpr int32_t kMaxFontEm = 16384;
// The em of a logical font whose height is 0 (12 points at 96 pixels per inch).
inline constexpr int32_t kDefaultFontEm = 16;

// The em of `face` for a logical height (negative: em; positive: cell height; 0: the
// default), clamped to kMinFontEm...kMaxFontEm.
int32_t EmForHeight(const TFontFace& face, int32_t lfHeight);
// The realised size of a logical font on `face` (the average width sets the horizontal em).
TFontSize SizeForLogFont(const TFontFace& face, const TLogFont& lf);
// Scales a font-unit value to pixels of `em` (MulDiv rule).
int32_t ScaleFontUnits(int32_t value, int32_t em, uint16_t unitsPerEm);

TTextMetric ComputeTextMetrics(const TFontFace& face, TFontSize size, const TLogFont& lf);
TOutlineTextMetric ComputeOutlineTextMetrics(const TFontFace& face, TFontSize size, const TLogFont& lf);

}  // namespace plat
