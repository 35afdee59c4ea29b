/*
 * Implements the 32-bit raster. SetSize allocates a row-major vector of 0xAARRGGBB pixels, and
 * each drawing operation shown first intersects its target with the raster through ClipToSelf,
 * then writes rows by index into that vector. Colours arrive as 0x00BBGGRR and are repacked by
 * ToArgb. FillAlpha blends each channel with rounding, StretchDraw picks the nearest source pixel,
 * and TileDraw wraps source coordinates by modulo. FromBitmap and ToBitmap convert between the
 * raster and the bitmap model.
 */
#include "platform/RasterBitmap.h"

#include <algorithm>

namespace plat {

namespace {

// Repacks a 0x00BBGGRR colour with the given alpha: red 0x0000FF at alpha 255 becomes 0xFFFF0000.
uint32_t ToArgb(uint32_t rgb, uint8_t alpha) {
  return static_cast<uint32_t>(alpha) << 24 | GetRValue(rgb) << 16 | GetGValue(rgb) << 8 | GetBValue(rgb);
}

}  // namespace

bool TRasterBitmap::SetSize(int32_t width, int32_t height) {
  // Emptied before the checks, so a rejected size leaves a 0 x 0 raster rather than stale pixels.
  FWidth = FHeight = 0;
  FPixels.clear();
  // The area is multiplied in 64 bits, so two sides that each pass the side limit cannot overflow
  // before the pixel limit is checked.
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      static_cast<int64_t>(width) * height > kMaxBitmapPixels)
    return false;
  FWidth = width;
  FHeight = height;
  FPixels.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
  return true;
}

uint32_t TRasterBitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  return FPixels[static_cast<size_t>(y) * FWidth + x];
}

TRect TRasterBitmap::ClipToSelf(const TRect& r) const {
  return TRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, FWidth), std::min(r.Bottom, FHeight)};
}

void TRasterBitmap::Fill(const TRect& r, uint32_t rgb) {
  TRect c = ClipToSelf(r);
  if (c.IsEmpty()) return;
  uint32_t v = ToArgb(rgb, 255);
  for (int32_t y = c.Top; y < c.Bottom; ++y)
    std::fill_n(FPixels.begin() + static_cast<size_t>(y) * FWidth + c.Left, c.Width(), v);
}

void TRasterBitmap::FillAlpha(const TRect& r, uint32_t rgb, uint8_t alpha) {
  TRect c = ClipToSelf(r);
  // Alpha 0 would leave every pixel as it is, so the fill returns at once.
  if (c.IsEmpty() || alpha == 0) return;
  const uint32_t a = alpha, na = 255 - alpha;
  const uint32_t sr = GetRValue(rgb), sg = GetGValue(rgb), sb = GetBValue(rgb);
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    uint32_t* p = FPixels.data() + static_cast<size_t>(y) * FWidth + c.Left;
    for (int32_t x = 0; x < c.Width(); ++x) {
      uint32_t d = p[x];
      uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF, da = d >> 24;
      // Each channel is s*a + d*(255-a) over 255, rounded: red 255 over red 0 at alpha 128 gives
      // (32640 + 127) / 255 = 128.
      dr = (sr * a + dr * na + 127) / 255;
      dg = (sg * a + dg * na + 127) / 255;
      db = (sb * a + db * na + 127) / 255;
      // Alpha composes as a + da*(255-a)/255, so an opaque pixel stays 255 and the sum never
      // exceeds 255.
      da = a + (da * na + 127) / 255;
      p[x] = da << 24 | dr << 16 | dg << 8 | db;
    }
  }
}

void TRasterBitmap::Draw(int32_t x, int32_t y, const TRasterBitmap& src) {
  CopyRect(x, y, src, TRect{0, 0, src.FWidth, src.FHeight});
}

void TRasterBitmap::CopyRect(int32_t x, int32_t y, const TRasterBitmap& src, const TRect& srcRect) {
  TRect s{std::max(srcRect.Left, 0), std::max(srcRect.Top, 0), std::min(srcRect.Right, src.FWidth),
          std::min(srcRect.Bottom, src.FHeight)};
  if (s.IsEmpty()) return;
  // The destination origin shifts by as much as the source was clipped at its left and top:
  // srcRect.Left -3 with x 10 gives s.Left 0 and dx 13. This is done in 64 bits and saturated
  // because x plus the shift can leave the 32-bit range.
  const int64_t dx = int64_t{x} + s.Left - srcRect.Left, dy = int64_t{y} + s.Top - srcRect.Top;
  TRect d = ClipToSelf(TRect{plat::SaturateToInt32(dx), plat::SaturateToInt32(dy),
                             plat::SaturateToInt32(dx + s.Width()), plat::SaturateToInt32(dy + s.Height())});
  if (d.IsEmpty()) return;
  for (int32_t row = d.Top; row < d.Bottom; ++row) {
    // d lies within the shifted clipped source, so row - dy and d.Left - dx are offsets into s.
    const uint32_t* from = src.Row(static_cast<int32_t>(s.Top + (row - dy))) + s.Left + (d.Left - dx);
    std::copy_n(from, d.Width(), FPixels.begin() + static_cast<size_t>(row) * FWidth + d.Left);
  }
}

void TRasterBitmap::StretchDraw(const TRect& dest, const TRasterBitmap& src) {
  if (dest.IsEmpty() || src.FWidth == 0 || src.FHeight == 0) return;
  TRect c = ClipToSelf(dest);
  // 64-bit throughout: a destination read from a damaged picture may span the whole
  // 32-bit range.
  const int64_t dw = int64_t{dest.Right} - dest.Left, dh = int64_t{dest.Bottom} - dest.Top;
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    // Nearest sample: a 10-pixel-high destination over a 5-pixel source maps offset 7 to row 35 /
    // 10 = 3. The clamp keeps the edge rows inside the source.
    int64_t sy = ((int64_t{y} - dest.Top) * src.FHeight) / dh;
    const uint32_t* srow = src.Row(static_cast<int32_t>(std::clamp<int64_t>(sy, 0, src.FHeight - 1)));
    uint32_t* drow = FPixels.data() + static_cast<size_t>(y) * FWidth;
    for (int32_t x = c.Left; x < c.Right; ++x) {
      int64_t sx = ((int64_t{x} - dest.Left) * src.FWidth) / dw;
      drow[x] = srow[std::clamp<int64_t>(sx, 0, src.FWidth - 1)];
    }
  }
}

void TRasterBitmap::TileDraw(const TRect& dest, const TRasterBitmap& src) {
  if (dest.IsEmpty() || src.FWidth == 0 || src.FHeight == 0) return;
  TRect c = ClipToSelf(dest);
  for (int32_t y = c.Top; y < c.Bottom; ++y) {
    // c starts at or after dest's corner, so the offsets are non-negative and the remainder wraps:
    // with source width 4 and dest.Left 10, x 15 reads column 1.
    const uint32_t* srow = src.Row(static_cast<int32_t>((int64_t{y} - dest.Top) % src.FHeight));
    uint32_t* drow = FPixels.data() + static_cast<size_t>(y) * FWidth;
    for (int32_t x = c.Left; x < c.Right; ++x) drow[x] = srow[(int64_t{x} - dest.Left) % src.FWidth];
  }
}

TRasterBitmap TRasterBitmap::FromBitmap(const TBitmap& b) {
  TRasterBitmap r;
  // A bitmap beyond the size limits gives an empty raster.
  if (!r.SetSize(b.Width(), b.Height())) return r;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      r.FPixels[static_cast<size_t>(y) * r.FWidth + x] = ToArgb(b.PixelRGB(x, y), b.PixelAlpha(x, y));
  return r;
}

TBitmap TRasterBitmap::ToBitmap() const {
  TBitmap b;
  b.SetSize(FWidth, FHeight, TPixelFormat::pf32bit);
  for (int32_t y = 0; y < FHeight; ++y)
    std::copy_n(reinterpret_cast<const uint8_t*>(Row(y)), static_cast<size_t>(FWidth) * 4, b.ScanLine(y));
  return b;
}

}  // namespace plat
