// A 32-bit raster for composition: pixels 0xAARRGGBB in memory order blue, green, red,
// alpha, rows from the top. It offers what composing backgrounds and semi-transparent
// fills needs: fill, alpha fill, copy, stretched and tiled blits. Every operation
// clips to the destination, so callers may pass rectangles partly outside.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

namespace plat {

class TRasterBitmap {
 public:
  TRasterBitmap() = default;
  // Sizes and clears to opaque white; false (and empty) beyond the bitmap limits.
  bool SetSize(int32_t width, int32_t height);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // Pixel as 0xAARRGGBB; 0 outside.
  uint32_t Pixel(int32_t x, int32_t y) const;
  const uint32_t* Row(int32_t y) const { return FPixels.data() + static_cast<size_t>(y) * FWidth; }

  // Fills a rectangle with an opaque colour (0x00BBGGRR).
  void Fill(const TRect& r, uint32_t rgb);
  // Blends a colour over a rectangle with opacity alpha (0 transparent ... 255 opaque).
  void FillAlpha(const TRect& r, uint32_t rgb, uint8_t alpha);
  // Copies all of `src` with its top-left corner at (x, y).
  void Draw(int32_t x, int32_t y, const TRasterBitmap& src);
  // Copies the rectangle `srcRect` of src to (x, y).
  void CopyRect(int32_t x, int32_t y, const TRasterBitmap& src, const TRect& srcRect);
  // Scales all of `src` onto `dest` (nearest pixel).
  void StretchDraw(const TRect& dest, const TRasterBitmap& src);
  // Repeats `src` over `dest`, anchored at dest's top-left corner.
  void TileDraw(const TRect& dest, const TRasterBitmap& src);

  // Conversion to and from the bitmap model (any format in; 32 bits out).
  static TRasterBitmap FromBitmap(const TBitmap& b);
  TBitmap ToBitmap() const;

 private:
  TRect ClipToSelf(const TRect& r) const;
  int32_t FWidth = 0, FHeight = 0;
  std::vector<uint32_t> FPixels;
};

}  // namespace plat
