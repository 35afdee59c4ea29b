// TIFF through libtiff: the first directory, read as RGBA.
#pragma once

#include <string>

#include "platform/Bitmap.h"
#include "platform/EmfBytes.h"

namespace plat {

// Upper bound on any single allocation libtiff makes for one picture.
inline constexpr int64_t kMaxTiffAllocation = 512LL * 1024 * 1024;

bool IsTiff(TBytes data);

// Decodes the first image into a 32-bit bitmap with alpha.
bool DecodeTiff(TBytes data, TBitmap& out, std::string* error = nullptr);

}  // namespace plat
