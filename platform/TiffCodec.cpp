/*
 * Decodes a TIFF held in memory with libtiff, reading only its first image. libtiff reads the
 * bytes through the client callbacks over a TTiffSource. DecodeTiff checks the signature and then
 * the size limits before allocating anything. It then reads the whole image as top-left-oriented
 * RGBA and copies each pixel into a 32-bit bitmap.
 */
#include "platform/TiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// The in-memory file the callbacks share; Pos is the read offset and may lie past the end after a
// seek, where reads return 0.
struct TTiffSource {
  TBytes Data;
  uint64_t Pos = 0;
};

// Copies at most the bytes left after Pos, so a short read at the end returns fewer bytes than
// asked.
extern "C" tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t size) {
  auto* s = static_cast<TTiffSource*>(h);
  if (size <= 0 || s->Pos >= s->Data.size()) return 0;
  uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), s->Data.size() - s->Pos);
  std::memcpy(buf, s->Data.data() + s->Pos, n);
  s->Pos += n;
  return static_cast<tmsize_t>(n);
}
// The file is opened only for reading ("r"), so writes store nothing.
extern "C" tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
// whence picks the base (current position, end, or start). A sum that wraps around 64 bits is
// refused with -1.
extern "C" toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TTiffSource*>(h);
  uint64_t base = whence == SEEK_CUR ? s->Pos : whence == SEEK_END ? s->Data.size() : 0;
  uint64_t pos = base + off;
  if (pos < base) return static_cast<toff_t>(-1);
  s->Pos = pos;
  return pos;
}
extern "C" int TiffClose(thandle_t) { return 0; }
extern "C" toff_t TiffSize(thandle_t h) { return static_cast<TTiffSource*>(h)->Data.size(); }
// Returning 0 refuses mapping, so every read goes through TiffRead.
extern "C" int TiffMap(thandle_t, void**, toff_t*) { return 0; }
extern "C" void TiffUnmap(thandle_t, void*, toff_t) {}
// Returning 1 marks the message as handled, so libtiff prints nothing; failures show up in the
// return values checked below.
extern "C" int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

// Accepts classic TIFF only: "II" or "MM" followed by 42 in that byte order.
bool IsTiff(TBytes data) {
  return data.size() >= 8 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                              (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

bool DecodeTiff(TBytes data, TBitmap& out, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  if (!IsTiff(data)) return fail("not a TIFF file");
  TTiffSource src{data, 0};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffQuiet, nullptr);
  TIFF* tif = TIFFClientOpenExt("picture", "rm", &src, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return fail("damaged TIFF header");
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  // The limits are checked before the raster of w * h 32-bit values is allocated; the product is
  // taken in 64 bits so that it cannot wrap.
  if (w == 0 || h == 0 || w > static_cast<uint32_t>(kMaxBitmapSide) || h > static_cast<uint32_t>(kMaxBitmapSide) ||
      static_cast<int64_t>(w) * h > kMaxBitmapPixels) {
    TIFFClose(tif);
    return fail(w == 0 || h == 0 ? "TIFF without a size" : "picture too large");
  }
  std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
  // Row 0 of the raster is the top of the picture; the final 0 lets reading go on past errors
  // instead of stopping.
  int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
  TIFFClose(tif);
  if (!ok) return fail("damaged TIFF data");
  if (!out.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h), TPixelFormat::pf32bit))
    return fail("picture too large");
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t p = raster[static_cast<size_t>(y) * w + x];
      out.SetPixelRGB(static_cast<int32_t>(x), static_cast<int32_t>(y), RGB(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)),
                      static_cast<uint8_t>(TIFFGetA(p)));
    }
  return true;
}

}  // namespace plat
