// Bitmap records of a metafile (BITBLT, STRETCHBLT, STRETCHDIBITS, TRANSPARENTBLT) as
// PDF images placed in their destination rectangle and clipped to the current clip box.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/PdfGdiContext.h"
#include "platform/EmfRecords.h"

class TPdfGdiBitmap {
 public:
  explicit TPdfGdiBitmap(TPdfGdiContext& ctx) : C(ctx) {}

  // Draws the record's source rectangle of its DIB into its destination. `sourceTransform`
  // applies the record's source transform; `flip` turns the rows upside down;
  // `transparent` (not -1) becomes the image's transparent colour.
  void Draw(const plat::TEmfBitmapRecord& rec, bool sourceTransform, bool flip, int64_t transparent);
  // What page drawing says of the next bitmap record (and of no later one): its 32-bit
  // pixels carry straight alpha, or they are the pixels of these JPEG bytes.
  void NextHasAlpha() { FNextAlpha = true; }
  void NextIsJpeg(plat::TBytes jpeg) { FNextJpeg.assign(jpeg.begin(), jpeg.end()); }

 private:
  TPdfGdiContext& C;
  bool FNextAlpha = false;
  std::vector<uint8_t> FNextJpeg;
};

// The `cx` x `cy` source rectangle at (x, y) of `source` (rows from the top), stretched
// to `width` x `height` pixels by nearest sampling; the whole bitmap itself when nothing
// is cut or stretched. Empty when the size is not allowed.
plat::TBitmap PdfCutBitmap(const plat::TBitmap& source, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t width,
                           int32_t height);
