// Applying a text style to a canvas, and the per-pass cache of what formatting needs
// of each text style: its logical font, metrics, baseline shift, hyphen width and
// average character width.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/QKGrIn.h"
#include "suite/layout/QKColorMode.h"
#include "suite/model/QKStyle.h"

// The logical font of text style `fi` at `ppiY` pixels per inch (height from
// SizeDouble); for sub- and superscripts `script` makes it two thirds as high.
TLogFont QKTextStyleLogFont(const TFontInfo& fi, int32_t ppiY, bool script);

// Puts text style `styleNo` on the canvas: the font (CharScale other than 100 narrows
// or widens it from the average character width), the character extra (CharSpacing in
// device pixels of `sad`) and the reading order (right-to-left when the style's BiDi
// mode, else `defBiDiMode`, says so; left-to-right clears it).
void QKApplyStyle(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo,
                  TQKBiDiMode defBiDiMode, const TQKScreenAndDevice* sad);

// Colours of text style `styleNo` for output, mapped by `mode` (QKColorMode.h).
// The text colour becomes the canvas's text colour; the background colour its brush,
// clear when the mapped colour is clNone, solid otherwise. QKApplyStyleColor does both
// (in qkcmBlackAndWhite the two decide each other, so they are mapped as a pair).
void QKApplyStyleTextColor(plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo, TQKColorMode mode);
void QKApplyStyleBackColor(plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo, TQKColorMode mode);
void QKApplyStyleColor(plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo, TQKColorMode mode);

struct TQKFontInfoCacheItem {
  bool Valid = false;
  TLogFont Font;
  int32_t CharExtra = 0;
  uint32_t Align = 0;
  int32_t Ascent = 0, Descent = 0, Height = 0;
  int32_t Shift = 0;  // baseline shift, positive = up
  int32_t HyphenWidth = 0;
  int32_t AvgCharWidth = 1;  // never 0: it divides fit estimates
};

class TQKFontInfoCache {
 public:
  TQKFontInfoCache(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, const TQKScreenAndDevice& sad)
      : FGI(gi), FCanvas(canvas), FStyle(style), FSad(sad) {}

  // The metrics of text style `styleNo` (an invalid number uses the fallback style).
  const TQKFontInfoCacheItem& Get(int32_t styleNo);
  // Makes `styleNo` the canvas's current style (nothing when it already is).
  const TQKFontInfoCacheItem& Apply(int32_t styleNo);
  // Forget which style the canvas holds (someone else changed its font).
  void Invalidate() { FCurrent = -2; }

 private:
  TQKGraphicInterface& FGI;
  plat::TCanvas& FCanvas;
  const TQKStyle& FStyle;
  TQKScreenAndDevice FSad;
  std::vector<TQKFontInfoCacheItem> FItems;
  TQKFontInfoCacheItem FFallback;
  int32_t FCurrent = -2;
};
