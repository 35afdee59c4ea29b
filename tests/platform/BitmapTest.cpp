/*
 * Exercises TBitmap and TRasterBitmap. For TBitmap it covers row padding, packing of indexed
 * pixels, palette size, refused sizes, palette lookup and conversion to 32 bits. For TRasterBitmap
 * it covers fills, blending, copying, stretching and tiling, all clipped to the target, even for
 * rectangles spanning the whole 32-bit range. Pixels of TRasterBitmap read as 0xAARRGGBB.
 */
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/RasterBitmap.h"

namespace {

using namespace plat;

// Each stride is the row's bytes rounded up to 4. For example, 9 one-bit pixels are 2 bytes
// (stride 4), 9 four-bit pixels are 5 bytes (stride 8), and 3 24-bit pixels are 9 bytes (stride
// 12).
TEST(Bitmap, RowsArePaddedToFourBytesAndIndexedPixelsPack) {
  struct Case {
    TPixelFormat f;
    int32_t w;
    int32_t stride;
  } cases[] = {{TPixelFormat::pf1bit, 9, 4},
               {TPixelFormat::pf4bit, 9, 8},
               {TPixelFormat::pf8bit, 5, 8},
               {TPixelFormat::pf24bit, 3, 12},
               {TPixelFormat::pf32bit, 3, 12}};
  for (const auto& c : cases) {
    TBitmap b;
    ASSERT_TRUE(b.SetSize(c.w, 2, c.f));
    EXPECT_EQ(b.RowStride(), c.stride) << b.BitsPerPixel();
    if (b.IsIndexed()) {
      // An indexed bitmap has 2^bpp palette entries. Pixel (1,0) shares a byte with (0,0), so
      // checking that it stays 0 shows SetIndex touches only its own bits.
      EXPECT_EQ(b.Palette().size(), size_t{1} << b.BitsPerPixel());
      uint8_t top = static_cast<uint8_t>((1 << b.BitsPerPixel()) - 1);
      b.SetIndex(c.w - 1, 1, top);
      b.SetIndex(0, 0, 1);
      EXPECT_EQ(b.Index(c.w - 1, 1), top);
      EXPECT_EQ(b.Index(0, 0), 1);
      EXPECT_EQ(b.Index(1, 0), 0);
    }
  }
}

TEST(Bitmap, RefusesSizesBeyondTheLimits) {
  TBitmap b;
  EXPECT_FALSE(b.SetSize(-1, 5, TPixelFormat::pf24bit));
  EXPECT_FALSE(b.SetSize(kMaxBitmapSide + 1, 1, TPixelFormat::pf24bit));
  // 10000 × 10000 × 4 bytes is 400 million bytes. Each refusal leaves the bitmap empty.
  EXPECT_FALSE(b.SetSize(10000, 10000, TPixelFormat::pf32bit));
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, PaletteColoursAndConversion) {
  TBitmap b;
  ASSERT_TRUE(b.SetSize(2, 1, TPixelFormat::pf4bit));
  b.Palette()[3] = TPaletteEntry{10, 20, 30, 0};
  b.SetIndex(1, 0, 3);
  EXPECT_EQ(b.PixelRGB(1, 0), RGB(10, 20, 30));
  b.SetTransparentColor(clRed);
  // Conversion to 32 bits resolves palette indices to colours, makes every pixel opaque (alpha
  // 255) and carries the transparency settings over.
  TBitmap w = b.ConvertedTo(TPixelFormat::pf32bit);
  EXPECT_EQ(w.PixelRGB(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(w.PixelAlpha(1, 0), 255);
  EXPECT_TRUE(w.Transparent());
  EXPECT_EQ(w.TransparentColor(), clRed);
}

TEST(RasterBitmap, FillBlendCopyStretchAndTileClipToTheTarget) {
  TRasterBitmap r;
  ASSERT_TRUE(r.SetSize(8, 8));
  // A new raster bitmap is opaque white.
  EXPECT_EQ(r.Pixel(0, 0), 0xFFFFFFFFu);
  r.Fill(TRect{-5, -5, 2, 2}, RGB(255, 0, 0));
  EXPECT_EQ(r.Pixel(1, 1), 0xFFFF0000u);
  // Right and bottom edges are exclusive, and the part of the rectangle left of and above the
  // origin is clipped away.
  EXPECT_EQ(r.Pixel(2, 2), 0xFFFFFFFFu);
  r.FillAlpha(TRect{0, 0, 8, 8}, RGB(0, 0, 0), 128);
  // Blending black at alpha 128 over white gives 255 × (255 − 128) / 255 = 127, that is 0x7F, per
  // channel.
  EXPECT_EQ(r.Pixel(5, 5), 0xFF7F7F7Fu) << "half black over white";

  TRasterBitmap src;
  ASSERT_TRUE(src.SetSize(2, 2));
  src.Fill(TRect{0, 0, 1, 2}, RGB(0, 0, 255));  // left column blue
  // A 2×2 source stretched to 4×4 maps each source pixel to a 2×2 block, so (1,3) comes from the
  // blue column and (2,0) from the white one.
  r.StretchDraw(TRect{0, 0, 4, 4}, src);
  EXPECT_EQ(r.Pixel(1, 3), 0xFF0000FFu);
  EXPECT_EQ(r.Pixel(2, 0), 0xFFFFFFFFu);
  // Tiling repeats from the rectangle's corner (4,4): (6,5) is source (0,1), which is blue, and
  // the rectangle's end at 9 is clipped to 8.
  r.TileDraw(TRect{4, 4, 9, 9}, src);
  EXPECT_EQ(r.Pixel(6, 5), 0xFF0000FFu);
  EXPECT_EQ(r.Pixel(7, 7), 0xFFFFFFFFu);
  // At x = -1 the blue source column falls outside, and the white column lands at device x 0.
  r.CopyRect(-1, 6, src, TRect{0, 0, 2, 2});
  EXPECT_EQ(r.Pixel(0, 6), 0xFFFFFFFFu) << "copied from the white column";

  TBitmap b = r.ToBitmap();
  EXPECT_EQ(b.PixelRGB(1, 3), RGB(0, 0, 255));
  TRasterBitmap back = TRasterBitmap::FromBitmap(b);
  EXPECT_EQ(back.Pixel(6, 5), r.Pixel(6, 5));
}

}  // namespace

// Rectangles from damaged pictures may span the whole 32-bit range: drawing clips to the
// bitmap and never reads outside the source.
TEST(RasterBitmap, ExtremeRectanglesClipWithoutOverflow) {
  // The loop checks only that no call crashes or reads outside the source. The checks after it pin
  // the results.
  TRasterBitmap src;
  ASSERT_TRUE(src.SetSize(3, 2));
  src.Fill(TRect{0, 0, 3, 2}, RGB(0, 255, 0));
  const TRect cases[] = {
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {-2147483000, 5, 2147483000, 7},
      {INT32_MAX - 1, 0, INT32_MAX, 4},
      {0, INT32_MIN, 4, INT32_MIN + 3},
  };
  for (const TRect& r : cases) {
    TRasterBitmap dst;
    ASSERT_TRUE(dst.SetSize(8, 8));
    dst.StretchDraw(r, src);
    dst.TileDraw(r, src);
    dst.CopyRect(r.Left, r.Top, src, TRect{0, 0, 3, 2});
    dst.CopyRect(0, 0, src, r);
  }
  TRasterBitmap dst;
  ASSERT_TRUE(dst.SetSize(8, 8));
  dst.StretchDraw(TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, src);
  EXPECT_EQ(dst.Pixel(4, 4), 0xFF00FF00u) << "the middle of an enormous stretch is still the picture";
  // The true width, 2^32 − 1, does not fit in 32 bits, so Width gives INT32_MAX.
  EXPECT_EQ(TRect({INT32_MIN, 0, INT32_MAX, 1}).Width(), INT32_MAX);
}
