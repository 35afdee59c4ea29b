/*
 * Tests TEmfReader's checks on a sample metafile that has one text, bitmap, polypolygon, region
 * and comment record between its header and EOF. The intact sample must open and dump as the
 * expected record list. Each damage case copies the sample and changes one field. Open must then
 * fail with a message that contains a given fragment, and must keep no records. Every prefix
 * shorter than the whole file must be refused as well.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/DibCodec.h"
#include "platform/EmfReader.h"
#include "platform/EmfWriter.h"

namespace {

using namespace plat;

// A valid metafile with one record of each variable kind; the damage cases below
// change one field of it.
struct TSample {
  std::vector<uint8_t> Bytes;
  // Each offset is taken with w.Size() before its record is written, so s.Text + 44 addresses byte
  // 44 of the text record.
  size_t Text = 0, Bitmap = 0, Poly = 0, Region = 0, Comment = 0;  // record offsets
};

TSample MakeSample() {
  TEmfWriter w;
  TSample s;
  s.Text = w.Size();
  w.ExtTextOutW(TRect{0, 0, 9, 9}, TPoint{0, 0}, 0, TRect{}, u"ab", std::vector<int32_t>{5, 5});
  TBitmap b;
  b.SetSize(2, 2, TPixelFormat::pf24bit);
  TByteWriter info, bits;
  WriteDib(b, info, bits);
  s.Bitmap = w.Size();
  w.StretchDIBits(TRect{0, 0, 1, 1}, TRect{0, 0, 2, 2}, 0, 0, 2, 2, info.Data(), bits.Data());
  s.Poly = w.Size();
  w.PolyPoly(EMR_POLYPOLYGON16, TRect{}, {2, 1}, {{0, 0}, {1, 1}, {2, 2}});
  s.Region = w.Size();
  w.ExtSelectClipRgn(RGN_COPY, {TRect{0, 0, 5, 5}});
  s.Comment = w.Size();
  const uint8_t c[] = {1, 2, 3};
  w.GdiComment(c);
  s.Bytes = w.Finish(TRect{0, 0, 9, 9}, TRect{0, 0, 100, 100}, 1, TSize{10, 10}, TSize{3, 3});
  return s;
}

// Stores v little-endian at off. off + 4 must lie within b.
void Put32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = (v >> (8 * i)) & 0xFF;
}

TEST(EmfReader, AcceptsTheSampleAndDumpsIt) {
  TSample s = MakeSample();
  TEmfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(s.Bytes, &error)) << error;
  // One line per record, giving its type and its size in bytes, in file order.
  EXPECT_EQ(DumpEmf(r),
            "EMR_HEADER 108 bytes\nEMR_EXTTEXTOUTW 88 bytes\nEMR_STRETCHDIBITS 136 bytes\nEMR_POLYPOLYGON16 52 bytes\n"
            "EMR_EXTSELECTCLIPRGN 64 bytes\nEMR_GDICOMMENT 16 bytes\nEMR_EOF 20 bytes\n");
}

TEST(EmfReader, RefusesDamageWithAMessageNamingTheRecord) {
  const TSample s = MakeSample();
  // Field offsets used in the lambdas: text record character count at 44, string offset at 48 and
  // advance offset at 72. Bitmap record: header offset at 48, bits offset at 56, bits size at 60,
  // with the header itself from 80. Polypolygon: figure count at 24, point count at 28. Region
  // data starts at 16, with its rectangle count 8 bytes in. Comment length is at 8. File header:
  // signature at 40, byte count at 48.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
  } cases[] = {
      {"truncated in the middle", [](auto& b) { b.resize(b.size() - 30); }, "shorter than the header says"},
      {"truncated before EOF", [&](auto& b) { b.resize(s.Comment); }, "shorter than the header says"},
      {"size below 8", [&](auto& b) { Put32(b, s.Text + 4, 4); }, "bad record size"},
      {"size not a multiple of 4", [&](auto& b) { Put32(b, s.Text + 4, 90); }, "bad record size"},
      {"size beyond the data", [&](auto& b) { Put32(b, s.Text + 4, 0x7FFFFFF0); }, "runs past the end"},
      {"no signature", [](auto& b) { Put32(b, 40, 0); }, "damaged header"},
      {"first record not a header", [](auto& b) { Put32(b, 0, EMR_EOF); }, "not an enhanced metafile"},
      {"text count beyond the record", [&](auto& b) { Put32(b, s.Text + 44, 1000); }, "EXTTEXTOUTW"},
      {"text offset beyond the record", [&](auto& b) { Put32(b, s.Text + 48, 0xFFFFFFF0); }, "EXTTEXTOUTW"},
      {"advances beyond the record", [&](auto& b) { Put32(b, s.Text + 72, 88); }, "EXTTEXTOUTW"},
      {"DIB header offset outside", [&](auto& b) { Put32(b, s.Bitmap + 48, 4000); }, "STRETCHDIBITS"},
      {"DIB header inside the fixed part", [&](auto& b) { Put32(b, s.Bitmap + 48, 8); }, "STRETCHDIBITS"},
      {"bit array too short for the rows", [&](auto& b) { Put32(b, s.Bitmap + 60, 8); }, "STRETCHDIBITS"},
      {"bit array offset overflow", [&](auto& b) { Put32(b, s.Bitmap + 56, 0xFFFFFFFC); }, "STRETCHDIBITS"},
      {"DIB header height huge", [&](auto& b) { Put32(b, s.Bitmap + 80 + 8, 0x40000000); }, "STRETCHDIBITS"},
      {"poly counts disagree", [&](auto& b) { Put32(b, s.Poly + 28, 7); }, "POLYPOLYGON16"},
      {"poly figure count huge", [&](auto& b) { Put32(b, s.Poly + 24, 0x40000000); }, "POLYPOLYGON16"},
      {"region count beyond data", [&](auto& b) { Put32(b, s.Region + 16 + 8, 9); }, "EXTSELECTCLIPRGN"},
      {"region size beyond record", [&](auto& b) { Put32(b, s.Region + 8, 4096); }, "EXTSELECTCLIPRGN"},
      {"comment longer than record", [&](auto& b) { Put32(b, s.Comment + 8, 64); }, "GDICOMMENT"},
      {"second header", [&](auto& b) { Put32(b, s.Comment, EMR_HEADER); }, "second header"},
      {"missing EOF",
       [&](auto& b) {
         // The last record is the 20-byte EOF. Retyping it as SAVEDC leaves a file without one.
         Put32(b, b.size() - 20, EMR_SAVEDC);
         // Keeps the header's byte count equal to the data length, so that only the missing EOF is
         // wrong.
         Put32(b, 48, b.size());
       },
       "missing EOF"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = s.Bytes;
    c.damage(b);
    TEmfReader r;
    std::string error;
    EXPECT_FALSE(r.Open(b, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    // A failed Open keeps no records from the part it had read.
    EXPECT_TRUE(r.Records().empty()) << c.name;
  }
}

TEST(EmfReader, EveryPrefixOfAValidFileIsRefusedCleanly) {
  const TSample s = MakeSample();
  // Tries every length from 0 to size - 1, which includes cuts in the middle of fields.
  for (size_t n = 0; n < s.Bytes.size(); ++n) {
    TEmfReader r;
    EXPECT_FALSE(r.Open(TBytes(s.Bytes.data(), n))) << n;
  }
}

}  // namespace
