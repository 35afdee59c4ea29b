// Feeds arbitrary bytes to the PNG decoder.
#include <cstddef>
#include <cstdint>

#include "platform/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TBitmap b;
  plat::DecodePng(plat::TBytes(data, size), b);
  return 0;
}
