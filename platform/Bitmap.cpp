/*
 * Implements storage and per-pixel access for TBitmap. SetSize allocates zeroed padded rows and
 * sizes the palette, and Index and SetIndex pack indexed pixels into bits or nibbles. PixelRGB and
 * PixelAlpha read colours through the palette or the blue-green-red bytes, and ConvertedTo copies
 * pixel by pixel into a 24- or 32-bit bitmap. Each accessor checks its coordinates and returns a
 * neutral value, or does nothing, outside the bitmap.
 */
#include "platform/Bitmap.h"

namespace plat {

bool TBitmap::SetSize(int32_t width, int32_t height, TPixelFormat format) {
  // Cleared first, so a rejected size leaves an empty bitmap in the requested format.
  FPixels.clear();
  FWidth = FHeight = FStride = 0;
  FFormat = format;
  // The pixel product is taken in 64 bits so two large sides cannot overflow before the limit
  // test.
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      static_cast<int64_t>(width) * height > kMaxBitmapPixels)
    return false;
  FWidth = width;
  FHeight = height;
  // Rows are padded to 4 bytes, e.g. width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes.
  FStride = static_cast<int32_t>(BytesPerScanline(width, BitsPerPixel()));
  FPixels.assign(static_cast<size_t>(FStride) * height, 0);
  if (IsIndexed())
    FPalette.resize(size_t{1} << BitsPerPixel());
  else
    FPalette.clear();
  return true;
}

uint8_t TBitmap::Index(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight || !IsIndexed()) return 0;
  const uint8_t* row = ScanLine(y);
  switch (FFormat) {
    case TPixelFormat::pf1bit:
      // One bit per pixel, most significant bit first: x = 3 reads byte 0 shifted right by 7 - 3 =
      // 4.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case TPixelFormat::pf4bit:
      // Even x is the high nibble of its byte, odd x the low one.
      return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
      return row[x];
  }
}

void TBitmap::SetIndex(int32_t x, int32_t y, uint8_t index) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight || !IsIndexed()) return;
  uint8_t* row = ScanLine(y);
  switch (FFormat) {
    case TPixelFormat::pf1bit: {
      uint8_t bit = 0x80 >> (x & 7);
      // Only the low bit of index is stored; the other seven pixels of the byte are kept.
      row[x >> 3] = (index & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case TPixelFormat::pf4bit:
      row[x >> 1] = (x & 1) ? ((row[x >> 1] & 0xF0) | (index & 0x0F)) : ((row[x >> 1] & 0x0F) | (index << 4));
      break;
    default:
      row[x] = index;
  }
}

uint32_t TBitmap::PixelRGB(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  if (IsIndexed()) {
    uint8_t i = Index(x, y);
    // The palette can be resized through Palette(), so an index past its end gives 0 instead of
    // reading outside it.
    if (i >= FPalette.size()) return 0;
    const TPaletteEntry& e = FPalette[i];
    return RGB(e.Red, e.Green, e.Blue);
  }
  const uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * (BitsPerPixel() / 8);
  // Memory order is blue, green, red, so byte 2 is red.
  return RGB(p[2], p[1], p[0]);
}

uint8_t TBitmap::PixelAlpha(int32_t x, int32_t y) const {
  if (FFormat != TPixelFormat::pf32bit || x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 255;
  return ScanLine(y)[static_cast<size_t>(x) * 4 + 3];
}

void TBitmap::SetPixelRGB(int32_t x, int32_t y, uint32_t rgb, uint8_t alpha) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight || IsIndexed()) return;
  int bpp = BitsPerPixel() / 8;
  uint8_t* p = ScanLine(y) + static_cast<size_t>(x) * bpp;
  p[0] = GetBValue(rgb);
  p[1] = GetGValue(rgb);
  p[2] = GetRValue(rgb);
  if (bpp == 4) p[3] = alpha;
}

TBitmap TBitmap::ConvertedTo(TPixelFormat format) const {
  TBitmap out;
  // Any target format other than 24 or 32 bits becomes 24 bits.
  if (format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit) format = TPixelFormat::pf24bit;
  out.SetSize(FWidth, FHeight, format);
  for (int32_t y = 0; y < FHeight; ++y)
    for (int32_t x = 0; x < FWidth; ++x) out.SetPixelRGB(x, y, PixelRGB(x, y), PixelAlpha(x, y));
  out.FTransparent = FTransparent;
  out.FTransparentColor = FTransparentColor;
  return out;
}

}  // namespace plat
