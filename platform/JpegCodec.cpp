/*
 * Decodes and encodes JPEG through libjpeg, keeping each library call that can fail inside a small
 * function with its own setjmp. DecodeJpeg installs the error hooks, reads the header, and checks
 * the size before the decoder starts. It then reads all rows into a packed buffer and destroys the
 * decoder. Only after that does it convert grey, RGB or CMYK samples into a 24-bit bitmap stored
 * blue first. EncodeJpeg copies the bitmap into packed RGB rows, compresses them into a
 * library-allocated buffer, copies that out and frees it.
 */
#include "platform/JpegCodec.h"

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

// The libjpeg memory manager's own cap, a second line behind the pixel check: no
// hostile stream (many progressive scans, huge components) makes it hold more.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

// Pub comes first, so the library's error-manager pointer can be cast back to the whole struct.
// Jump is set anew by each step, and Truncated is set by the message hook.
struct TJpegError {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
  bool Truncated = false;
};

// A fatal error jumps back to the setjmp of whichever step is running, and that step then returns
// false.
extern "C" void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->Jump, 1); }
extern "C" void JpegSilent(j_common_ptr) {}
// libjpeg only warns about data that ends early and pads the picture with grey; a
// truncated picture is refused instead of being shown half grey.
extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level) {
  // A negative level marks a warning; only the early-end-of-data warning is recorded and the rest
  // are dropped.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<TJpegError*>(cinfo->err)->Truncated = true;
}

// Each step below is one setjmp region holding only plain data.

bool JpegReadHeader(jpeg_decompress_struct* cinfo, TJpegError* err, const uint8_t* data, size_t size) {
  if (setjmp(err->Jump)) return false;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  // CMYK and YCCK sources are asked for CMYK output, and every other colour space for RGB.
  cinfo->out_color_space =
      cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
  return true;
}

bool JpegStart(jpeg_decompress_struct* cinfo, TJpegError* err) {
  if (setjmp(err->Jump)) return false;
  // The memory cap is set after the header is read and before jpeg_start_decompress sets up its
  // buffers.
  cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_start_decompress(cinfo);
  return true;
}

// Reads every scan line into `buf` (output_components bytes per pixel, rows packed).
bool JpegReadRows(jpeg_decompress_struct* cinfo, TJpegError* err, uint8_t* buf, size_t rowBytes) {
  if (setjmp(err->Jump)) return false;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = buf + static_cast<size_t>(cinfo->output_scanline) * rowBytes;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

bool JpegEncodeRows(jpeg_compress_struct* cinfo, TJpegError* err, const uint8_t* rgb, size_t rowBytes, int quality,
                    unsigned char** out, unsigned long* outSize) {
  if (setjmp(err->Jump)) return false;
  jpeg_mem_dest(cinfo, out, outSize);
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb + static_cast<size_t>(cinfo->next_scanline) * rowBytes);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

bool IsJpeg(TBytes data) { return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF; }

bool DecodeJpeg(TBytes data, TBitmap& out, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = what;
    return false;
  };
  // Needs the start-of-image marker and at least 4 bytes; the library rejects the rest.
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return fail("not a JPEG file");
  jpeg_decompress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.Pub);
  err.Pub.error_exit = JpegErrorExit;
  err.Pub.output_message = JpegSilent;
  err.Pub.emit_message = JpegEmitMessage;
  jpeg_create_decompress(&cinfo);
  bool ok = JpegReadHeader(&cinfo, &err, data.data(), data.size());
  const int64_t w = ok ? cinfo.image_width : 0, h = ok ? cinfo.image_height : 0;
  // The size is checked before JpegStart, so an oversized header never reaches decompression. This
  // early return destroys the decoder itself.
  if (ok && (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide || w * h > kMaxBitmapPixels)) {
    jpeg_destroy_decompress(&cinfo);
    return fail("picture too large");
  }
  ok = ok && JpegStart(&cinfo, &err);
  std::vector<uint8_t> buf;
  size_t rowBytes = 0;
  if (ok) {
    rowBytes = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    buf.resize(rowBytes * cinfo.output_height);
    ok = JpegReadRows(&cinfo, &err, buf.data(), rowBytes);
  }
  const int comps = ok ? cinfo.output_components : 0;
  const bool cmyk = ok && cinfo.out_color_space == JCS_CMYK;
  // Only CMYK data carrying an Adobe marker is treated as inverted.
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  jpeg_destroy_decompress(&cinfo);
  // The decoder is already destroyed on every path here. A read that completed but met the end of
  // data early is refused as truncated rather than shown padded.
  if (!ok || err.Truncated) return fail(ok ? "truncated JPEG data" : "damaged JPEG data");
  if (!out.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h), TPixelFormat::pf24bit))
    return fail("picture too large");
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = buf.data() + static_cast<size_t>(y) * rowBytes;
    uint8_t* d = out.ScanLine(y);
    for (int32_t x = 0; x < w; ++x, s += comps, d += 3) {
      if (comps == 1) {
        d[0] = d[1] = d[2] = s[0];
      } else if (comps == 3) {
        // The bitmap stores blue, green, red, so RGB samples are reversed.
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      } else {
        // Adobe writes CMYK inverted; plain CMYK is taken as stored.
        int c = inverted ? s[0] : 255 - s[0], m = inverted ? s[1] : 255 - s[1];
        int yy = inverted ? s[2] : 255 - s[2], k = inverted ? s[3] : 255 - s[3];
        // c, m, yy and k hold each ink's complement, so each channel is that complement times k
        // over 255. An Adobe sample of 255 in all four gives 255 * 255 / 255 = 255, which is
        // white.
        d[2] = static_cast<uint8_t>(c * k / 255);
        d[1] = static_cast<uint8_t>(m * k / 255);
        d[0] = static_cast<uint8_t>(yy * k / 255);
      }
    }
  }
  return true;
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bmp, int quality) {
  if (bmp.Empty()) return {};
  // Negative means the default of 75; the rest is clamped, so 0 becomes 1 and 150 becomes 100.
  if (quality < 0) quality = 75;
  quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  const size_t rowBytes = static_cast<size_t>(bmp.Width()) * 3;
  std::vector<uint8_t> rgb(rowBytes * bmp.Height());
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      uint32_t c = bmp.PixelRGB(x, y);
      uint8_t* p = rgb.data() + y * rowBytes + x * 3;
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
    }
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.Pub);
  err.Pub.error_exit = JpegErrorExit;
  err.Pub.output_message = JpegSilent;
  jpeg_create_compress(&cinfo);
  cinfo.image_width = static_cast<JDIMENSION>(bmp.Width());
  cinfo.image_height = static_cast<JDIMENSION>(bmp.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  bool ok = JpegEncodeRows(&cinfo, &err, rgb.data(), rowBytes, quality, &mem, &memSize);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out;
  // jpeg_mem_dest allocates mem. It is copied out only on success and freed on both paths.
  if (ok && mem) out.assign(mem, mem + memSize);
  std::free(mem);
  return out;
}

}  // namespace plat
