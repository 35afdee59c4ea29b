// Feeds arbitrary bytes to the EMF reader and to the typed record parsers it vouches
// for, decoding every bitmap a record carries.
#include <cstddef>
#include <cstdint>

#include "platform/DibCodec.h"
#include "platform/EmfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::TEmfReader reader;
  if (!reader.Open(plat::TBytes(data, size))) return 0;
  for (const plat::TEmfRecordView& r : reader.Records()) {
    plat::TEmfText text;
    plat::TEmfBitmapRecord bmp;
    plat::TEmfPoly poly;
    plat::TEmfRegion rgn;
    plat::TEmfFont font;
    plat::TEmfPen pen;
    plat::TBytes comment;
    plat::ParseText(r.Data, text);
    plat::ParsePoly(r.Data, poly);
    plat::ParseRegion(r.Data, rgn);
    plat::ParseFont(r.Data, font);
    plat::ParsePen(r.Data, pen);
    plat::ParseComment(r.Data, comment);
    if (plat::ParseBitmap(r.Data, bmp) && bmp.HasBitmap()) {
      plat::TBitmap b;
      plat::ReadDib(bmp.Bmi, bmp.Bits, b);
    }
  }
  return 0;
}
