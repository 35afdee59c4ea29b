// Paragraph borders, paragraph backgrounds and text backgrounds.
#pragma once

#include <cstdint>

#include "platform/QKGrIn.h"
#include "suite/layout/QKColorMode.h"
#include "suite/model/QKStyle.h"

// The rectangle grown by offsets in style units (negative offsets count as 0),
// converted to device pixels with `sad`.
TRect QKGrowByOffsets(const TQKStyle& style, const TRect& r, const TQKRect& offsets, const TQKScreenAndDevice& sad);

// Draws `border` around `r` (device pixels): the rectangle grows by the border's
// offsets and one pixel, then each line, outermost last, is drawn as filled bars of its
// visible sides. Black in the black-and-white modes.
void QKDrawBorder(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, const TQKBorder& border,
                  const TRect& r, const TQKScreenAndDevice& sad, TQKColorMode mode);

// Fills r (right and bottom edges included) with the paragraph background: nothing for
// clNone, opacity 0 or the black-and-white modes; alpha from the opacity when
// useOpacity, else opaque. Leaves the pen solid and the brush clear.
void QKDrawParaBack(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKBackgroundRect& back, const TRect& r,
                    TQKColorMode mode, bool useOpacity);

// Fills r with the background colour of text style styleNo, when it has one.
void QKDrawTextBack(TQKGraphicInterface& gi, plat::TCanvas& canvas, const TQKStyle& style, int32_t styleNo,
                    const TRect& r, TQKColorMode mode);
