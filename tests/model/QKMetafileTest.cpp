/*
 * Checks the metafile graphic and the WMF-to-EMF converter. A placeable WMF built byte by byte
 * converts to an EMF whose records, sizes and text record are checked. WMF data with a bad value
 * or a cut end gives an empty result and an error text. A WMF picture from an RTF corpus file
 * converts, and once drawn into a recording page, its SaveDC and RestoreDC counts balance. An EMF
 * recorded here is kept byte for byte, sized, rendered to a bitmap, and emptied by a cut load.
 */
#include <gtest/gtest.h>

#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"
#include "platform/WmfConverter.h"
#include "suite/model/QKGrHandler.h"
#include "suite/model/QKMetafile.h"
#include "tests/platform/CodecCorpus.h"

namespace {

using namespace plat;

// A placeable WMF: box 0,0 - 1440,720 at `inch` units per inch; a red brush, a
// rectangle, a text with advances, and a pen left undeleted.
std::vector<uint8_t> PlaceableWmf(uint16_t inch) {
  TByteWriter w;
  // These writes fill the 22-byte placeable header: the key, the 0,0–1440,720 box and the units
  // per inch; the 18-byte standard header follows. Its header size field sits at offset 24, its
  // object count of 2 ends at 33, and the first record's size starts at 40.
  w.U32(0x9AC6CDD7);
  w.U16(0);
  w.I16(0);
  w.I16(0);
  w.I16(1440);
  w.I16(720);
  w.U16(inch);
  w.U32(0);
  w.U16(0);  // checksum (not checked)
  w.U16(1);
  w.U16(9);
  w.U16(0x300);
  w.U32(0);
  w.U16(2);
  w.U32(0);
  w.U16(0);
  // A record's size is counted in 16-bit words: 2 for the size, 1 for the function, and 1 per
  // parameter.
  auto rec = [&](uint16_t fn, std::initializer_list<int16_t> params) {
    w.U32(static_cast<uint32_t>(3 + params.size()));
    w.U16(fn);
    for (int16_t p : params) w.I16(p);
  };
  rec(0x02FC, {0, 0x00FF, 0, 0});  // CREATEBRUSHINDIRECT solid red
  rec(0x012D, {0});                // SELECTOBJECT 0
  rec(0x02FA, {0, 1, 0, 0, 0});    // CREATEPENINDIRECT -> slot 1
  rec(0x012D, {1});
  rec(0x041B, {720, 1440, 0, 0});                        // RECTANGLE b r t l
  // The two characters are packed little-endian into one word, 'A' in the low byte.
  rec(0x0A32, {100, 50, 2, 0, 'A' | 'B' << 8, 30, 40});  // EXTTEXTOUT y x n opts "AB" dx
  rec(0x01F0, {0});                                      // DELETEOBJECT 0 (selected: still deleted)
  rec(0x0000, {});
  return w.Data();
}

TEST(QKMetafile, PlaceableWmfConvertsWithItsSizeAndDefaultUnitsPerInch) {
  // Units per inch of 0 are read as 1440. A 1440 x 720 box is then 1 x 0.5 inch: 2540 x 1270 in
  // hundredths of a millimetre and 96 x 48 pixels.
  for (uint16_t inch : {uint16_t{1440}, uint16_t{0}}) {
    TQKMetafileGraphic m;
    ASSERT_TRUE(m.LoadFromBytes(PlaceableWmf(inch))) << inch;
    EXPECT_FALSE(m.Enhanced());
    EXPECT_EQ(m.UnitsPerInch(), 1440) << "0 becomes 1440";
    EXPECT_EQ(m.MMSize(), (TSize{2540, 1270}));
    EXPECT_EQ(m.Width(), 96);
    EXPECT_EQ(m.Height(), 48);
    EXPECT_EQ(m.Extension(), "wmf");
    TEmfReader r;
    ASSERT_TRUE(r.Open(m.Emf()));
    std::vector<uint32_t> types;
    for (const auto& rec : r.Records()) types.push_back(rec.Type);
    // Mapping records come before the drawing records. The second DELETEOBJECT corresponds to the
    // pen the WMF never deletes.
    EXPECT_EQ(types, (std::vector<uint32_t>{EMR_HEADER, EMR_SETMAPMODE, EMR_SETWINDOWORGEX, EMR_SETWINDOWEXTEX,
                                            EMR_SETVIEWPORTORGEX, EMR_SETVIEWPORTEXTEX, EMR_CREATEBRUSHINDIRECT,
                                            EMR_SELECTOBJECT, EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_RECTANGLE,
                                            EMR_EXTTEXTOUTW, EMR_DELETEOBJECT, EMR_DELETEOBJECT, EMR_EOF}));
    TEmfText t;
    // Record 11 is the text; its reference point (50, 100) comes from the record's x = 50, y =
    // 100.
    ASSERT_TRUE(ParseText(r.Records()[11].Data, t));
    EXPECT_EQ(t.Text, u"AB");
    EXPECT_EQ(t.Dx, (std::vector<int32_t>{30, 40}));
    EXPECT_EQ(t.Reference, (TPoint{50, 100}));
  }
  // Through the handler, by recognition.
  std::vector<uint8_t> wmf = PlaceableWmf(0);
  // The handler recognises WMF from the bytes alone.
  auto g = QKGraphicHandler().LoadFromBytes(wmf);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(QKGraphicHandler().GetMetafileMMSize(*g), (TSize{2540, 1270}));
  EXPECT_FALSE(QKGraphicHandler().IsEnhancedMetafile(*g));
}

TEST(QKMetafile, DamagedWmfIsRefused) {
  const std::vector<uint8_t> good = PlaceableWmf(1440);
  // Each case changes one byte of a good WMF at the offsets listed in the header comment.
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
  } cases[] = {
      {"record size beyond the data", 40, 0xFF},
      {"record size below 3 words", 40, 1},
      {"header size not 9 words", 24, 8},
      {"too many objects", 33, 0xFF},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d = good;
    d[c.offset] = c.value;
    std::string error;
    EXPECT_TRUE(ConvertWmfToEmf(d, &error).empty()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // Every truncation of the good data fails to convert.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_TRUE(ConvertWmfToEmf(TBytes(good.data(), n)).empty()) << n;
}

TEST(QKMetafile, CorpusWmfPictureConvertsAndReadsBack) {
  std::vector<uint8_t> wmf =
      codec_corpus::FirstPicture(codec_corpus::CorpusFile("tika/testRTFRegularImages.rtf"), "wmetafile");
  ASSERT_FALSE(wmf.empty());
  ASSERT_TRUE(IsWmf(wmf));
  TQKMetafileGraphic m;
  // The size passed to LoadWmf becomes the metafile's size.
  ASSERT_TRUE(m.LoadWmf(wmf, 5000, 2500));
  EXPECT_EQ(m.MMSize(), (TSize{5000, 2500}));
  TEmfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(m.Emf(), &error)) << error;
  int drawing = 0;
  for (const auto& rec : r.Records())
    drawing += rec.Type == EMR_STRETCHDIBITS || rec.Type == EMR_EXTTEXTOUTW || rec.Type == EMR_POLYGON16 ||
               rec.Type == EMR_RECTANGLE || rec.Type == EMR_POLYLINE16 || rec.Type == EMR_LINETO ||
               rec.Type == EMR_BITBLT || rec.Type == EMR_POLYPOLYGON16 || rec.Type == EMR_ELLIPSE;
  EXPECT_GT(drawing, 0) << DumpEmf(r);

  // Played into a page, it stays a valid, balanced recording.
  TEmfRecordingCanvas page(TSize{800, 600});
  m.Draw(page, TRect{10, 10, 200, 100});
  TEmfReader pr;
  std::vector<uint8_t> out = page.Finish();
  ASSERT_TRUE(pr.Open(out, &error)) << error;
  int saves = 0, restores = 0;
  for (const auto& rec : pr.Records()) {
    saves += rec.Type == EMR_SAVEDC;
    // In EMF a RESTOREDC record holds a negative relative level at offset 8, so its negation
    // counts the levels it restores.
    if (rec.Type == EMR_RESTOREDC) restores += -ReadI32(rec.Data, 8);
  }
  EXPECT_EQ(saves, restores);
}

TEST(QKMetafile, EmfKeepsItsRecordsAndRendersFillsAndBitmaps) {
  // The left half is filled blue and a 1 x 1 green bitmap is stretched over the right half, which
  // the pixel checks at (5,5) and (30,5) read back.
  TEmfRecordingCanvas c(TSize{40, 20});
  c.Brush().Color = clBlue;
  c.FillRect(TRect{0, 0, 20, 20});
  TBitmap px;
  px.SetSize(1, 1, TPixelFormat::pf24bit);
  px.SetPixelRGB(0, 0, RGB(0, 255, 0));
  c.StretchDraw(TRect{20, 0, 40, 20}, px);
  std::vector<uint8_t> emf = c.Finish();
  TQKMetafileGraphic m;
  ASSERT_TRUE(m.LoadFromBytes(emf));
  EXPECT_TRUE(m.Enhanced());
  EXPECT_EQ(m.SaveToBytes(), emf);
  EXPECT_EQ(m.Width(), 40);
  EXPECT_EQ(m.Height(), 20);
  auto bmp = QKGraphicHandler().ToBitmap(m);
  ASSERT_EQ(bmp->Width(), 40);
  EXPECT_EQ(bmp->Bitmap().PixelRGB(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(bmp->Bitmap().PixelRGB(30, 5), RGB(0, 255, 0));
  TQKMetafileGraphic copy(m);
  EXPECT_TRUE(copy.IsEqual(m));
  // Removing the last 4 bytes makes the load fail, and the graphic is left empty.
  std::vector<uint8_t> cut(emf.begin(), emf.end() - 4);
  EXPECT_FALSE(m.LoadFromBytes(cut));
  EXPECT_TRUE(m.IsEmpty());
}

}  // namespace
