/*
 * Turns a face's table values and a logical font into a pixel size and the text and outline
 * metrics for it. SizeForLogFont picks the vertical em from lfHeight and the horizontal em from
 * lfWidth. ComputeTextMetrics and ComputeOutlineTextMetrics then scale each font-unit value with
 * ScaleFontUnits at those ems: vertical values use Em, horizontal ones EmX. Outline metrics embed
 * text metrics computed for the same size.
 */
#include "platform/FontMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/FontFace.h"
#include "platform/Numbers.h"

namespace plat {
namespace {

// Clamps in 64 bits before narrowing, so an extreme height such as a negated INT32_MIN lands on a
// bound instead of wrapping.
int32_t ClampEm(int64_t em) { return static_cast<int32_t>(std::clamp<int64_t>(em, kMinFontEm, kMaxFontEm)); }

// The cell height in font units: the Windows ascent and descent, or the hhea ones when
// the OS/2 values are zero.
int32_t CellUnits(const TFontFaceValues& v) {
  int32_t cell = v.WinAscent + v.WinDescent;
  if (cell <= 0) cell = v.HheaAscender - v.HheaDescender;
  // The result is positive in every case, since a loaded face has an em square of at least 16
  // units, and EmForHeight divides by it.
  return cell > 0 ? cell : v.UnitsPerEm;
}

// Fixed pitch wins first, then the PANOSE family type, then the high byte of the IBM family class;
// a Latin text face whose PANOSE serif style is 11 to 13 (the sans-serif styles) counts as swiss.
uint8_t FamilyBits(const TFontFace& face) {
  const TFontFaceValues& v = face.Values();
  if (face.IsFixedPitch()) return FF_MODERN;
  uint8_t familyType = v.Panose[0], serif = v.Panose[1];
  if (familyType == 3) return FF_SCRIPT;
  if (familyType == 4 || familyType == 5) return FF_DECORATIVE;
  if (familyType == 2) return serif >= 11 && serif <= 13 ? FF_SWISS : FF_ROMAN;
  int cls = v.FamilyClass >> 8;  // IBM family class
  if (cls == 8) return FF_SWISS;
  if (cls >= 1 && cls <= 7) return FF_ROMAN;
  if (cls == 10) return FF_SCRIPT;
  if (cls == 9 || cls == 12) return FF_DECORATIVE;
  return FF_DONTCARE;
}

}  // namespace

int32_t ScaleFontUnits(int32_t value, int32_t em, uint16_t unitsPerEm) {
  // |value| <= 65535 and em <= 16384: the result always fits, so MulDiv's -1 error
  // value cannot be confused with a result.
  return unitsPerEm == 0 ? 0 : MulDiv(value, em, unitsPerEm);
}

int32_t EmForHeight(const TFontFace& face, int32_t lfHeight) {
  if (lfHeight == 0) return kDefaultFontEm;
  // A negative height is the em height itself; it is negated in 64 bits so INT32_MIN cannot
  // overflow.
  if (lfHeight < 0) return ClampEm(-static_cast<int64_t>(lfHeight));
  // A positive height is the cell height, converted through the cell's share of the em and rounded
  // half up: height 20, 2048 units per em and a 2400-unit cell give 84320 / 4800 = 17.
  int64_t em = (static_cast<int64_t>(lfHeight) * face.UnitsPerEm() * 2 + CellUnits(face.Values())) /
               (2 * static_cast<int64_t>(CellUnits(face.Values())));
  return ClampEm(em);
}

TFontSize SizeForLogFont(const TFontFace& face, const TLogFont& lf) {
  TFontSize s;
  s.Em = EmForHeight(face, lf.lfHeight);
  s.EmX = s.Em;
  int32_t avg = face.Values().XAvgCharWidth;
  // A positive width sets EmX so the average width scales to it: width 10, 1000 units per em and
  // average 500 give 20500 / 1000 = 20, and 500 × 20 / 1000 = 10.
  if (lf.lfWidth > 0 && avg > 0)
    s.EmX = ClampEm((static_cast<int64_t>(lf.lfWidth) * face.UnitsPerEm() * 2 + avg) / (2 * static_cast<int64_t>(avg)));
  return s;
}

TTextMetric ComputeTextMetrics(const TFontFace& face, TFontSize size, const TLogFont& lf) {
  const TFontFaceValues& v = face.Values();
  const uint16_t upem = v.UnitsPerEm;
  auto sy = [&](int32_t u) { return ScaleFontUnits(u, size.Em, upem); };
  auto sx = [&](int32_t u) { return ScaleFontUnits(u, size.EmX, upem); };
  TTextMetric tm;
  int32_t winA = v.WinAscent, winD = v.WinDescent;
  // Without Windows ascent and descent the hhea ones stand in, each kept at or above zero.
  if (winA + winD <= 0) {
    winA = std::max<int32_t>(0, v.HheaAscender);
    winD = std::max<int32_t>(0, -v.HheaDescender);
  }
  tm.tmAscent = sy(winA);
  tm.tmDescent = sy(winD);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - size.Em;
  // The hhea line gap, less how far the Windows cell exceeds the hhea extent: gap 67, cell 2300
  // and extent 2200 give -33, so external leading is 0.
  int32_t ext = v.HheaLineGap - ((winA + winD) - (v.HheaAscender - v.HheaDescender));
  tm.tmExternalLeading = std::max(0, sy(ext));
  int32_t avg = v.XAvgCharWidth;
  // Without an average width, the advance of 'x' is used; if 'x' is missing, glyph 0's advance is
  // used.
  if (avg <= 0) avg = face.DesignAdvance(face.GlyphIndex(U'x'));
  tm.tmAveCharWidth = sx(avg);
  tm.tmMaxCharWidth = sx(v.AdvanceWidthMax);
  tm.tmWeight = v.WeightClass;
  if (lf.lfWeight >= 600 && v.WeightClass < 600) tm.tmWeight = FW_BOLD;  // emboldened face
  tm.tmItalic = (lf.lfItalic || face.IsItalic()) ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // As in Windows, TMPF_FIXED_PITCH is set for a variable-pitch face and cleared for a fixed-pitch
  // one.
  tm.tmPitchAndFamily = static_cast<uint8_t>(TMPF_VECTOR | TMPF_TRUETYPE | FamilyBits(face) |
                                             (face.IsFixedPitch() ? 0 : TMPF_FIXED_PITCH));
  if (face.IsSymbol())
    tm.tmCharSet = SYMBOL_CHARSET;
  else
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET || lf.lfCharSet == SYMBOL_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  tm.tmFirstChar = v.FirstCharIndex;
  tm.tmLastChar = v.LastCharIndex;
  // Symbol faces break and default on their first character, since they may lack the space and
  // U+001F.
  tm.tmBreakChar = face.IsSymbol() ? v.FirstCharIndex : u' ';
  tm.tmDefaultChar = face.IsSymbol() ? v.FirstCharIndex : u'\x1F';
  return tm;
}

TOutlineTextMetric ComputeOutlineTextMetrics(const TFontFace& face, TFontSize size, const TLogFont& lf) {
  const TFontFaceValues& v = face.Values();
  const uint16_t upem = v.UnitsPerEm;
  auto sy = [&](int32_t u) { return ScaleFontUnits(u, size.Em, upem); };
  auto sx = [&](int32_t u) { return ScaleFontUnits(u, size.EmX, upem); };
  TOutlineTextMetric o;
  o.otmTextMetrics = ComputeTextMetrics(face, size, lf);
  std::copy_n(v.Panose, 10, o.otmPanoseNumber);
  o.otmfsSelection = v.FsSelection;
  o.otmfsType = v.FsType;
  // 16.16 degrees to tenths of a degree, rounded.
  o.otmItalicAngle = Round(v.ItalicAngle / 65536.0 * 10.0);
  // The slope runs cap height (else typographic ascender) up against rise × -tan(angle): rise 700
  // at -12° gives a run of 149.
  if (v.ItalicAngle != 0) {
    o.otmsCharSlopeRise = sy(v.CapHeight > 0 ? v.CapHeight : v.TypoAscender);
    o.otmsCharSlopeRun = Round(o.otmsCharSlopeRise * -std::tan(v.ItalicAngle / 65536.0 * 3.14159265358979323846 / 180));
  }
  o.otmEMSquare = upem;
  o.otmAscent = sy(v.TypoAscender);
  o.otmDescent = sy(v.TypoDescender);
  o.otmLineGap = static_cast<uint32_t>(std::max(0, sy(v.TypoLineGap)));
  o.otmsCapEmHeight = static_cast<uint32_t>(std::max(0, sy(v.CapHeight)));
  o.otmsXHeight = static_cast<uint32_t>(std::max(0, sy(v.XHeight)));
  // Font units grow upward, so the box's top edge is YMax and its bottom edge YMin.
  o.otmrcFontBox = TRect{sx(v.XMin), sy(v.YMax), sx(v.XMax), sy(v.YMin)};
  o.otmMacAscent = sy(v.HheaAscender);
  o.otmMacDescent = sy(v.HheaDescender);
  o.otmMacLineGap = static_cast<uint32_t>(std::max(0, sy(v.HheaLineGap)));
  o.otmusMinimumPPEM = v.LowestRecPPEM;
  o.otmptSubscriptSize = TPoint{sx(v.SubscriptXSize), sy(v.SubscriptYSize)};
  o.otmptSubscriptOffset = TPoint{sx(v.SubscriptXOffset), sy(v.SubscriptYOffset)};
  o.otmptSuperscriptSize = TPoint{sx(v.SuperscriptXSize), sy(v.SuperscriptYSize)};
  o.otmptSuperscriptOffset = TPoint{sx(v.SuperscriptXOffset), sy(v.SuperscriptYOffset)};
  o.otmsStrikeoutSize = static_cast<uint32_t>(std::max(0, sy(v.StrikeoutSize)));
  o.otmsStrikeoutPosition = sy(v.StrikeoutPosition);
  o.otmsUnderscoreSize = sy(v.UnderlineThickness);
  o.otmsUnderscorePosition = sy(v.UnderlinePosition);
  o.otmpFamilyName = face.NameString(1);
  o.otmpStyleName = face.NameString(2);
  o.otmpFullName = face.NameString(4);
  o.otmpFaceName = o.otmpFullName;
  return o;
}

}  // namespace plat
