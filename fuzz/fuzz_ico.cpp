// Feeds arbitrary bytes to the ICO decoder.
#include <cstddef>
#include <cstdint>

#include "platform/IcoCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TBitmap b;
  plat::DecodeIco(plat::TBytes(data, size), b);
  return 0;
}
