// Feeds arbitrary bytes to the BMP file decoder and, without the file header, to the
// packed-DIB decoder.
#include <cstddef>
#include <cstdint>

#include "platform/BmpCodec.h"
#include "platform/DibCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TBitmap b;
  plat::DecodeBmp(plat::TBytes(data, size), b);
  if (size > 14) plat::ReadPackedDib(plat::TBytes(data + 14, size - 14), b);
  return 0;
}
