// PNG through libpng's simplified interface, which keeps libpng's error recovery inside
// the library: no jump ever crosses a frame of ours.
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/EmfBytes.h"

namespace plat {

// True when the data starts with the PNG signature.
bool IsPng(TBytes data);

// Decodes a PNG into a 32-bit bitmap (alpha kept). The pixel count is checked against
// kMaxBitmapPixels before anything is allocated.
bool DecodePng(TBytes data, TBitmap& out, std::string* error = nullptr);

// Encodes a 24- or 32-bit bitmap (32 bits keep alpha; indexed bitmaps are widened).
// Gives an empty vector on failure.
std::vector<uint8_t> EncodePng(const TBitmap& bmp);

}  // namespace plat
