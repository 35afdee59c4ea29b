// Composition bitmaps: what lies behind an item or a semi-transparent background is
// painted into a 32-bit bitmap at screen resolution, the item or the background is
// blended over it, and the result goes on the page as one opaque bitmap, so that no
// alpha blending reaches a printer or a recording.
#pragma once

#include <cstdint>

#include "platform/Bitmap.h"
#include "platform/QKGrIn.h"
#include "suite/model/QKUnits.h"

// Sizes bmp to w x h, 32 bits, opaque white. False (and the bitmap empty) for an empty
// or negative size or one beyond the bitmap limits.
bool QKMakeComposeBitmap(plat::TBitmap& bmp, int32_t w, int32_t h);

// Opaque fill of r (clipped to the bitmap) with a TColor (system colours resolved).
void QKComposeFill(plat::TBitmap& bmp, const TRect& r, TColor color);
// `color` blended over r with alpha 0 ... 255.
void QKComposeFillAlpha(plat::TBitmap& bmp, const TRect& r, TColor color, uint8_t alpha);
// All of src scaled into dest (nearest pixel) and blended over the bitmap by src's
// alpha (32-bit sources) or transparent colour; dest may reach outside the bitmap.
void QKComposeStretch(plat::TBitmap& bmp, const TRect& dest, const plat::TBitmap& src);
// Copies the rectangle of src whose top-left corner is (sx, sy) onto the whole bitmap
// (parts outside src are left alone).
void QKComposeCopyFrom(plat::TBitmap& bmp, const plat::TBitmap& src, int32_t sx, int32_t sy);

// Puts a bitmap made at screen resolution on the page at device position (x, y), its
// size converted to device pixels: PrintBitmap when printing, the stretched transfer
// otherwise. The page receives it without alpha.
void QKPutBitmapOnPage(TQKGraphicInterface& gi, plat::TCanvas& canvas, int32_t x, int32_t y, const plat::TBitmap& bmp,
                       const TQKScreenAndDevice& sad, bool printing);
