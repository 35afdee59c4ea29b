/*
 * Reads and writes device-independent bitmaps. ReadDibInfo checks the header alone and fills a
 * TDibInfo whose sizes say where masks, colour table and bits begin. ReadDib repeats that check on
 * its info bytes, sizes the output and copies the palette, then does one of three things: copies
 * indexed rows, runs DecodeRle, or converts 16-, 24- and 32-bit pixels through TMask channel
 * extractors. ReadPackedDib splits one buffer at InfoBytes() and passes both parts to ReadDib.
 * WriteDib emits a 40-byte header, a four-byte-per-entry colour table and bottom-up rows.
 */
#include "platform/DibCodec.h"

#include <algorithm>
#include <bit>

namespace plat {

namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
// A colour table never has more entries than an 8-bit index can reach; larger counts
// in a header are damage.
constexpr uint32_t kMaxColorTable = 256;

// Stores the message only when the caller asked for one and returns false, so each check can end
// with return Fail(...).
bool Fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

// Any other size ReadDibInfo accepts (16 to 124) counts as an OS/2 header, which may only carry
// BI_RGB, RLE8 or RLE4.
bool IsWindowsHeader(uint32_t size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

// Shift is the mask's lowest set bit and Max the top value of its field; Get rescales the field to
// 0..255 with rounding. For red 0x7C00, Shift is 10 and Max 31, so a field of 16 gives (16*255 +
// 15) / 31 = 132 and 31 gives 255. An absent mask has Max 0 and reads as 0.
struct TMask {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TMask(uint32_t m = 0) : Mask(m) {
    if (m == 0) return;
    Shift = std::countr_zero(m);
    uint32_t v = m >> Shift;
    // Only the contiguous low run counts; a mask with holes is read as its low run.
    int bits = std::countr_one(v);
    Max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  }
  uint8_t Get(uint32_t px) const {
    if (Max == 0) return 0;
    uint64_t v = (px >> Shift) & Max;
    return static_cast<uint8_t>((v * 255 + Max / 2) / Max);
  }
};

// Decodes RLE8 or RLE4 runs into an indexed bitmap whose rows are stored from the top;
// `bottomUp` tells how the file counts rows. Writes outside the bitmap are dropped;
// the loop ends at the end of data, the end-of-bitmap escape, or the last row.
void DecodeRle(TBytes data, bool rle4, TBitmap& out) {
  const int32_t w = out.Width(), h = out.Height();
  int64_t x = 0, y = 0;  // y counts from the bottom
  size_t i = 0;
  auto put = [&](uint8_t v) {
    // Row y from the bottom is row h-1-y of the top-down bitmap; x advances even for dropped
    // pixels, so later pixels keep their columns.
    if (x >= 0 && x < w && y >= 0 && y < h) out.SetIndex(static_cast<int32_t>(x), static_cast<int32_t>(h - 1 - y), v);
    ++x;
  };
  while (i + 1 < data.size() && y < h) {
    uint8_t n = data[i], v = data[i + 1];
    i += 2;
    if (n > 0) {
      // An encoded run repeats v n times; in RLE4 v holds two pixels, used alternately high nibble
      // first.
      for (int k = 0; k < n && x < w; ++k) put(rle4 ? ((k & 1) ? v & 0x0F : v >> 4) : v);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++y;
    } else if (v == 1) {  // end of bitmap
      break;
    } else if (v == 2) {  // delta
      // The delta bytes are unsigned, so a delta only moves right and to later rows.
      if (i + 1 >= data.size()) break;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {  // absolute run of v pixels, padded to a 16-bit boundary
      size_t bytes = rle4 ? (v + 1u) / 2 : v;
      if (!Fits(data.size(), i, bytes)) break;
      for (int k = 0; k < v; ++k) put(rle4 ? ((k & 1) ? data[i + k / 2] & 0x0F : data[i + k / 2] >> 4) : data[i + k]);
      // Data advances by the run's byte count rounded up to even: five RLE4 pixels take 3 bytes
      // and consume 4.
      i += (bytes + 1) & ~size_t{1};
    }
  }
}

}  // namespace

bool ReadDibInfo(TBytes h, TDibInfo& info, std::string* error) {
  info = TDibInfo{};
  if (h.size() < 4) return Fail(error, "DIB header truncated");
  uint32_t hs = ReadU32(h, 0);
  // 12 is the core header; every other accepted size is at least 16, enough for width, height,
  // planes and bit count.
  if (hs != 12 && (hs < 16 || hs > 124)) return Fail(error, "unknown DIB header size");
  if (!Fits(h.size(), 0, hs)) return Fail(error, "DIB header truncated");
  info.HeaderSize = hs;
  uint16_t planes;
  if (hs == 12) {
    info.Width = ReadU16(h, 4);
    info.Height = ReadU16(h, 6);
    planes = ReadU16(h, 8);
    info.BitCount = ReadU16(h, 10);
    info.PaletteEntrySize = 3;
  } else {
    info.Width = ReadI32(h, 4);
    info.Height = ReadI32(h, 8);
    planes = ReadU16(h, 12);
    info.BitCount = ReadU16(h, 14);
    // A short OS/2 header can end before the compression and colour-count fields, which then
    // default to BI_RGB and 0.
    info.Compression = hs >= 20 ? ReadU32(h, 16) : BI_RGB;
    info.ColorsUsed = hs >= 36 ? ReadU32(h, 32) : 0;
  }
  (void)planes;  // some writers leave it 0; the bit count decides
  const uint16_t bc = info.BitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return Fail(error, "unsupported bit count");
  // INT32_MIN is refused because ReadDib negates the height for top-down rows and its negation
  // does not fit.
  if (info.Width <= 0 || info.Height == 0 || info.Height == INT32_MIN) return Fail(error, "bad DIB dimensions");
  const uint32_t c = info.Compression;
  if (!IsWindowsHeader(hs) && c > BI_RLE4) return Fail(error, "unsupported OS/2 compression");
  if (c == BI_RLE8 && bc != 8) return Fail(error, "RLE8 needs 8 bits per pixel");
  if (c == BI_RLE4 && bc != 4) return Fail(error, "RLE4 needs 4 bits per pixel");
  if ((c == BI_RLE8 || c == BI_RLE4) && info.Height < 0) return Fail(error, "top-down RLE bitmap");
  if ((c == BI_BITFIELDS || c == BI_ALPHABITFIELDS) && bc != 16 && bc != 32)
    return Fail(error, "bit fields need 16 or 32 bits");
  if (c != BI_RGB && c != BI_RLE8 && c != BI_RLE4 && c != BI_BITFIELDS && c != BI_ALPHABITFIELDS)
    return Fail(error, "unsupported DIB compression");
  // Only the 40-byte header keeps the masks after itself; larger headers hold them inside, so
  // MasksSize stays 0.
  if (hs == 40 && c == BI_BITFIELDS) info.MasksSize = 12;
  if (hs == 40 && c == BI_ALPHABITFIELDS) info.MasksSize = 16;
  // A zero count means the full table (2, 16 or 256 entries); a count beyond the bit depth is kept
  // up to 256 so the whole table is skipped in a packed DIB. Larger depths may also carry a
  // counted, unused table.
  if (bc <= 8) {
    if (info.ColorsUsed == 0 || info.ColorsUsed > (1u << bc)) {
      if (info.ColorsUsed > kMaxColorTable) return Fail(error, "colour table too large");
      if (info.ColorsUsed == 0) info.ColorsUsed = 1u << bc;
    }
  } else if (info.ColorsUsed > kMaxColorTable) {
    return Fail(error, "colour table too large");
  }
  return true;
}

bool ReadDib(TBytes infoBytes, TBytes bits, TBitmap& out, std::string* error) {
  TDibInfo info;
  if (!ReadDibInfo(infoBytes, info, error)) return false;
  const bool topDown = info.Height < 0;
  const int32_t w = info.Width, h = topDown ? -info.Height : info.Height;
  const uint16_t bc = info.BitCount;
  const TPixelFormat fmt = bc <= 8    ? static_cast<TPixelFormat>(bc)
                           : bc == 32 ? TPixelFormat::pf32bit
                                      : TPixelFormat::pf24bit;
  if (static_cast<int64_t>(w) * h > kMaxBitmapPixels || w > kMaxBitmapSide || h > kMaxBitmapSide)
    return Fail(error, "picture too large");
  const int64_t stride = BytesPerScanline(w, bc);
  const bool rle = info.Compression == BI_RLE8 || info.Compression == BI_RLE4;
  // RLE input has no fixed length and DecodeRle bounds its own reads, so only uncompressed bits
  // must cover every row.
  if (!rle && stride * h > static_cast<int64_t>(bits.size())) return Fail(error, "DIB bits truncated");
  if (!out.SetSize(w, h, fmt)) return Fail(error, "picture too large");

  if (bc <= 8) {
    // Entries missing from a short colour table stay black.
    const uint32_t es = info.PaletteEntrySize;
    // File entries are blue, green, red, reserved (three bytes in core headers); the loop stops at
    // the bitmap's palette size or the end of the info bytes.
    for (uint32_t i = 0; i < info.ColorsUsed && i < out.Palette().size(); ++i) {
      size_t off = info.HeaderSize + info.MasksSize + static_cast<size_t>(i) * es;
      if (!Fits(infoBytes.size(), off, es)) break;
      out.Palette()[i] = TPaletteEntry{infoBytes[off + 2], infoBytes[off + 1], infoBytes[off], 0};
    }
    if (rle) {
      DecodeRle(bits, info.Compression == BI_RLE4, out);
    } else {
      for (int32_t y = 0; y < h; ++y) {
        // The output row y comes from the same file row in a top-down picture and from the
        // mirrored row in a bottom-up one.
        int32_t src = topDown ? y : h - 1 - y;
        std::copy_n(bits.data() + static_cast<size_t>(src) * stride, out.RowStride(), out.ScanLine(y));
      }
    }
    return true;
  }

  TMask r, g, b, a;
  bool hasAlpha = false;
  if (info.Compression == BI_BITFIELDS || info.Compression == BI_ALPHABITFIELDS) {
    const size_t mo = 40;  // masks follow the 40-byte part in every header layout
    if (!Fits(infoBytes.size(), mo, 12)) return Fail(error, "DIB masks truncated");
    r = TMask(ReadU32(infoBytes, mo));
    g = TMask(ReadU32(infoBytes, mo + 4));
    b = TMask(ReadU32(infoBytes, mo + 8));
    // The alpha mask at byte 52 exists for BI_ALPHABITFIELDS and for headers of 56 bytes or more.
    bool alphaPresent = info.Compression == BI_ALPHABITFIELDS || info.HeaderSize >= 56;
    if (alphaPresent && Fits(infoBytes.size(), mo + 12, 4)) a = TMask(ReadU32(infoBytes, mo + 12));
    hasAlpha = a.Mask != 0;
  } else if (bc == 16) {
    r = TMask(0x7C00);
    g = TMask(0x03E0);
    b = TMask(0x001F);
  }

  bool anyAlpha = false;
  for (int32_t y = 0; y < h; ++y) {
    int32_t srcRow = topDown ? y : h - 1 - y;
    const uint8_t* s = bits.data() + static_cast<size_t>(srcRow) * stride;
    uint8_t* d = out.ScanLine(y);
    if (bc == 24) {
      std::copy_n(s, static_cast<size_t>(w) * 3, d);
    } else if (bc == 32 && info.Compression == BI_RGB) {
      std::copy_n(s, static_cast<size_t>(w) * 4, d);
      for (int32_t x = 0; x < w; ++x) anyAlpha |= d[x * 4 + 3] != 0;
    } else {
      const int step = bc / 8;
      const int outStep = bc == 32 ? 4 : 3;
      for (int32_t x = 0; x < w; ++x) {
        uint32_t px = step == 2 ? static_cast<uint32_t>(s[x * 2] | s[x * 2 + 1] << 8)
                                : static_cast<uint32_t>(s[x * 4] | s[x * 4 + 1] << 8 | s[x * 4 + 2] << 16 |
                                                        static_cast<uint32_t>(s[x * 4 + 3]) << 24);
        uint8_t* p = d + static_cast<size_t>(x) * outStep;
        p[0] = b.Get(px);
        p[1] = g.Get(px);
        p[2] = r.Get(px);
        if (outStep == 4) p[3] = hasAlpha ? a.Get(px) : 255;
      }
    }
  }
  // A 32-bit BI_RGB picture whose fourth bytes are all zero carries no alpha: the
  // bytes are reserved there, and reading them as alpha would make it invisible.
  if (bc == 32 && info.Compression == BI_RGB && !anyAlpha)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) out.ScanLine(y)[x * 4 + 3] = 255;
  return true;
}

bool ReadPackedDib(TBytes data, TBitmap& out, std::string* error) {
  TDibInfo info;
  if (!ReadDibInfo(data, info, error)) return false;
  // The bits begin right after the header, masks and colour table.
  uint64_t off = info.InfoBytes();
  if (off > data.size()) return Fail(error, "DIB colour table truncated");
  return ReadDib(data.first(off), data.subspan(off), out, error);
}

void WriteDib(const TBitmap& bmp, TByteWriter& info, TByteWriter& bits) {
  const int32_t w = bmp.Width(), h = bmp.Height();
  const uint32_t colors = bmp.IsIndexed() ? static_cast<uint32_t>(bmp.Palette().size()) : 0;
  info.U32(40);
  info.I32(w);
  info.I32(h);
  info.U16(1);
  info.U16(static_cast<uint16_t>(bmp.BitsPerPixel()));
  info.U32(BI_RGB);
  info.U32(static_cast<uint32_t>(static_cast<int64_t>(bmp.RowStride()) * h));
  info.I32(3780);  // 96 dpi in pixels per metre
  info.I32(3780);
  info.U32(colors);
  info.U32(0);
  for (uint32_t i = 0; i < colors; ++i) {
    const TPaletteEntry& e = bmp.Palette()[i];
    info.U8(e.Blue);
    info.U8(e.Green);
    info.U8(e.Red);
    info.U8(0);
  }
  // Rows go out from the last scan line up, the order a positive height declares.
  for (int32_t y = h - 1; y >= 0; --y) bits.Bytes(TBytes(bmp.ScanLine(y), bmp.RowStride()));
}

}  // namespace plat
