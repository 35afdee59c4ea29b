/*
 * Draws paragraph borders as filled bars, and fills paragraph and text backgrounds, through the
 * graphic interface. QKDrawBorder uses QKGrowByOffsets to place its lines. Colours go through
 * QKMapColor for the colour mode.
 */
#include "suite/print/QKBorderRender.h"

#include <algorithm>

#include "suite/layout/QKFontInfoCache.h"

TRect QKGrowByOffsets(const TQKStyle& style, const TRect& r, const TQKRect& offsets, const TQKScreenAndDevice& sad) {
  // Each offset is converted to device pixels and floored at 0. The edges are computed in 64 bits
  // and saturated, so huge offsets stop at the int32 limits instead of wrapping.
  auto x = [&](TQKStyleLength v) { return int64_t{std::max(0, style.GetAsDevicePixelsX(v, &sad))}; };
  auto y = [&](TQKStyleLength v) { return int64_t{std::max(0, style.GetAsDevicePixelsY(v, &sad))}; };
  return TRect{SaturateInt32(r.Left - x(offsets.Left)), SaturateInt32(r.Top - y(offsets.Top)),
               SaturateInt32(r.Right + x(offsets.Right)), SaturateInt32(r.Bottom + y(offsets.Bottom))};
}

void QKDrawBorder(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, const TQKBorder& border,
                  const TRect& r, const TQKScreenAndDevice& sad, TQKColorMode mode) {
  if (border.Style == qkbNone) return;
  TRect g = QKGrowByOffsets(style, r, border.BorderOffsets, sad);
  // L, T, R and B are the innermost line's edges, one pixel outside the grown rectangle. They are
  // 64-bit so that moving them outward over several lines cannot overflow.
  int64_t L = int64_t{g.Left} - 1, T = int64_t{g.Top} - 1, R = int64_t{g.Right} + 1, B = int64_t{g.Bottom} + 1;
  const TColor color = QKMapColor(border.Color, mode);
  if (color == clNone) return;
  // Widths are kept within reason: a damaged style must not ask for kilometre bars.
  auto clampW = [](int32_t v) { return int64_t{std::clamp(v, 0, 1 << 16)}; };
  const int64_t wx = clampW(style.GetAsDevicePixelsX(border.Width, &sad));
  const int64_t wy = clampW(style.GetAsDevicePixelsY(border.Width, &sad));
  const int64_t ix = clampW(style.GetAsDevicePixelsX(border.InternalWidth, &sad));
  const int64_t iy = clampW(style.GetAsDevicePixelsY(border.InternalWidth, &sad));
  int n = 1;
  switch (border.Style) {
    case qkbDouble:
    case qkbThickInside:
    case qkbThickOutside:
      n = 2;
      break;
    case qkbTriple:
      n = 3;
      break;
    default:
      break;
  }
  auto bar = [&](int64_t l, int64_t t, int64_t rr, int64_t b) {
    gi.FillColorRect(canvas, TRect{SaturateInt32(l), SaturateInt32(t), SaturateInt32(rr), SaturateInt32(b)}, color);
  };
  const TQKBooleanRect& vis = border.VisibleBorders;
  // k runs from n down to 1, so the innermost line is drawn first and k == 1 is the outermost.
  // Example: grown left edge 10, wx 1, ix 3, two lines: left bars at columns 9 and 5, with three
  // clear columns between them.
  for (int k = n; k >= 1; --k) {
    const bool thick = (k == 1 && border.Style == qkbThickOutside) || (k == 2 && border.Style == qkbThickInside);
    const int64_t h = thick ? 2 * wy : wy;
    // v is the width of the vertical bars. With equal x and y widths it is simply h, so a thick
    // line is equally thick on all sides.
    const int64_t v = wx == wy ? h : (thick ? 2 * wx : wx);
    // The horizontal bars reach v past the corners so that the sides meet without gaps. The top
    // bar covers rows T-h+1 to T.
    if (vis.Top) bar(L - v + 1, T - h + 1, R + v, T + 1);
    if (vis.Bottom) bar(L - v + 1, B, R + v, B + h);
    if (vis.Right) bar(R, T - h + 1, R + v, B + h);
    if (vis.Left) bar(L - v + 1, T - h + 1, L + 1, B + h);
    // The next line moves out by the internal gap plus this line's thickness.
    L -= ix + v;
    R += ix + v;
    T -= iy + h;
    B += iy + h;
  }
  canvas.Pen().Width = 1;
}

void QKDrawParaBack(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKBackgroundRect& back, const TRect& r,
                    TQKColorMode mode, bool useOpacity) {
  if (back.Color == clNone || back.Opacity <= 0 || QKIsBlackAndWhiteMode(mode)) return;
  // Right and bottom grow by one so that those edges are filled too, saturated at the int32 limit.
  TRect fill{r.Left, r.Top, SaturateInt32(int64_t{r.Right} + 1), SaturateInt32(int64_t{r.Bottom} + 1)};
  const uint8_t alpha = useOpacity ? QKOpacityToAlpha(back.Opacity) : 255;
  canvas.Pen().Style = plat::TPenStyle::psClear;
  gi.FillRectAlpha(canvas, fill, QKMapColor(back.Color, mode), alpha);
  canvas.Pen().Style = plat::TPenStyle::psSolid;
  canvas.Brush().Style = plat::TBrushStyle::bsClear;
}

void QKDrawTextBack(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo,
                    const TRect& r, TQKColorMode mode) {
  QKApplyStyleBackColor(canvas, style, styleNo, mode);
  // When the style has no background colour, QKApplyStyleBackColor leaves the brush clear and
  // nothing is filled.
  if (canvas.Brush().Style != plat::TBrushStyle::bsClear) gi.FillRect(canvas, r);
}
