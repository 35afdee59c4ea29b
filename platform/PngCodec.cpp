/*
 * Decodes and encodes PNG data in memory through libpng's simplified png_image interface. Decoding
 * checks the signature, then that a complete end chunk is present. It then reads the header,
 * bounds the picture size, sizes the bitmap as 32-bit BGRA and lets libpng fill its rows. Encoding
 * widens indexed bitmaps to 24 bits, asks libpng for the exact output size, then writes into a
 * vector of that size.
 */
#include "platform/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace plat {

bool IsPng(TBytes data) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return data.size() >= 8 && std::memcmp(data.data(), kSig, 8) == 0;
}

bool DecodePng(TBytes data, TBitmap& out, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  if (!IsPng(data)) return fail("not a PNG file");
  // libpng stops reading once the pixels are complete, so a file cut inside its end
  // chunk would pass: the end chunk, CRC included, must be present.
  static const uint8_t kEnd[4] = {'I', 'E', 'N', 'D'};
  auto end = std::find_end(data.begin(), data.end(), std::begin(kEnd), std::end(kEnd));
  // `end` points at the chunk type "IEND", which is followed by its 4-byte CRC, so at least 8
  // bytes must remain from there. Data ending in "IEND" plus 3 CRC bytes leaves 7 and is refused
  // as truncated.
  if (end == data.end() || data.end() - end < 8) return fail("truncated PNG data");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return fail("damaged PNG header");
  const int64_t w = image.width, h = image.height;
  // Width and height are held in 64 bits so that `w * h` cannot overflow before it is compared
  // with kMaxBitmapPixels.
  if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > kMaxBitmapPixels) {
    png_image_free(&image);
    return fail("picture too large");
  }
  // This is set only after the header is read; it is the layout finish_read writes into the rows,
  // matching the 32-bit bitmap.
  image.format = PNG_FORMAT_BGRA;
  if (!out.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h), TPixelFormat::pf32bit)) {
    png_image_free(&image);
    return fail("picture too large");
  }
  if (!png_image_finish_read(&image, nullptr, out.ScanLine(0), out.RowStride(), nullptr)) {
    png_image_free(&image);
    // A failed read resets `out`, so the caller never keeps a partly filled bitmap.
    out = TBitmap();
    return fail("damaged PNG data");
  }
  return true;
}

std::vector<uint8_t> EncodePng(const TBitmap& src) {
  if (src.Empty()) return {};
  const TBitmap* bmp = &src;
  TBitmap widened;
  if (src.IsIndexed()) {
    widened = src.ConvertedTo(TPixelFormat::pf24bit);
    bmp = &widened;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bmp->Width());
  image.height = static_cast<png_uint_32>(bmp->Height());
  image.format = bmp->BitsPerPixel() == 32 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  // This first call only measures, putting the compressed byte count in `size`; the vector is then
  // allocated and written, and trimmed to the count actually written.
  if (!png_image_write_get_memory_size(image, size, 0, bmp->ScanLine(0), bmp->RowStride(), nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bmp->ScanLine(0), bmp->RowStride(), nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace plat
