/*
 * Exercises each picture codec by decoding inputs that are either built byte by byte or encoded
 * from a generated bitmap, then checking size, depth and chosen pixels. MakeDib assembles packed
 * DIBs for each header version the tests cover, and Gradient supplies pictures whose colour and
 * alpha change with position. The damage tests copy a good input, change one field or cut it
 * short, and expect a refusal. TIFF input is written through libtiff to a temporary file in both
 * byte orders. The last test pulls the first PNG or JPEG out of RTF corpus files and only requires
 * that it decodes to a non-empty picture.
 */
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdio>
#include <functional>

#include "platform/BmpCodec.h"
#include "platform/DibCodec.h"
#include "platform/GifCodec.h"
#include "platform/IcoCodec.h"
#include "platform/JpegCodec.h"
#include "platform/PngCodec.h"
#include "platform/TiffCodec.h"
#include "tests/platform/CodecCorpus.h"

namespace {

using namespace plat;

// Red grows with x, green with y, blue stays 128 and alpha is 255 - x, so widths above 256 would
// wrap the alpha. For 64 x 32, pixel (32, 16) is RGB(127, 127, 128), since 32 * 255 / 64 is 127 in
// integer division.
TBitmap Gradient(int w, int h, TPixelFormat f = TPixelFormat::pf32bit) {
  TBitmap b;
  b.SetSize(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelRGB(x, y, RGB(x * 255 / w, y * 255 / h, 128), static_cast<uint8_t>(255 - x));
  return b;
}

// A DIB built field by field: header of `hs` bytes (masks inside it from the V2 header
// on, after it for the 40-byte header), then the colour table (entries given as
// 0x00BBGGRR) and the bits.
std::vector<uint8_t> MakeDib(uint32_t hs, int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
                             const std::vector<uint32_t>& masks, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& bits) {
  TByteWriter o;
  o.U32(hs);
  size_t masksInHeader = 0;
  // The 12-byte core header has 16-bit width and height and nothing after the bit count.
  if (hs == 12) {
    o.U16(static_cast<uint16_t>(w));
    o.U16(static_cast<uint16_t>(h));
    o.U16(1);
    o.U16(bpp);
  } else {
    o.I32(w);
    o.I32(h);
    o.U16(1);
    o.U16(bpp);
    // From 40 bytes on, the header holds compression, then the image size taken from the bits, 8
    // zero bytes, the colour count taken from the palette, and 0 important colours. A 16-byte
    // header stops after the bit count.
    if (hs >= 40) {
      o.U32(compression);
      o.U32(static_cast<uint32_t>(bits.size()));
      o.Zeros(8);
      o.U32(static_cast<uint32_t>(palette.size()));
      o.U32(0);
      // Masks go inside the header only from 52 bytes on: three from 52, four from 56, never more
      // than given. With hs 40 and four masks, all four come after the header, as the V3 case
      // needs.
      if (hs >= 52) masksInHeader = std::min<size_t>(masks.size(), hs >= 56 ? 4 : 3);
      for (size_t i = 0; i < masksInHeader; ++i) o.U32(masks[i]);
    }
    // Pads up to hs. o counts from the start of this DIB, so for hs 124 with four masks the 56
    // bytes written get 68 zero bytes.
    o.Zeros(hs - o.Size());
  }
  // Masks that did not fit inside the header follow it, ahead of the colour table.
  for (size_t i = masksInHeader; i < masks.size(); ++i) o.U32(masks[i]);
  // Entries use the same 0x00BBGGRR value as RGB(), so the first byte written is blue. Core-header
  // tables take three bytes per entry, all others four.
  for (uint32_t c : palette) {
    o.U8((c >> 16) & 0xFF);
    o.U8((c >> 8) & 0xFF);
    o.U8(c & 0xFF);
    if (hs != 12) o.U8(0);
  }
  o.Bytes(bits);
  return o.Data();
}

TEST(DibCodec, ReadsEveryHeaderVersionDepthAndCompression) {
  // Each case decodes a 2 x 2 picture; `check` looks at its top-left and bottom-right
  // pixels (top-left is the last row in a bottom-up file).
  struct Case {
    // Expected pixels come from tracing the bits. In the 1-bit core case the first stored row,
    // 0x40, is the bottom row, so (1, 1) takes palette entry 1 (white). The next row, 0x80, sets
    // (0, 0) to entry 1 too. Every row is padded to 4 bytes.
    const char* name;
    std::vector<uint8_t> dib;
    uint32_t topLeft, bottomRight;
    // The depth of the decoded bitmap. The 16-bit cases expect 24, so 16-bit input comes back
    // widened.
    int bpp;
  } cases[] = {
      {"core header, 1 bit", MakeDib(12, 2, 2, 1, 0, {}, {0x000000, 0xFFFFFF}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
       0xFFFFFF, 0xFFFFFF, 1},
      {"OS/2 16-byte header, 24 bit",
       MakeDib(16, 2, 2, 24, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}), RGB(9, 8, 7),
       RGB(6, 5, 4), 24},
      {"info header, 4 bit", MakeDib(40, 2, 2, 4, 0, {}, {0x0000FF, 0x00FF00}, {0x01, 0, 0, 0, 0x10, 0, 0, 0}),
       RGB(0, 0xFF, 0), RGB(0, 0xFF, 0), 4},
      {"info header, 8 bit top-down", MakeDib(40, 2, -2, 8, 0, {}, {0x112233, 0x445566}, {1, 0, 0, 0, 0, 1, 0, 0}),
       0x445566, 0x445566, 8},
      {"RLE8 with delta and end of line",
       MakeDib(40, 2, 2, 8, 1, {}, {0, 0xABCDEF}, {2, 1, 0, 0, 1, 0, 0, 2, 1, 0, 1, 1, 0, 1}), 0x000000, 0xABCDEF, 8},
      {"RLE4 absolute run",
       MakeDib(40, 2, 2, 4, 2, {}, {0, 0x00FF00, 0x0000FF}, {0, 3, 0x12, 0x00, 0, 0, 2, 0x21, 0, 1}), RGB(0xFF, 0, 0),
       RGB(0xFF, 0, 0), 4},
      {"16 bit default 5-5-5", MakeDib(40, 2, 2, 16, 0, {}, {}, {0x00, 0x7C, 0, 0, 0x1F, 0, 0, 0}), RGB(0, 0, 255),
       RGB(0, 0, 0), 24},
      {"16 bit fields 5-6-5", MakeDib(40, 2, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0, 0, 0, 0, 0xE0, 0x07, 0, 0}),
       RGB(0, 255, 0), RGB(0, 0, 0), 24},
      {"32 bit reserved bytes zero",
       MakeDib(40, 2, 2, 32, 0, {}, {},
               {0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80, 0}),
       RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80), 32},
      {"V5 header with alpha mask",
       MakeDib(124, 2, -2, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
               {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9}),
       RGB(3, 2, 1), RGB(9, 9, 9), 32},
      {"V3 header, 32 bit alpha bit fields",
       MakeDib(40, 2, 2, 32, 6, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {},
               {0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 0, 0, 0, 0}),
       RGB(10, 20, 30), RGB(0, 0, 0), 32},
  };
  // V5 trace: the top-down first pixel 1, 2, 3, 4 reads as 0x04030201. Its masks give red 3, green
  // 2, blue 1 and alpha 4, which matches RGB(3, 2, 1) and the alpha check below.
  for (const Case& c : cases) {
    TBitmap b;
    std::string error;
    ASSERT_TRUE(ReadPackedDib(c.dib, b, &error)) << c.name << ": " << error;
    EXPECT_EQ(b.Width(), 2) << c.name;
    EXPECT_EQ(b.Height(), 2) << c.name;
    EXPECT_EQ(b.BitsPerPixel(), c.bpp) << c.name;
    EXPECT_EQ(b.PixelRGB(0, 0), c.topLeft) << c.name << std::hex << " got " << b.PixelRGB(0, 0);
    EXPECT_EQ(b.PixelRGB(1, 1), c.bottomRight) << c.name << std::hex << " got " << b.PixelRGB(1, 1);
  }
  // cases[9] and cases[8] are the V5 and zero-reserved entries only by their place in the table.
  // Reordering the table changes what these checks test.
  TBitmap v5;
  ASSERT_TRUE(ReadPackedDib(cases[9].dib, v5));
  EXPECT_EQ(v5.PixelAlpha(0, 0), 4);
  TBitmap reserved;
  ASSERT_TRUE(ReadPackedDib(cases[8].dib, reserved));
  EXPECT_EQ(reserved.PixelAlpha(0, 0), 255) << "zero reserved bytes are not alpha";
}

// Each damage goes to a fresh copy of one good 2 x 2 DIB with a 40-byte header and 24 bits per
// pixel. Its 16 bit bytes are two rows of 6 pixel bytes, each padded to 8. In the header, width is
// at 4, height at 8, bit count at 14, compression at 16 and colours used at 32.
TEST(DibCodec, RefusesDamagedHeadersAndShortBits) {
  const std::vector<uint8_t> good = MakeDib(40, 2, 2, 24, 0, {}, {}, std::vector<uint8_t>(16));
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"unknown header size", [](auto& b) { b[0] = 44; }},
      {"header longer than the data", [](auto& b) { b[0] = 124; }},
      {"width 0", [](auto& b) { b[4] = 0; }},
      {"height 0", [](auto& b) { b[8] = 0; }},
      {"bit count 7", [](auto& b) { b[14] = 7; }},
      {"RLE8 with 24 bits", [](auto& b) { b[16] = 1; }},
      {"JPEG inside a DIB", [](auto& b) { b[16] = 4; }},
      {"bits one byte short", [](auto& b) { b.pop_back(); }},
      {"huge picture",
       [](auto& b) {
         // Sets the third byte of width and height, so each becomes 0x7F0002, about 8.3 million.
         b[6] = 0x7F;
         b[10] = 0x7F;
       }},
      {"colour table of a million entries",
       [](auto& b) {
         b[14] = 8;
         // Sets the third byte of the colours-used field at offset 32. That gives 0x100000, or
         // 1048576 entries, for an 8-bit picture.
         b[34] = 0x10;
       }},
  };
  TBitmap b;
  // The undamaged copy must decode, so each failure below comes from its own damage alone.
  ASSERT_TRUE(ReadPackedDib(good, b));
  for (const Case& c : cases) {
    std::vector<uint8_t> d = good;
    c.damage(d);
    TBitmap out;
    std::string error;
    EXPECT_FALSE(ReadPackedDib(d, out, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// Width 5 leaves padding at the end of each row at every depth but 32 bits: 1 of 4 bytes, 3 of 4,
// 5 of 8 and 15 of 16. Pixel (4, 2) is the last pixel of the last row.
TEST(BmpCodec, RoundTripsEveryDepthAndToleratesAWrongBitOffset) {
  for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit,
                         TPixelFormat::pf32bit}) {
    TBitmap src;
    ASSERT_TRUE(src.SetSize(5, 3, f));
    if (src.IsIndexed()) {
      src.Palette()[1] = TPaletteEntry{200, 100, 50, 0};
      src.SetIndex(4, 2, 1);
    } else {
      src.SetPixelRGB(4, 2, RGB(200, 100, 50));
    }
    std::vector<uint8_t> file = EncodeBmp(src);
    TBitmap back;
    ASSERT_TRUE(DecodeBmp(file, back)) << src.BitsPerPixel();
    EXPECT_EQ(back.BitsPerPixel(), src.BitsPerPixel());
    EXPECT_EQ(back.PixelRGB(4, 2), RGB(200, 100, 50)) << src.BitsPerPixel();
    EXPECT_EQ(back.PixelRGB(0, 0), src.PixelRGB(0, 0));
    std::vector<uint8_t> wrong = file;
    // Bytes 10 and 11 hold the low half of the file header's bit offset. The decoder is expected
    // to find the bits without it.
    wrong[10] = wrong[11] = 0;  // bit offset 0
    EXPECT_TRUE(DecodeBmp(wrong, back));
    EXPECT_FALSE(DecodeBmp(TBytes(file.data(), file.size() - 1), back)) << "truncated";
  }
}

// Gradient gives each column its own alpha, so the exact Pixels() match shows that alpha survives
// the round trip.
TEST(PngCodec, RoundTripsAlphaAndRefusesTruncatedOrHugeData) {
  TBitmap src = Gradient(40, 20);
  std::vector<uint8_t> png = EncodePng(src);
  ASSERT_TRUE(IsPng(png));
  TBitmap back;
  std::string error;
  ASSERT_TRUE(DecodePng(png, back, &error)) << error;
  EXPECT_EQ(back.Pixels(), src.Pixels());
  // 8 bytes is the signature alone, and 33 is the signature plus the header chunk. size - 13 drops
  // the 12-byte end chunk and one byte before it.
  for (size_t n : {size_t{8}, size_t{33}, png.size() / 2, png.size() - 13}) {
    EXPECT_FALSE(DecodePng(TBytes(png.data(), n), back)) << n;
  }
  // A header announcing 60000 x 60000 pixels is refused before any allocation.
  std::vector<uint8_t> huge(png.begin(), png.begin() + 33);
  // Width is at 16 and height at 20, both big-endian. Both become 0x0000EA60, which is 60000.
  huge[16] = huge[20] = 0;
  huge[17] = huge[21] = 0;
  huge[18] = huge[22] = 0xEA;
  huge[19] = huge[23] = 0x60;
  // The header chunk's CRC covers its type and 13 data bytes, 17 bytes from offset 12, and is
  // stored big-endian at 29. With the CRC recomputed the chunk stays valid, so only the size can
  // cause the refusal.
  uint32_t crc = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = (crc >> (24 - 8 * i)) & 0xFF;
  huge.insert(huge.end(), png.begin() + 33, png.end());
  EXPECT_FALSE(DecodePng(huge, back, &error));
  EXPECT_EQ(error, "picture too large");
}

TEST(JpegCodec, EncodesAtAQualityAndRefusesTruncatedData) {
  TBitmap src = Gradient(64, 32, TPixelFormat::pf24bit);
  // Encodes the same picture at quality 95 and at quality 10. The lower quality must give the
  // smaller file.
  std::vector<uint8_t> high = EncodeJpeg(src, 95), low = EncodeJpeg(src, 10);
  ASSERT_TRUE(IsJpeg(high));
  EXPECT_LT(low.size(), high.size());
  TBitmap back;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(high, back, &error)) << error;
  EXPECT_EQ(back.Width(), 64);
  EXPECT_EQ(back.Height(), 32);
  // At (32, 16) the source is RGB(127, 127, 128). Each channel may differ by up to 6 after lossy
  // coding.
  uint32_t c = back.PixelRGB(32, 16), e = src.PixelRGB(32, 16);
  EXPECT_NEAR(GetRValue(c), GetRValue(e), 6);
  EXPECT_NEAR(GetGValue(c), GetGValue(e), 6);
  EXPECT_NEAR(GetBValue(c), GetBValue(e), 6);
  for (size_t n : {size_t{2}, size_t{20}, high.size() / 2, high.size() - 2}) {
    EXPECT_FALSE(DecodeJpeg(TBytes(high.data(), n), back, &error)) << n;
  }
  // A buffer of nothing but 0xFF bytes must be refused.
  EXPECT_FALSE(DecodeJpeg(std::vector<uint8_t>(100, 0xFF), back));
}

TEST(IcoCodec, TakesAlphaFromTheImageOrTheMaskAndReadsPngIcons) {
  // Pixel (3, 3) gets alpha 0, so the exact round trip shows that transparency survives.
  TBitmap src = Gradient(16, 16);
  src.SetPixelRGB(3, 3, RGB(1, 2, 3), 0);
  std::vector<uint8_t> ico = EncodeIco(src);
  ASSERT_TRUE(IsIco(ico));
  TBitmap back;
  std::string error;
  ASSERT_TRUE(DecodeIco(ico, back, &error)) << error;
  EXPECT_EQ(back.Pixels(), src.Pixels());

  // An 8-bit icon has no alpha: its AND mask decides.
  TBitmap idx;
  idx.SetSize(8, 8, TPixelFormat::pf8bit);
  idx.Palette()[0] = TPaletteEntry{255, 0, 0, 0};
  TByteWriter info, bits;
  WriteDib(idx, info, bits);
  // Offset 8 of the info header is the height. An icon image counts both the image and its AND
  // mask, so 8 rows become 16.
  info.PatchU32(8, 16);
  // The AND mask has 8 rows of 4 bytes each: one bit per pixel, with 8 pixels padded to a 4-byte
  // row.
  std::vector<uint8_t> mask(32, 0);
  mask[28] = 0x80;  // bottom-up: the last mask row is the top row; pixel (0, 0) transparent
  TByteWriter f;
  // The directory holds reserved 0, type 1 and one image. The entry then holds 8 x 8, no colour
  // count, reserved 0, one plane, 8 bits, the image size, and offset 22, which is the 6-byte
  // directory plus the 16-byte entry.
  f.U16(0);
  f.U16(1);
  f.U16(1);
  f.U8(8);
  f.U8(8);
  f.U8(0);
  f.U8(0);
  f.U16(1);
  f.U16(8);
  f.U32(static_cast<uint32_t>(info.Size() + bits.Size() + mask.size()));
  f.U32(22);
  f.Bytes(info.Data());
  f.Bytes(bits.Data());
  f.Bytes(mask);
  ASSERT_TRUE(DecodeIco(f.Data(), back, &error)) << error;
  EXPECT_EQ(back.PixelAlpha(0, 0), 0);
  EXPECT_EQ(back.PixelAlpha(1, 0), 255);
  // No pixel of idx was set, so the test expects each one to read as palette entry 0.
  EXPECT_EQ(back.PixelRGB(1, 0), RGB(255, 0, 0));

  // A PNG stored as the icon image.
  std::vector<uint8_t> png = EncodePng(src);
  TByteWriter p;
  // Uses the same directory layout, now for a 16 x 16, 32-bit entry whose image data is the PNG
  // itself.
  p.U16(0);
  p.U16(1);
  p.U16(1);
  p.U8(16);
  p.U8(16);
  p.U8(0);
  p.U8(0);
  p.U16(1);
  p.U16(32);
  p.U32(static_cast<uint32_t>(png.size()));
  p.U32(22);
  p.Bytes(png);
  ASSERT_TRUE(DecodeIco(p.Data(), back));
  EXPECT_EQ(back.Pixels(), src.Pixels());

  // Bytes 18 and 19 are the low half of the entry's image offset field, which lies 12 bytes into
  // the entry that starts at 6.
  std::vector<uint8_t> bad = ico;
  bad[18] = 0xFF;  // image offset far outside
  bad[19] = 0xFF;
  EXPECT_FALSE(DecodeIco(bad, back));
  // 20 bytes end inside the directory entry, which needs 22 bytes.
  EXPECT_FALSE(DecodeIco(TBytes(ico.data(), 20), back));
}

TEST(GifCodec, ReadsTheFirstImageWithTransparency) {
  // 1 x 1 pixel, colour 0 white, colour 1 black, graphic control extension.
  std::vector<uint8_t> gif = {'G',  'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0xFF, 0xFF,
                              0xFF, 0,   0,   0,   0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0,    0,
                              0,    0,   1,   0,   1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
  TBitmap b;
  std::string error;
  ASSERT_TRUE(DecodeGif(gif, b, &error)) << error;
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.PixelAlpha(0, 0), 0) << "index 0 is the transparent colour";
  gif[22] = 0;  // no transparency
  ASSERT_TRUE(DecodeGif(gif, b));
  // With transparency off, index 0 comes back as opaque white, the first colour of the table.
  EXPECT_EQ(b.PixelRGB(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(b.PixelAlpha(0, 0), 255);
  // 30 bytes stop well before the trailer and must be refused.
  EXPECT_FALSE(DecodeGif(TBytes(gif.data(), 30), b));
}

// libtiff's mode letters l and b choose little- and big-endian output, so the decoder sees both
// byte orders.
TEST(TiffCodec, ReadsBothByteOrders) {
  for (const char* mode : {"wl", "wb"}) {
    std::string path = std::string(QK_BINARY_DIR) + "/codec-test-" + mode + ".tif";
    TIFF* t = TIFFOpen(path.c_str(), mode);
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Two RGB pixels: red, then blue.
    uint8_t row[6] = {255, 0, 0, 0, 0, 255};
    TIFFWriteScanline(t, row, 0, 0);
    // The file is complete only after TIFFClose writes it out.
    TIFFClose(t);
    std::string data = codec_corpus::ReadFile(path);
    // The file is removed before the assertions, so a failing ASSERT cannot leave it behind.
    std::remove(path.c_str());
    TBytes bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    ASSERT_TRUE(IsTiff(bytes)) << mode;
    TBitmap b;
    std::string error;
    ASSERT_TRUE(DecodeTiff(bytes, b, &error)) << mode << error;
    EXPECT_EQ(b.PixelRGB(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.PixelRGB(1, 0), RGB(0, 0, 255));
    // first(size - 10) drops the last 10 bytes, and the result must be refused.
    EXPECT_FALSE(DecodeTiff(bytes.first(bytes.size() - 10), b)) << mode;
  }
}

TEST(Codecs, DecodeThePicturesOfTheRtfCorpus) {
  using codec_corpus::CorpusFile;
  using codec_corpus::FirstPicture;
  struct Case {
    const char* file;
    const char* kind;
  } cases[] = {
      {"osxcart/RtfInterpreterTest_19.rtf", "pngblip"},
      {"rtfjs/simplepng/source.rtf", "pngblip"},
      {"pandoc/image.rtf", "jpegblip"},
      {"tika/testRTFRegularImages.rtf", "jpegblip"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pic = FirstPicture(CorpusFile(c.file), c.kind);
    ASSERT_FALSE(pic.empty()) << c.file;
    TBitmap b;
    std::string error;
    // The kind string both finds the picture group and picks the decoder.
    bool ok = std::string(c.kind) == "pngblip" ? DecodePng(pic, b, &error) : DecodeJpeg(pic, b, &error);
    EXPECT_TRUE(ok) << c.file << ": " << error;
    EXPECT_GT(b.Width(), 0) << c.file;
    EXPECT_GT(b.Height(), 0) << c.file;
  }
}

}  // namespace
