/*
 * Turns a metafile bitmap record into a PDF image. The record's DIB is decoded, flipped if asked,
 * cut to its source rectangle by PdfCutBitmap, and handed to the document with its destination box
 * and the current clip. TPdfGdiBitmap::Draw uses up the one-shot alpha and JPEG hints set by
 * NextHasAlpha and NextIsJpeg, so those must be set just before the record they describe. Source
 * coordinates arrive as doubles and are truncated to 32-bit integers; a value out of range becomes
 * 0.
 */
#include "pdf/PdfGdiBitmap.h"

#include <algorithm>
#include <cmath>

#include "platform/DibCodec.h"
#include "platform/Numbers.h"

namespace {

int32_t TruncToInt(double v) {
  // The negated test also catches NaN, because every comparison with NaN is false. For example,
  // 3e9 and NaN both give 0, and -2.7 gives -2.
  if (!(v > INT32_MIN && v < INT32_MAX)) return 0;
  return static_cast<int32_t>(std::trunc(v));
}

// Swaps rows in pairs from the outside in, through one spare row buffer. With an odd height the
// middle row stays where it is, and a height of 0 or 1 changes nothing.
void FlipRows(plat::TBitmap& b) {
  std::vector<uint8_t> row(static_cast<size_t>(b.RowStride()));
  for (int32_t top = 0, bottom = b.Height() - 1; top < bottom; ++top, --bottom) {
    std::copy_n(b.ScanLine(top), row.size(), row.data());
    std::copy_n(b.ScanLine(bottom), row.size(), b.ScanLine(top));
    std::copy_n(row.data(), row.size(), b.ScanLine(bottom));
  }
}

}  // namespace

plat::TBitmap PdfCutBitmap(const plat::TBitmap& src, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t width,
                           int32_t height) {
  using plat::TBitmap;
  if (x == 0 && y == 0 && cx == src.Width() && cy == src.Height() && width == cx && height == cy) return src;
  TBitmap out;
  // A zero or negative target size or an empty source gives an empty bitmap, which Draw reads as
  // nothing to place. A negative cx or cy is allowed and samples the source mirrored.
  if (width <= 0 || height <= 0 || cx == 0 || cy == 0 || src.Empty()) return out;
  // Sampling never adds detail: a stretch beyond the source's own pixels is left to the
  // image's placement, so the bitmap is never larger than the part it shows.
  width = static_cast<int32_t>(std::min<int64_t>(width, std::min<int64_t>(std::abs(int64_t{cx}), src.Width())));
  height = static_cast<int32_t>(std::min<int64_t>(height, std::min<int64_t>(std::abs(int64_t{cy}), src.Height())));
  const bool mono = src.BitsPerPixel() == 1;
  // A 1-bit source stays 1-bit and gets the source palette, so its indices keep their colours.
  // Every other depth is written as 24-bit RGB.
  if (!out.SetSize(width, height, mono ? plat::TPixelFormat::pf1bit : plat::TPixelFormat::pf24bit)) return TBitmap{};
  if (mono) out.Palette() = src.Palette();
  for (int32_t j = 0; j < height; ++j) {
    // Nearest sampling uses integer division in 64 bits. With y 10, cy -40 and height 20, row j 5
    // reads source row 10 + 5*-40/20 = 0, so a negative extent walks the source upward.
    const int64_t sy = y + static_cast<int64_t>(j) * cy / height;
    for (int32_t i = 0; i < width; ++i) {
      const int64_t sx = x + static_cast<int64_t>(i) * cx / width;
      // Samples that fall outside the source are skipped, and this loop leaves those output pixels
      // unset.
      if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
      if (mono)
        out.SetIndex(i, j, src.Index(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
      else
        out.SetPixelRGB(i, j, src.PixelRGB(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
    }
  }
  return out;
}

void TPdfGdiBitmap::Draw(const plat::TEmfBitmapRecord& rec, bool sourceTransform, bool flip, int64_t transparent) {
  // The hints are taken and reset before any early return, so they apply to this record alone even
  // when the record draws nothing.
  const bool alpha = FNextAlpha;
  const std::vector<uint8_t> jpeg = std::move(FNextJpeg);
  FNextAlpha = false;
  FNextJpeg.clear();
  if (!rec.HasBitmap() || rec.CxDest == 0 || rec.CyDest == 0) return;
  plat::TBitmap dib;
  if (!plat::ReadDib(rec.Bmi, rec.Bits, dib) || dib.Empty()) return;
  if (flip) FlipRows(dib);
  double sx = 1, sy = 1, dx = 0, dy = 0;
  if (sourceTransform) {
    sx = std::isfinite(rec.XFormSrc.eM11) ? rec.XFormSrc.eM11 : 1;
    sy = std::isfinite(rec.XFormSrc.eM22) ? rec.XFormSrc.eM22 : 1;
    dx = std::isfinite(rec.XFormSrc.eDx) ? rec.XFormSrc.eDx : 0;
    dy = std::isfinite(rec.XFormSrc.eDy) ? rec.XFormSrc.eDy : 0;
  }
  // INT32_MIN has no positive absolute value, so it counts as a zero extent. Negative source
  // extents become positive here, and only the transform's scale can mirror cx and cy.
  const int32_t width = rec.CxSrc == INT32_MIN ? 0 : std::abs(rec.CxSrc);
  const int32_t height = rec.CySrc == INT32_MIN ? 0 : std::abs(rec.CySrc);
  // Only the diagonal and offset of the source transform are applied, and the output asks for the
  // unscaled size. For example, CxSrc 100 with eM11 2 samples 200 source pixels into 100.
  plat::TBitmap bitmap = PdfCutBitmap(dib, TruncToInt(rec.XSrc + dx), TruncToInt(rec.YSrc + dy), TruncToInt(width * sx),
                                      TruncToInt(height * sy), width, height);
  if (bitmap.Empty()) return;
  if (transparent != -1) {
    const uint32_t c = static_cast<uint32_t>(transparent);
    // A colour whose top byte is 0xFF is passed whole; otherwise only the low 24 bits are kept.
    // For example, 0x0100FF00 becomes 0x00FF00.
    bitmap.SetTransparentColor(static_cast<TColor>((c & 0xFF000000u) == 0xFF000000u ? c : c & 0xFFFFFF));
  }
  // Saturating the far edge keeps XDest + CxDest from overflowing. The min and max below then
  // order the corners, so negative destination extents still give a proper rectangle.
  const int32_t right = plat::SaturateToInt32(int64_t{rec.XDest} + rec.CxDest);
  const int32_t bottom = plat::SaturateToInt32(int64_t{rec.YDest} + rec.CyDest);
  const TRect dest{std::min(rec.XDest, right), std::min(rec.YDest, bottom), std::max(rec.XDest, right),
                   std::max(rec.YDest, bottom)};
  const TPdfBox box = C.Map().RectToPdfBox(dest);
  const TPdfBox clip = C.GetClipRect();
  // The JPEG stands for the pixels only when the whole picture is shown as it is.
  const bool whole = TruncToInt(rec.XSrc + dx) == 0 && TruncToInt(rec.YSrc + dy) == 0 &&
                     bitmap.Width() == dib.Width() && bitmap.Height() == dib.Height();
  TPdfImageSource source;
  source.Alpha = alpha;
  // A flipped bitmap or one with a transparent colour no longer matches the JPEG's pixels, so the
  // JPEG is attached only in the plain case.
  if (whole && !flip && transparent == -1) source.Jpeg = jpeg;
  // A clip box with no area stands for no known clip, so the image is then placed without one.
  if (clip.Width <= 0 || clip.Height <= 0)
    C.Doc().CreateOrGetImage(bitmap, &box, nullptr, source);
  else
    C.Doc().CreateOrGetImage(bitmap, &box, &clip, source);
}
