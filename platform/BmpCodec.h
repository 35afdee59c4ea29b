// BMP files: a 14-byte BITMAPFILEHEADER ("BM", file size, bit offset) and a DIB.
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/EmfBytes.h"

namespace plat {

// Decodes a BMP file. The bit offset of the file header is used when it points inside
// the data past the colour table; otherwise the bits are taken to follow the table
// (writers that leave the offset 0 or wrong are common).
bool DecodeBmp(TBytes data, TBitmap& out, std::string* error = nullptr);

// Encodes a bitmap as a BMP file (BITMAPINFOHEADER, bottom-up rows).
std::vector<uint8_t> EncodeBmp(const TBitmap& bmp);

}  // namespace plat
