/*
 * Composes 32-bit off-screen bitmaps and puts them on a page. A white canvas is created, then
 * colour fills, stretched source bitmaps and copied regions are blended into it pixel by pixel.
 * The result is drawn onto a canvas scaled to device resolution. Each drawing routine returns
 * without change unless the target is 32-bit, stays inside the target's bounds, and writes bytes
 * in B, G, R, A order with alpha set to 255.
 */
#include "suite/print/QKBitmapCompose.h"

#include <algorithm>

#include "platform/SystemColors.h"

namespace {

TRect ClipTo(const plat::TBitmap& bmp, const TRect& r) {
  return TRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, bmp.Width()),
               std::min(r.Bottom, bmp.Height())};
}

inline uint8_t Mix(uint8_t over, uint8_t under, uint32_t a) {
  // Rounded blend of over at weight a/255. For example, over 255, under 0 and a 128 give
  // (32640+127)/255 = 128.
  return static_cast<uint8_t>((over * a + under * (255 - a) + 127) / 255);
}

}  // namespace

bool QKMakeComposeBitmap(plat::TBitmap& bmp, int32_t w, int32_t h) {
  bmp = plat::TBitmap();
  // The bitmap is reset first, so a false return leaves the caller holding an empty bitmap.
  if (w <= 0 || h <= 0) return false;
  if (!bmp.SetSize(w, h, plat::TPixelFormat::pf32bit)) {
    bmp = plat::TBitmap();
    return false;
  }
  QKComposeFill(bmp, TRect{0, 0, w, h}, clWhite);
  return true;
}

void QKComposeFill(plat::TBitmap& bmp, const TRect& r, TColor color) { QKComposeFillAlpha(bmp, r, color, 255); }

void QKComposeFillAlpha(plat::TBitmap& bmp, const TRect& r, TColor color, uint8_t alpha) {
  // clNone or zero alpha draws nothing, and a non-32-bit target is left untouched.
  if (color == clNone || alpha == 0 || bmp.PixelFormat() != plat::TPixelFormat::pf32bit) return;
  TRect c = ClipTo(bmp, r);
  if (c.IsEmpty()) return;
  const uint32_t rgb = plat::ColorToRGB(color);
  const uint8_t R = GetRValue(rgb), G = GetGValue(rgb), B = GetBValue(rgb);
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    uint8_t* p = bmp.ScanLine(y) + static_cast<size_t>(c.Left) * 4;
    for (int32_t x = c.Left; x < c.Right; ++x, p += 4) {
      p[0] = Mix(B, p[0], alpha);
      p[1] = Mix(G, p[1], alpha);
      p[2] = Mix(R, p[2], alpha);
      p[3] = 255;
    }
  }
}

void QKComposeStretch(plat::TBitmap& bmp, const TRect& dest, const plat::TBitmap& src) {
  if (dest.IsEmpty() || src.Empty() || bmp.PixelFormat() != plat::TPixelFormat::pf32bit) return;
  TRect c = ClipTo(bmp, dest);
  if (c.IsEmpty()) return;
  const int64_t dw = int64_t{dest.Right} - dest.Left, dh = int64_t{dest.Bottom} - dest.Top;
  const bool alpha = src.PixelFormat() == plat::TPixelFormat::pf32bit;
  const bool keyed = src.Transparent();
  const uint32_t key = keyed ? plat::ColorToRGB(src.TransparentColor()) : 0;
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    // Nearest-neighbour sampling: the destination offset is scaled by source over destination size
    // in 64 bits and clamped into the source. Example: destination height 200, source height 100,
    // row offset 51 reads source row 25.
    const int32_t sy =
        static_cast<int32_t>(std::clamp<int64_t>((int64_t{y} - dest.Top) * src.Height() / dh, 0, src.Height() - 1));
    uint8_t* p = bmp.ScanLine(y) + static_cast<size_t>(c.Left) * 4;
    for (int32_t x = c.Left; x < c.Right; ++x, p += 4) {
      const int32_t sx =
          static_cast<int32_t>(std::clamp<int64_t>((int64_t{x} - dest.Left) * src.Width() / dw, 0, src.Width() - 1));
      const uint32_t rgb = src.PixelRGB(sx, sy);
      // Colour-keyed pixels and fully transparent pixels leave the target pixel as it was.
      if (keyed && rgb == key) continue;
      const uint32_t a = alpha ? src.PixelAlpha(sx, sy) : 255;
      if (a == 0) continue;
      p[0] = Mix(GetBValue(rgb), p[0], a);
      p[1] = Mix(GetGValue(rgb), p[1], a);
      p[2] = Mix(GetRValue(rgb), p[2], a);
      p[3] = 255;
    }
  }
}

void QKComposeCopyFrom(plat::TBitmap& bmp, const plat::TBitmap& src, int32_t sx, int32_t sy) {
  if (bmp.PixelFormat() != plat::TPixelFormat::pf32bit) return;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const int64_t yy = int64_t{sy} + y;
    // Source coordinates outside src leave the target pixel unchanged; sx and sy may be negative.
    if (yy < 0 || yy >= src.Height()) continue;
    uint8_t* p = bmp.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x, p += 4) {
      const int64_t xx = int64_t{sx} + x;
      if (xx < 0 || xx >= src.Width()) continue;
      const uint32_t rgb = src.PixelRGB(static_cast<int32_t>(xx), static_cast<int32_t>(yy));
      p[0] = GetBValue(rgb);
      p[1] = GetGValue(rgb);
      p[2] = GetRValue(rgb);
      p[3] = 255;
    }
  }
}

void QKPutBitmapOnPage(TQKGraphicInterface& gi, plat::TCanvas& canvas, int32_t x, int32_t y, const plat::TBitmap& bmp,
                       const TQKScreenAndDevice& sad, bool printing) {
  if (bmp.Empty()) return;
  // Drawn as a 24-bit copy, so any alpha channel is dropped before it reaches the page.
  const plat::TBitmap opaque = bmp.ConvertedTo(plat::TPixelFormat::pf24bit);
  // The bitmap's size is in screen pixels and is scaled to device pixels. A size that scales to
  // zero draws nothing.
  const TRect r = Bounds(x, y, XScreenToDevice(bmp.Width(), sad), YScreenToDevice(bmp.Height(), sad));
  if (r.IsEmpty()) return;
  if (printing)
    gi.PrintBitmap(canvas, r, opaque);
  else
    gi.StretchDrawBitmap(canvas, r, opaque);
}
