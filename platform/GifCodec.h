// GIF through giflib: the first image of the file on its logical screen.
#pragma once

#include <string>

#include "platform/Bitmap.h"
#include "platform/EmfBytes.h"

namespace plat {

bool IsGif(TBytes data);

// Decodes the first image into a 32-bit bitmap of the logical screen's size (the
// image's own size when the screen is empty); the transparent index and pixels
// outside the image get alpha 0.
bool DecodeGif(TBytes data, TBitmap& out, std::string* error = nullptr);

}  // namespace plat
