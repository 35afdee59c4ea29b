// JPEG through libjpeg(-turbo). libjpeg reports fatal errors by jumping back to the
// caller's setjmp; every such jump lands in a small function of this unit that holds
// no object with a destructor, so the jump crosses only the library's own frames.
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/EmfBytes.h"

namespace plat {

bool IsJpeg(TBytes data);

// Decodes a baseline or progressive JPEG into a 24-bit bitmap (grey and CMYK pictures
// are converted to RGB). The pixel count is checked before the decoder allocates.
bool DecodeJpeg(TBytes data, TBitmap& out, std::string* error = nullptr);

// Encodes a bitmap at a quality in percent (1 ... 100; out-of-range values are
// clamped, a negative value means the encoder's default of 75). Gives an empty vector
// on failure.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bmp, int quality);

}  // namespace plat
