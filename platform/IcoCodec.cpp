/*
 * Reads and writes icon files. DecodeIco scans the directory, picks one entry by size and depth,
 * and hands its bytes to the PNG decoder or to DecodeIconDib. DecodeIconDib rewrites the DIB
 * header to half height, decodes the colour rows through ReadDib, and then applies the AND mask
 * unless a 32-bit image carries its own alpha. EncodeIco goes the other way, writing one 32-bit
 * DIB entry whose mask comes from zero alpha.
 */
#include "platform/IcoCodec.h"

#include "platform/DibCodec.h"
#include "platform/PngCodec.h"

namespace plat {

namespace {

bool Fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

// Decodes an icon DIB: the header's height covers colour rows and mask rows.
bool DecodeIconDib(TBytes dib, TBitmap& out, std::string* error) {
  TDibInfo info;
  if (!ReadDibInfo(dib, info, error)) return false;
  if (info.Height <= 0 || info.Compression != 0) return Fail(error, "unsupported icon image");
  const int32_t w = info.Width, h = info.Height / 2;
  if (h == 0) return Fail(error, "bad icon dimensions");
  const uint64_t tableEnd = info.InfoBytes();
  // The header and colour table are copied below, so they must lie inside the data; their size is
  // also capped at 64 KiB.
  if (tableEnd > dib.size() || tableEnd > 0x10000) return Fail(error, "icon colour table truncated");
  // Decode the colour rows as an ordinary DIB of half the height.
  std::vector<uint8_t> header(dib.begin(), dib.begin() + static_cast<ptrdiff_t>(tableEnd));
  // Bytes 8 to 11 are the little-endian height of a BITMAPINFOHEADER; for h = 16 they become 0x10,
  // 0, 0, 0.
  header[8] = h & 0xFF;
  header[9] = (h >> 8) & 0xFF;
  header[10] = (h >> 16) & 0xFF;
  header[11] = (h >> 24) & 0xFF;
  // A 12-byte core header keeps its height as 16 bits at offset 6.
  if (info.HeaderSize == 12) {
    header[6] = h & 0xFF;
    header[7] = (h >> 8) & 0xFF;
  }
  TBytes bits = dib.subspan(tableEnd);
  TBitmap colour;
  if (!ReadDib(header, bits, colour, error)) return false;
  TBitmap result = colour.BitsPerPixel() == 32 ? std::move(colour) : colour.ConvertedTo(TPixelFormat::pf32bit);
  bool hasAlpha = false;
  // Only a 32-bit image is examined for alpha. One pixel below 255 is enough to ignore the mask,
  // while an all-opaque 32-bit image still takes its transparency from the mask.
  if (info.BitCount == 32)
    for (int32_t y = 0; y < h && !hasAlpha; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (result.PixelAlpha(x, y) != 255) {
          hasAlpha = true;
          break;
        }
  // The AND mask (1 bit per pixel, bottom-up) follows the colour rows; a missing mask
  // leaves the picture opaque.
  const uint64_t colourBytes = static_cast<uint64_t>(BytesPerScanline(w, info.BitCount)) * h;
  const uint64_t maskStride = BytesPerScanline(w, 1);
  // The mask is applied only when Fits accepts mask rows of maskStride * h bytes after the colour
  // bytes.
  if (!hasAlpha && Fits(bits.size(), colourBytes, maskStride * h)) {
    TBytes mask = bits.subspan(colourBytes);
    for (int32_t y = 0; y < h; ++y) {
      // Mask rows are stored bottom-up, so screen row y reads stored row h - 1 - y.
      const uint8_t* row = mask.data() + (h - 1 - y) * maskStride;
      // Bits run most significant first: x = 10 reads bit 5 of byte 1. A set bit clears the alpha
      // byte of the 32-bit pixel.
      for (int32_t x = 0; x < w; ++x)
        if ((row[x >> 3] >> (7 - (x & 7))) & 1) result.ScanLine(y)[x * 4 + 3] = 0;
    }
  }
  out = std::move(result);
  return true;
}

}  // namespace

bool IsIco(TBytes data) {
  return data.size() >= 6 && ReadU16(data, 0) == 0 && ReadU16(data, 2) == 1 && ReadU16(data, 4) > 0;
}

bool DecodeIco(TBytes data, TBitmap& out, std::string* error) {
  if (!IsIco(data)) return Fail(error, "not an icon file");
  const uint16_t count = ReadU16(data, 4);
  if (count > kMaxIconEntries) return Fail(error, "too many icon entries");
  if (!Fits(data.size(), 6, count * 16u)) return Fail(error, "icon directory truncated");
  int best = -1;
  int64_t bestScore = -1;
  for (int i = 0; i < count; ++i) {
    size_t e = 6 + i * 16u;
    // A width or height byte of 0 stands for 256.
    int w = data[e] ? data[e] : 256, h = data[e + 1] ? data[e + 1] : 256;
    int bpp = ReadU16(data, e + 6);
    uint32_t size = ReadU32(data, e + 8), off = ReadU32(data, e + 12);
    // Entries with an empty byte range, or one Fits rejects, are skipped.
    if (size == 0 || !Fits(data.size(), off, size)) continue;
    // Each pixel of area weighs 64 ahead of depth: 32x32 at 32 bpp scores 65568, while 48x48 at 8
    // bpp scores 147464. Ties keep the earlier entry because the comparison is strict.
    int64_t score = static_cast<int64_t>(w) * h * 64 + bpp;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  if (best < 0) return Fail(error, "no icon image inside the data");
  size_t e = 6 + best * 16u;
  TBytes image = data.subspan(ReadU32(data, e + 12), ReadU32(data, e + 8));
  if (IsPng(image)) return DecodePng(image, out, error);
  return DecodeIconDib(image, out, error);
}

std::vector<uint8_t> EncodeIco(const TBitmap& src) {
  TBitmap bmp = src.BitsPerPixel() == 32 ? src : src.ConvertedTo(TPixelFormat::pf32bit);
  const int32_t w = bmp.Width(), h = bmp.Height();
  TByteWriter info, bits;
  WriteDib(bmp, info, bits);
  // The icon DIB header declares twice the height: colour rows plus mask rows.
  info.PatchU32(8, static_cast<uint32_t>(h * 2));
  const int64_t maskStride = BytesPerScanline(w, 1);
  // Mask rows are emitted bottom-up, one bit per pixel padded to whole scanlines; zero alpha sets
  // the bit.
  for (int32_t y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(maskStride), 0);
    for (int32_t x = 0; x < w; ++x)
      if (bmp.PixelAlpha(x, y) == 0) row[x >> 3] |= 0x80 >> (x & 7);
    bits.Bytes(row);
  }
  TByteWriter file;
  file.U16(0);
  file.U16(1);
  file.U16(1);
  // Sizes of 256 or more are stored as 0, the directory's code for 256.
  file.U8(w >= 256 ? 0 : static_cast<uint8_t>(w));
  file.U8(h >= 256 ? 0 : static_cast<uint8_t>(h));
  file.U8(0);
  file.U8(0);
  file.U16(1);
  file.U16(32);
  file.U32(static_cast<uint32_t>(info.Size() + bits.Size()));
  // The image starts right after the 6-byte header and the single 16-byte entry.
  file.U32(22);
  file.Bytes(info.Data());
  file.Bytes(bits.Data());
  return std::move(file.Data());
}

}  // namespace plat
