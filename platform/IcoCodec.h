// Icon files (.ico): an ICONDIR (reserved 0, type 1, count) with 16-byte entries, each
// image a PNG or a DIB of doubled height holding the colour rows and the AND mask.
#pragma once

#include <string>

#include "platform/Bitmap.h"
#include "platform/EmfBytes.h"

namespace plat {

// Upper bound on the directory entries examined.
inline constexpr uint16_t kMaxIconEntries = 256;

// True when the data starts like an icon directory with at least one entry.
bool IsIco(TBytes data);

// Decodes the largest, deepest image of the icon into a 32-bit bitmap whose alpha
// comes from the image's own alpha or, without one, from the AND mask (mask bit set =
// transparent).
bool DecodeIco(TBytes data, TBitmap& out, std::string* error = nullptr);

// Encodes a bitmap as a one-image icon (32-bit DIB with an AND mask from its alpha).
std::vector<uint8_t> EncodeIco(const TBitmap& bmp);

}  // namespace plat
