// Feeds arbitrary bytes to the JPEG decoder.
#include <cstddef>
#include <cstdint>

#include "platform/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TBitmap b;
  plat::DecodeJpeg(plat::TBytes(data, size), b);
  return 0;
}
