// The bitmap model shared by the codecs, the canvas and the PDF image writer: 1, 4, 8,
// 24 or 32 bits per pixel, rows stored from the top, each row padded to a multiple of
// four bytes (the DIB row stride), an optional palette for the indexed formats and an
// optional fixed transparent colour. 24- and 32-bit pixels are stored blue, green, red
// (, alpha) in memory, as device-independent bitmaps store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Color.h"

namespace plat {

// Upper bound on the pixels of any bitmap made from outside data (about 8000 x 8000).
inline constexpr int64_t kMaxBitmapPixels = 64LL * 1000 * 1000;
// Upper bound on either side of a bitmap.
inline constexpr int32_t kMaxBitmapSide = 65535;

enum class TPixelFormat : uint8_t { pf1bit = 1, pf4bit = 4, pf8bit = 8, pf24bit = 24, pf32bit = 32 };

struct TPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// Bytes of one row of `width` pixels at `bits` per pixel, padded to 32 bits; computed
// in 64 bits.
constexpr int64_t BytesPerScanline(int64_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

class TBitmap {
 public:
  TBitmap() = default;

  // Sizes the bitmap and clears its pixels to zero (alpha 0 for 32 bits). Gives false,
  // leaving the bitmap empty, when a side is negative or above kMaxBitmapSide or the
  // pixel count is above kMaxBitmapPixels. The palette of an indexed format is sized to
  // 2^bits entries, kept where it already had entries.
  bool SetSize(int32_t width, int32_t height, TPixelFormat format);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TPixelFormat PixelFormat() const { return FFormat; }
  int BitsPerPixel() const { return static_cast<int>(FFormat); }
  bool IsIndexed() const { return BitsPerPixel() <= 8; }
  // Distance in bytes between two rows (never negative).
  int32_t RowStride() const { return FStride; }

  uint8_t* ScanLine(int32_t y) { return FPixels.data() + static_cast<size_t>(y) * FStride; }
  const uint8_t* ScanLine(int32_t y) const { return FPixels.data() + static_cast<size_t>(y) * FStride; }
  const std::vector<uint8_t>& Pixels() const { return FPixels; }

  std::vector<TPaletteEntry>& Palette() { return FPalette; }
  const std::vector<TPaletteEntry>& Palette() const { return FPalette; }

  // Fixed transparent colour (0x00BBGGRR) used when Transparent() is set.
  bool Transparent() const { return FTransparent; }
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor c) {
    FTransparentColor = c;
    FTransparent = true;
  }
  void ClearTransparent() { FTransparent = false; }

  // Palette index (indexed formats) of a pixel; 0 outside the bitmap.
  uint8_t Index(int32_t x, int32_t y) const;
  void SetIndex(int32_t x, int32_t y, uint8_t index);
  // Colour of a pixel as 0x00BBGGRR (through the palette for indexed formats); 0
  // outside the bitmap.
  uint32_t PixelRGB(int32_t x, int32_t y) const;
  // Alpha of a pixel: byte 3 of 32-bit pixels, 255 for every other format.
  uint8_t PixelAlpha(int32_t x, int32_t y) const;
  // Sets a pixel of a 24- or 32-bit bitmap (alpha ignored for 24 bits).
  void SetPixelRGB(int32_t x, int32_t y, uint32_t rgb, uint8_t alpha = 255);

  // A copy of this bitmap in 24 or 32 bits per pixel (alpha 255 when widened to 32).
  TBitmap ConvertedTo(TPixelFormat format) const;

 private:
  int32_t FWidth = 0, FHeight = 0, FStride = 0;
  TPixelFormat FFormat = TPixelFormat::pf24bit;
  std::vector<uint8_t> FPixels;
  std::vector<TPaletteEntry> FPalette;
  bool FTransparent = false;
  TColor FTransparentColor = clNone;
};

}  // namespace plat
