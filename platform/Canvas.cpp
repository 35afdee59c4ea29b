/*
 * Keeps the drawing state of a pixel-sized canvas in its device context FDC (colours, alignment,
 * mapping mode, world transform, clipping, current position and saved states) and answers device
 * and text-measurement queries. Text is measured with a font instance realized from the selected
 * font through a font service. That instance is cached until the font changes. ExtTextOut uses the
 * same advances to move the current position.
 */
#include "platform/Canvas.h"

#include "platform/FontInstance.h"
#include "platform/FontService.h"
#include "platform/Numbers.h"
#include "platform/SystemColors.h"

namespace plat {

// The pixels-per-inch value is kept by the device context and answers LOGPIXELSX and LOGPIXELSY.
TCanvas::TCanvas(TSize size, int pixelsPerInch, TFontService* fonts) : FSize(size), FFonts(fonts), FDC(pixelsPerInch) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetTextColor(TColor c) { FDC.State().TextColor = ColorToRGB(c); }
// Any mode other than TRANSPARENT is stored as OPAQUE.
void TCanvas::SetBkMode(int mode) { FDC.State().BkMode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE; }
void TCanvas::SetBkColor(TColor c) { FDC.State().BkColor = ColorToRGB(c, 0xFFFFFF); }
void TCanvas::SetTextAlign(uint32_t align) { FDC.State().TextAlign = align; }
void TCanvas::SetTextCharacterExtra(int32_t extra) { FDC.State().CharExtra = extra; }
void TCanvas::SetMapMode(int mode) {
  // Modes outside MM_TEXT..MM_ANISOTROPIC are ignored, keeping the current mode.
  if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) FDC.State().MapMode = mode;
}
void TCanvas::SetWindowOrg(TPoint p) { FDC.State().WindowOrg = p; }
void TCanvas::SetWindowExt(TSize s) {
  // A zero extent on either axis is ignored, keeping the previous extent.
  if (s.cx != 0 && s.cy != 0) FDC.State().WindowExt = s;
}
void TCanvas::SetViewportOrg(TPoint p) { FDC.State().ViewportOrg = p; }
void TCanvas::SetViewportExt(TSize s) {
  if (s.cx != 0 && s.cy != 0) FDC.State().ViewportExt = s;
}
void TCanvas::SetWorldTransform(const TXForm& x) { FDC.State().WorldTransform = x; }
void TCanvas::ModifyWorldTransform(const TXForm& x, int mode) {
  TXForm& w = FDC.State().WorldTransform;
  switch (mode) {
    case MWT_IDENTITY:
      w = TXForm{};
      break;
    case MWT_LEFTMULTIPLY:
      // Left and right multiply differ only in the argument order of Combine; an unknown mode
      // leaves the transform unchanged.
      w = Combine(x, w);
      break;
    case MWT_RIGHTMULTIPLY:
      w = Combine(w, x);
      break;
    case MWT_SET:
      w = x;
      break;
    default:
      break;
  }
}
void TCanvas::IntersectClipRect(const TRect& r) { FDC.IntersectClipRect(r); }
void TCanvas::SelectClipRect(const TRect* r) {
  if (r)
    FDC.SelectClip({FDC.LPtoDP(*r)}, false);
  else
    FDC.SelectClip({}, true);
}
void TCanvas::IntersectClipRegion(const std::vector<TRect>& logical) { FDC.IntersectClipRegion(logical); }
void TCanvas::SelectClipRegion(const std::vector<TRect>& device, bool none) { FDC.SelectClip(device, none); }
void TCanvas::UnionClipRegion(const std::vector<TRect>& device) { FDC.UnionClipRegion(device); }
void TCanvas::ExcludeClipRect(const TRect& r) { FDC.ExcludeClipRect(r, TRect{0, 0, FSize.cx, FSize.cy}); }
void TCanvas::SetGraphicsMode(int mode) {
  if (mode == GM_COMPATIBLE || mode == GM_ADVANCED) FDC.State().GraphicsMode = mode;
}
void TCanvas::SetBrushOrg(TPoint p) { FDC.State().BrushOrg = p; }
int TCanvas::SaveDC() { return FDC.SaveDC(); }
bool TCanvas::RestoreDC(int which) { return FDC.RestoreDC(which); }

int TCanvas::GetDeviceCaps(int index) const {
  const int ppi = FDC.PixelsPerInch();
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return ppi;
    case HORZRES:
      return FSize.cx;
    case VERTRES:
      return FSize.cy;
    case HORZSIZE:
      // Millimetres from pixels: 2480 pixels at 300 ppi give 2480 * 254 / 3000, about 210.
      return MulDiv(FSize.cx, 254, ppi * 10);
    case VERTSIZE:
      return MulDiv(FSize.cy, 254, ppi * 10);
    case BITSPIXEL:
      // The colour depth is always reported as 32.
      return 32;
    default:
      return 0;
  }
}

TRect TCanvas::ClipBox() const { return FDC.ClipBox(TRect{0, 0, FSize.cx, FSize.cy}); }

std::shared_ptr<const TFontInstance> TCanvas::RealizedFont() const {
  // Realized again when nothing is cached or the selected font differs from the one the cache was
  // made for; the default service is used when none was given.
  if (!FRealized || !(FRealizedFor == FFont)) {
    TFontService& service = FFonts ? *FFonts : TFontService::Default();
    FRealized = service.Realize(FFont);
    FRealizedFor = FFont;
  }
  return FRealized;
}

bool TCanvas::GetTextMetrics(TTextMetric& tm) const {
  auto f = RealizedFont();
  if (!f) return false;
  tm = f->TextMetrics();
  return true;
}

std::vector<int32_t> TCanvas::TextAdvances(std::u16string_view text) const {
  std::vector<int32_t> dx;
  auto f = RealizedFont();
  if (!f) return dx;
  dx.resize(text.size());
  if (!text.empty()) f->GetAdvances(text, dx.data());
  const int32_t extra = FDC.State().CharExtra;
  // Character extra is added to each code unit's advance, e.g. advances 10 and 12 with extra 2
  // become 12 and 14.
  if (extra)
    for (int32_t& d : dx) d += extra;
  return dx;
}

TSize TCanvas::TextExtent(std::u16string_view text) const {
  TTextMetric tm;
  if (!GetTextMetrics(tm)) return TSize{};
  int64_t w = 0;
  for (int32_t d : TextAdvances(text)) w += d;
  // Widths are summed in 64 bits and saturated to the int32 range; the height is the font's
  // tmHeight whatever the text.
  return TSize{SaturateToInt32(w), tm.tmHeight};
}

void TCanvas::MoveTo(TPoint p) { FDC.State().Position = p; }
void TCanvas::LineTo(TPoint p) { FDC.State().Position = p; }
void TCanvas::Polyline(const std::vector<TPoint>& points) { (void)points; }

void TCanvas::ExtTextOut(TPoint p, uint32_t options, const TRect* rect, std::u16string_view text, const int32_t* dx) {
  (void)options, (void)rect;
  // Without TA_UPDATECP the call changes nothing.
  if (!(FDC.State().TextAlign & TA_UPDATECP)) return;
  // With the update-current-position alignment the text starts at, and moves, the
  // current position.
  int64_t w = 0;
  // When dx is given it must hold one advance per code unit of text; otherwise the measured
  // extent, including character extra, is used.
  if (dx)
    for (size_t i = 0; i < text.size(); ++i) w += dx[i];
  else
    w = TextExtent(text).cx;
  // Example: position (100, 50) and advances 10 and 12 move it to (122, 50).
  FDC.State().Position = TPoint{SaturateToInt32(FDC.State().Position.X + w), FDC.State().Position.Y};
  (void)p;
}

}  // namespace plat
