/*
 * Turns a text style into a logical font, character extra and reading order, and puts them on a
 * canvas through ApplyInfo. QKApplyStyle does this directly. TQKFontInfoCache does it once per
 * style and keeps the result with the metrics read back from the canvas. FCurrent records which
 * style the canvas holds, so Apply can skip repeated font changes until Invalidate resets it. The
 * colour functions only map and set colours.
 */
#include "suite/layout/QKFontInfoCache.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Numbers.h"

TLogFont QKTextStyleLogFont(const TFontInfo& fi, int32_t ppiY, bool script) {
  TLogFont lf;
  // Example: SizeDouble 24 at 96 pixels per inch gives -MulDiv(24, 96, 144) = -16. A ppiY of 0 or
  // less uses the reference resolution.
  int32_t size = std::clamp(fi.SizeDouble, 1, 1 << 20);
  lf.lfHeight = -plat::MulDiv(size, ppiY > 0 ? ppiY : kQKReferencePixelsPerInch, 144);
  // A size so small that the height rounds to 0 still gets a 1-pixel font.
  if (lf.lfHeight == 0) lf.lfHeight = -1;
  // Example: -16 * 2 / 3 = -10.67 rounds to -11. The min keeps the height at -1 or below.
  if (script) lf.lfHeight = std::min(-1, static_cast<int32_t>(plat::Round(lf.lfHeight * 2.0 / 3.0)));
  lf.lfWeight = fi.Style.Has(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = fi.Style.Has(fsItalic) ? 1 : 0;
  lf.lfUnderline = fi.Style.Has(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = fi.Style.Has(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = fi.Charset;
  lf.lfFaceName = fi.FontName;
  return lf;
}

namespace {

void ApplyInfo(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, const TFontInfo& fi,
               TQKBiDiMode defBiDiMode, const TQKScreenAndDevice* sad, TLogFont* fontOut, int32_t* extraOut,
               uint32_t* alignOut) {
  int32_t ppi = sad ? sad->ppiyDevice : canvas.GetDeviceCaps(plat::LOGPIXELSY);
  TLogFont lf = QKTextStyleLogFont(fi, ppi, fi.SubSuperScriptType != qksssNormal);
  gi.SetLogFont(canvas, lf);
  // The average width is read from the font just set, then scaled. For example, an average of 8
  // with CharScale 150 gives lfWidth 12. CharScale is capped at 10000. If the metrics fail, the
  // width of "x" stands in.
  if (fi.CharScale != 100 && fi.CharScale > 0) {
    TTextMetric tm;
    int32_t avg = gi.GetTextMetrics(canvas, tm) ? tm.tmAveCharWidth : gi.TextWidth(canvas, u"x");
    lf.lfWidth = std::max(1, plat::MulDiv(std::max(avg, 1), std::min(fi.CharScale, 10000), 100));
    gi.SetLogFont(canvas, lf);
  }
  int32_t extra = style.GetAsDevicePixelsX(fi.CharSpacing, sad);
  gi.SetTextCharacterExtra(canvas, extra);
  TQKBiDiMode dir = fi.BiDiMode != qkbdUnspecified ? fi.BiDiMode : defBiDiMode;
  // An unspecified direction leaves the canvas's reading-order flag as it was.
  uint32_t align = gi.GetTextAlign(canvas);
  if (dir == qkbdRightToLeft) align |= kQKTextAlignRtlReading;
  if (dir == qkbdLeftToRight) align &= ~kQKTextAlignRtlReading;
  gi.SetTextAlign(canvas, align);
  if (fontOut) *fontOut = lf;
  if (extraOut) *extraOut = extra;
  if (alignOut) *alignOut = align;
}

}  // namespace

void QKApplyStyle(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo,
                  TQKBiDiMode defBiDiMode, const TQKScreenAndDevice* sad) {
  ApplyInfo(gi, canvas, style, style.TextStyles.GetItem(styleNo), defBiDiMode, sad, nullptr, nullptr, nullptr);
}

const TQKFontInfoCacheItem& TQKFontInfoCache::Get(int32_t styleNo) {
  bool valid = styleNo >= 0 && styleNo < FStyle.TextStyles.Count();
  // FItems grows to cover styleNo, and all invalid numbers share FFallback. Resizing a std::vector
  // can move its items, so a reference returned earlier by Get or Apply may stop being valid.
  TQKFontInfoCacheItem& item = valid ? (FItems.size() <= static_cast<size_t>(styleNo)
                                            ? (FItems.resize(static_cast<size_t>(styleNo) + 1), FItems[styleNo])
                                            : FItems[styleNo])
                                     : FFallback;
  if (item.Valid) return item;
  const TFontInfo& fi = FStyle.TextStyles.GetItem(styleNo);
  // Filling the item puts the style on the canvas, so FCurrent records it. Later metrics are read
  // from that font.
  ApplyInfo(FGI, FCanvas, FStyle, fi, qkbdUnspecified, &FSad, &item.Font, &item.CharExtra, &item.Align);
  FCurrent = valid ? styleNo : -1;
  TTextMetric tm;
  if (FGI.GetTextMetrics(FCanvas, tm)) {
    item.Ascent = tm.tmAscent;
    item.Descent = tm.tmDescent;
    item.AvgCharWidth = std::max(1, tm.tmAveCharWidth);
  } else {
    item.Ascent = item.Descent = 0;
  }
  item.Height = item.Ascent + item.Descent;
  // Baseline shift: VShift percent of the line's height, plus the script offset.
  int64_t shift = static_cast<int64_t>(item.Height) * std::clamp(fi.VShift, -1000, 1000) / 100;
  if (fi.SubSuperScriptType == qksssSuperScript) shift += item.Ascent / 2;
  if (fi.SubSuperScriptType == qksssSubscript) shift -= item.Descent;
  item.Shift = static_cast<int32_t>(std::clamp<int64_t>(shift, -(1 << 24), 1 << 24));
  item.HyphenWidth = FGI.TextSize(FCanvas, u"-", true, false, true).cx;
  item.Valid = true;
  return item;
}

const TQKFontInfoCacheItem& TQKFontInfoCache::Apply(int32_t styleNo) {
  bool valid = styleNo >= 0 && styleNo < FStyle.TextStyles.Count();
  int32_t key = valid ? styleNo : -1;
  const TQKFontInfoCacheItem& item = Get(styleNo);
  // After Invalidate, FCurrent is -2, which matches neither a valid number nor -1, so the style is
  // applied again. When Get has just filled the item, it already set FCurrent, and nothing is
  // reapplied.
  if (FCurrent == key) return item;
  FGI.SetLogFont(FCanvas, item.Font);
  FGI.SetTextCharacterExtra(FCanvas, item.CharExtra);
  FGI.SetTextAlign(FCanvas, item.Align);
  FCurrent = key;
  return item;
}

// ---- colours ----

void QKApplyStyleTextColor(plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo, TQKColorMode mode) {
  const TFontInfo& fi = style.TextStyles.GetItem(styleNo);
  canvas.SetTextColor(QKMapTextColors(fi.Color, fi.BackColor, mode).Text);
}

void QKApplyStyleBackColor(plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo, TQKColorMode mode) {
  const TFontInfo& fi = style.TextStyles.GetItem(styleNo);
  TColor back = QKMapTextColors(fi.Color, fi.BackColor, mode).Back;
  // A mapped colour of clNone gives a clear brush, so no background is painted.
  canvas.Brush() = plat::TBrush{back, back == clNone ? plat::TBrushStyle::bsClear : plat::TBrushStyle::bsSolid};
}

void QKApplyStyleColor(plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo, TQKColorMode mode) {
  QKApplyStyleTextColor(canvas, style, styleNo, mode);
  QKApplyStyleBackColor(canvas, style, styleNo, mode);
}
