/*
 * Tests the picture handler on data built in memory with the platform encoders and an EMF writer.
 * It covers recognising a type from the first bytes of data or a stream, loading each type into
 * its graphic class, resolving class names, and answering transparency, vector, resizing, HTML and
 * extension questions per type. It also covers converting between bitmap, icon and PNG, and taking
 * the single bitmap out of a metafile. GetDataGraphicType, GetStreamGraphicType, Clone and
 * MakeBitmapTransparent are called as statics, and everything else goes through the handler that
 * QKGraphicHandler() returns. A last test replays the damaged files kept in the regress data
 * directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/BmpCodec.h"
#include "platform/DibCodec.h"
#include "platform/EmfRecorder.h"
#include "platform/EmfWriter.h"
#include "platform/IcoCodec.h"
#include "platform/JpegCodec.h"
#include "platform/PngCodec.h"
#include "suite/model/QKGrHandler.h"

namespace {

using namespace plat;

// Resizes head to exactly size bytes, filling any added tail with zeros; a head longer than size
// is cut short.
std::vector<uint8_t> Padded(std::vector<uint8_t> head, size_t size) {
  head.resize(size, 0);
  return head;
}

// Gives size bytes that start with the 32-bit little-endian value 1 and hold " EMF" at offsets 40
// to 43, so the signature is only complete in data of at least 44 bytes.
std::vector<uint8_t> EmfSignature(size_t size) {
  std::vector<uint8_t> b = Padded({1, 0, 0, 0}, size);
  b[40] = ' ';
  b[41] = 'E';
  b[42] = 'M';
  b[43] = 'F';
  return b;
}

// Fills a w by h bitmap so that pixel (x, y) is RGB(x*10, y*10, 200); for example (2, 1) is
// RGB(20, 10, 200), which later tests check again after conversions.
TBitmap Pixels(int w, int h, TPixelFormat f = TPixelFormat::pf24bit) {
  TBitmap b;
  b.SetSize(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelRGB(x, y, RGB(x * 10, y * 10, 200));
  return b;
}

// Writes the length as given rather than the real size of bmp, so tests can make the prefix
// disagree with the bytes that follow.
std::vector<uint8_t> Prefixed(const std::vector<uint8_t>& bmp, uint32_t length) {
  TByteWriter w;
  w.U32(1);
  w.U32(length);
  w.Bytes(bmp);
  return w.Data();
}

// Each head must give qkgtOther at 43 bytes and its own type at 44, so recognition waits for 44
// bytes before matching any signature, even the two-byte BMP one.
TEST(QKGrHandler, RecognisesEachSignatureFrom44Bytes) {
  const std::vector<uint8_t> bmp = EncodeBmp(Pixels(4, 4));
  struct Case {
    const char* name;
    std::vector<uint8_t> head;  // padded to 43 and 44 bytes
    TQKGraphicType type;
  } cases[] = {
      {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, qkgtPNG},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, qkgtJPEG},
      {"BMP", {'B', 'M'}, qkgtBitmap},
      {"TIFF II", {'I', 'I', 42, 0}, qkgtTIFF},
      {"TIFF MM", {'M', 'M', 0, 42}, qkgtTIFF},
      {"II without 42", {'I', 'I', 43, 0}, qkgtOther},
      {"MM without 42", {'M', 'M', 42, 0}, qkgtOther},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a'}, qkgtGIF},
      {"icon", {0, 0, 1, 0, 1, 0}, qkgtIcon},
      {"placeable WMF", {0xD7, 0xCD, 0xC6, 0x9A}, qkgtMetafile},
      {"EMF", EmfSignature(44), qkgtMetafile},
      {"nothing known", {'%', 'P', 'D', 'F'}, qkgtOther},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d43 = Padded(c.head, 43), d44 = Padded(c.head, 44);
    // The 43-byte EMF input is the 44-byte one without its final 'F', so its signature is
    // incomplete.
    if (std::string(c.name) == "EMF") d43.assign(d44.begin(), d44.begin() + 43);
    // Below 44 bytes every head gives qkgtOther, however complete its signature.
    EXPECT_EQ(TQKGraphicHandler::GetDataGraphicType(d43.data(), d43.size()), qkgtOther) << c.name << " at 43 bytes";
    EXPECT_EQ(TQKGraphicHandler::GetDataGraphicType(d44.data(), d44.size()), c.type) << c.name << " at 44 bytes";
  }
  // The length-prefixed bitmap: a 32-bit 1, a 32-bit length of what follows, "BM".
  std::vector<uint8_t> good = Prefixed(bmp, static_cast<uint32_t>(bmp.size()));
  EXPECT_EQ(TQKGraphicHandler::GetDataGraphicType(good.data(), good.size()), qkgtBitmap);
  // A length one larger than the bitmap that follows makes the prefix disagree, so the data is not
  // taken as a bitmap.
  std::vector<uint8_t> wrong = Prefixed(bmp, static_cast<uint32_t>(bmp.size() + 1));
  EXPECT_EQ(TQKGraphicHandler::GetDataGraphicType(wrong.data(), wrong.size()), qkgtOther);
  // 0xFFFFFFF8 + 8 is 0x100000000, which is 0 in 32 bits; recognition must still reject this
  // length rather than let the sum match.
  std::vector<uint8_t> huge = Prefixed(bmp, 0xFFFFFFF8u);  // 32-bit wrap of length + 8
  EXPECT_EQ(TQKGraphicHandler::GetDataGraphicType(huge.data(), huge.size()), qkgtOther);
}

// The stream starts with four junk bytes and is read from offset 4. Recognition must put the
// position back at 4, and loading then starts there and passes over the 8-byte prefix before
// decoding the bitmap.
TEST(QKGrHandler, StreamRecognitionKeepsThePositionAndLoadingSkipsThePrefix) {
  const std::vector<uint8_t> bmp = EncodeBmp(Pixels(5, 3));
  std::vector<uint8_t> data = Prefixed(bmp, static_cast<uint32_t>(bmp.size()));
  std::string bytes = "junk" + std::string(data.begin(), data.end());
  std::istringstream in(bytes);
  in.seekg(4);
  EXPECT_EQ(TQKGraphicHandler::GetStreamGraphicType(in), qkgtBitmap);
  EXPECT_EQ(in.tellg(), 4);
  auto g = QKGraphicHandler().LoadFromStream(in);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->ClassName(), "TBitmap");
  EXPECT_EQ(g->Width(), 5);
  EXPECT_EQ(g->Height(), 3);

  // A length of 7 disagrees with the bitmap size, so LoadFromBytes gives null rather than a partly
  // read picture.
  std::vector<uint8_t> wrong = Prefixed(bmp, 7);
  EXPECT_EQ(QKGraphicHandler().LoadFromBytes(wrong), nullptr);
  // Forty bytes are fewer than the 44 that recognition needs.
  std::istringstream shortStream(std::string(40, 'B'));
  EXPECT_EQ(TQKGraphicHandler::GetStreamGraphicType(shortStream), qkgtOther);
}

// Each encoded type must load into its own class with the width it was encoded at, and Clone must
// give a picture that compares equal to the original.
TEST(QKGrHandler, LoadsEachTypeAndGivesNothingForDamageOrGif) {
  const TBitmap px = Pixels(8, 6);
  const std::vector<uint8_t> png = EncodePng(px), jpeg = EncodeJpeg(px, 80), ico = EncodeIco(px);
  struct Case {
    std::vector<uint8_t> data;
    const char* cls;
  } cases[] = {{png, "TPngImage"}, {jpeg, "TJPEGImage"}, {ico, "TIcon"}, {EncodeBmp(px), "TBitmap"}};
  for (const Case& c : cases) {
    auto g = QKGraphicHandler().LoadFromBytes(c.data);
    ASSERT_NE(g, nullptr) << c.cls;
    EXPECT_STREQ(g->ClassName(), c.cls);
    EXPECT_EQ(g->Width(), 8) << c.cls;
    auto copy = TQKGraphicHandler::Clone(g.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(*g)) << c.cls;
  }
  // Cloning null gives null instead of faulting.
  EXPECT_EQ(TQKGraphicHandler::Clone(nullptr), nullptr);
  // Truncated PNG and JPEG data give no picture (and, under the sanitizers, no leak).
  for (const auto* d : {&png, &jpeg})
    for (size_t n : {size_t{44}, d->size() / 2, d->size() - 1})
      EXPECT_EQ(QKGraphicHandler().LoadFromBytes(TBytes(d->data(), n)), nullptr) << n;
  // GIF is recognised but has no default class.
  std::vector<uint8_t> gif = {'G',  'I',  'F', '8', '9',  'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF,
                              0xFF, 0,    0,   0,   0x2C, 0,   0, 0, 0, 1, 0,    1, 0, 0,    2,
                              2,    0x44, 1,   0,   0x3B, 0,   0, 0, 0, 0, 0,    0, 0, 0};
  EXPECT_EQ(TQKGraphicHandler::GetDataGraphicType(gif.data(), gif.size()), qkgtGIF);
  EXPECT_EQ(QKGraphicHandler().LoadFromBytes(gif), nullptr);
  TQKWICImage wic;
  EXPECT_TRUE(wic.LoadFromBytes(gif)) << "the generic image reads GIF";
  EXPECT_EQ(wic.Extension(), "gif");
}

// Class names are matched without regard to case, so "tpngobject" and "ticon" resolve. TPNGObject
// also maps to the PNG class, and any name outside the graphic classes gives null.
TEST(QKGrHandler, ClassNamesResolveOnlyToTheGraphicClasses) {
  const TQKGraphicHandler& h = QKGraphicHandler();
  EXPECT_EQ(h.GetGraphicClass("tpngobject"), &TQKPngGraphic::Class_);
  EXPECT_EQ(h.GetGraphicClass("TPNGObject"), &TQKPngGraphic::Class_);
  struct Case {
    const char* name;
    const TQKGraphicClass* cls;
  } cases[] = {
      {"TBitmap", &TQKBitmapGraphic::Class_},
      {"ticon", &TQKIconGraphic::Class_},
      {"TMetafile", &TQKMetafileGraphic::Class_},
      {"TJPEGImage", &TQKJpegGraphic::Class_},
      {"TPngImage", &TQKPngGraphic::Class_},
      {"TWICImage", &TQKWICImage::Class_},
      // names of other classes of the suite or the toolkit never create anything
      {"TQKStyle", nullptr},
      {"TFont", nullptr},
      {"TObject", nullptr},
      {"TGraphic", nullptr},
      {"TQKGraphicItemInfo", nullptr},
      {"", nullptr},
      {"TBitmap\0x", &TQKBitmapGraphic::Class_},
  };
  // "TBitmap\0x" is a C string, so the lookup sees only the text before the zero byte, "TBitmap".
  for (const Case& c : cases) EXPECT_EQ(h.GetGraphicClass(c.name), c.cls) << c.name;
  // Each type with a default class creates an empty graphic, while GIF and qkgtOther create
  // nothing.
  for (TQKGraphicType t : {qkgtBitmap, qkgtIcon, qkgtMetafile, qkgtJPEG, qkgtPNG, qkgtTIFF}) {
    auto g = h.CreateGraphicByType(t);
    ASSERT_NE(g, nullptr) << int(t);
    EXPECT_TRUE(g->IsEmpty());
  }
  EXPECT_EQ(h.CreateGraphicByType(qkgtGIF), nullptr);
  EXPECT_EQ(h.CreateGraphicByType(qkgtOther), nullptr);
  EXPECT_TRUE(h.IsJpegClassAssigned());
  EXPECT_TRUE(h.IsPngClassAssigned());
}

TEST(QKGrHandler, AnswersTransparencyVectorResizingAndHtml) {
  const TQKGraphicHandler& h = QKGraphicHandler();
  const TBitmap px = Pixels(4, 1);
  auto png = h.LoadFromBytes(EncodePng(px));
  auto jpeg = h.LoadFromBytes(EncodeJpeg(px, 90));
  auto ico = h.LoadFromBytes(EncodeIco(px));
  TQKBitmapGraphic bmp;
  bmp.Assign(px);
  TQKMetafileGraphic meta;
  TQKWICImage wicJpeg;
  ASSERT_TRUE(wicJpeg.LoadFromBytes(EncodeJpeg(px, 90)));
  struct Case {
    const char* name;
    const TQKGraphic* g;
    bool transparent, vector, resizable, html;
    const char* ext;
    TQKGraphicType type;
  } cases[] = {
      {"png", png.get(), true, false, true, true, "png", qkgtPNG},
      {"jpeg", jpeg.get(), false, false, true, true, "jpg", qkgtJPEG},
      {"icon", ico.get(), true, false, false, false, "ico", qkgtIcon},
      {"bitmap", &bmp, false, false, true, false, "bmp", qkgtBitmap},
      {"metafile", &meta, true, true, true, false, "emf", qkgtMetafile},
      {"generic jpeg", &wicJpeg, false, false, true, true, "jpg", qkgtJPEG},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.g, nullptr) << c.name;
    EXPECT_EQ(h.IsTransparent(*c.g), c.transparent) << c.name;
    EXPECT_EQ(h.IsVectorGraphic(*c.g), c.vector) << c.name;
    EXPECT_EQ(h.IsResizeable(*c.g), c.resizable) << c.name;
    EXPECT_EQ(h.IsHTMLGraphic(*c.g), c.html) << c.name;
    EXPECT_EQ(h.GetGraphicExt(*c.g), c.ext) << c.name;
    EXPECT_EQ(h.GetGraphicType(*c.g), c.type) << c.name;
  }
  // The bitmap that answered opaque in the table above answers transparent once it is assigned a
  // copy with a transparent colour.
  TBitmap t = px;
  t.SetTransparentColor(clRed);
  bmp.Assign(t);
  EXPECT_TRUE(h.IsTransparent(bmp));
  // The scan-line width is the row stride in bytes, also for a single row.
  EXPECT_EQ(h.GetBitmapScanLineWidth(bmp), 12);
  // A graphic that is not a bitmap reports a scan-line width of 0.
  EXPECT_EQ(h.GetBitmapScanLineWidth(*png), 0);
}

TEST(QKGrHandler, ConvertsToBitmapAndPng) {
  const TQKGraphicHandler& h = QKGraphicHandler();
  TQKBitmapGraphic bmp;
  bmp.Assign(Pixels(3, 2));
  auto png = h.BitmapToPng(bmp);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->Bitmap().PixelAlpha(2, 1), 255) << "a 24-bit bitmap becomes an opaque PNG";
  EXPECT_EQ(png->Bitmap().PixelRGB(2, 1), RGB(20, 10, 200));
  TQKPngGraphic reread;
  // Saving and reloading the PNG must give identical pixels.
  ASSERT_TRUE(reread.LoadFromBytes(png->SaveToBytes()));
  EXPECT_EQ(reread.Bitmap().Pixels(), png->Bitmap().Pixels());

  TBitmap withAlpha = Pixels(4, 4, TPixelFormat::pf32bit);
  // One pixel of a 32-bit bitmap gets alpha 0 while the rest keep 255, so IconToPng can be seen to
  // carry alpha through the icon.
  withAlpha.SetPixelRGB(1, 1, RGB(1, 2, 3), 0);
  auto ico = h.LoadFromBytes(EncodeIco(withAlpha));
  ASSERT_NE(ico, nullptr);
  auto icoPng = h.IconToPng(*ico);
  ASSERT_NE(icoPng, nullptr);
  EXPECT_EQ(icoPng->Bitmap().PixelAlpha(1, 1), 0);
  EXPECT_EQ(icoPng->Bitmap().PixelAlpha(0, 0), 255);
  // An empty icon gives no PNG.
  EXPECT_EQ(h.IconToPng(TQKIconGraphic()), nullptr);

  // ToBitmap of a PNG gives 32 bits per pixel, and (2, 3) keeps the colour Pixels gave it, RGB(20,
  // 30, 200).
  auto b = h.ToBitmap(*icoPng);
  EXPECT_EQ(b->Bitmap().BitsPerPixel(), 32);
  EXPECT_EQ(b->Bitmap().PixelRGB(2, 3), RGB(20, 30, 200));
  TBitmap t = Pixels(2, 2);
  // The 24-bit bitmap becomes 32-bit, and the pixel at (1, 1) becomes fully clear.
  TQKGraphicHandler::MakeBitmapTransparent(t);
  EXPECT_EQ(t.BitsPerPixel(), 32);
  EXPECT_EQ(t.PixelAlpha(1, 1), 0);
}

// A metafile for the extraction cases; `draw` adds records after the setup records that
// extraction passes over.
std::unique_ptr<TQKMetafileGraphic> Meta(const std::function<void(TEmfWriter&, TBytes, TBytes)>& draw) {
  TBitmap px = Pixels(3, 3);
  TByteWriter info, bits;
  WriteDib(px, info, bits);
  TEmfWriter w;
  // The map mode, window origin, SAVEDC, stock brush and a blit without a source come before the
  // drawing, and RESTOREDC comes after it, so only the records `draw` adds change what extraction
  // finds.
  w.Fields(EMR_SETMAPMODE, {1});
  w.Point(EMR_SETWINDOWORGEX, TPoint{0, 0});
  w.Fields(EMR_SAVEDC, {});
  w.Fields(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | WHITE_BRUSH});
  w.PatBlt(TRect{}, TRect{0, 0, 3, 3});  // a blit without source
  draw(w, info.Data(), bits.Data());
  // A RESTOREDC value of -1 restores the state that was saved most recently, which pairs it with
  // the SAVEDC above.
  w.Fields(EMR_RESTOREDC, {static_cast<uint32_t>(-1)});
  auto m = std::make_unique<TQKMetafileGraphic>();
  // Whether this load succeeds is not checked here; the first caller asserts that the metafile is
  // not empty.
  m->LoadFromBytes(w.Finish(TRect{0, 0, 2, 2}, TRect{0, 0, 79, 79}, 1, TSize{3, 3}, TSize{1, 1}));
  return m;
}

// Pictures that keep their file's bytes are decoded when their pixels are asked for; the
// thread keeps only the last one decoded. Asking in turn must always give each picture's
// own pixels, copies included, and a picture loaded again must not get the old pixels.
TEST(QKGrHandler, DecodedOnDemandEachPictureGivesItsOwnPixels) {
  TBitmap red = Pixels(3, 2), blue = Pixels(5, 4);
  red.SetPixelRGB(0, 0, RGB(255, 0, 0));
  blue.SetPixelRGB(0, 0, RGB(0, 0, 255));
  TQKPngGraphic a, b;
  ASSERT_TRUE(a.LoadFromBytes(EncodePng(red)));
  ASSERT_TRUE(b.LoadFromBytes(EncodePng(blue)));
  const auto clone = a.Clone();
  const auto* copy = dynamic_cast<const TQKPngGraphic*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(a.Width(), 3);
  EXPECT_EQ(b.Height(), 4);
  // Each round reads a, b and the copy in turn, so every read follows another picture's decode,
  // and a stale decoded result would show up as the wrong corner colour.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(a.Bitmap().PixelRGB(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.Bitmap().PixelRGB(0, 0), RGB(0, 0, 255));
    TBitmap out;
    ASSERT_TRUE(copy->GetPixels(out));
    EXPECT_EQ(out.PixelRGB(0, 0), RGB(255, 0, 0));
  }
  // Loading a again with the blue bytes must change both its corner colour and its width, from 3
  // to 5.
  ASSERT_TRUE(a.LoadFromBytes(EncodePng(blue)));
  EXPECT_EQ(a.Bitmap().PixelRGB(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(a.Width(), 5);
  // A PNG signature with nothing after it fails to load and leaves the picture empty, with no
  // pixels to give rather than the blue ones it held before.
  EXPECT_FALSE(a.LoadFromBytes(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  EXPECT_TRUE(a.IsEmpty());
  TBitmap none;
  EXPECT_FALSE(a.GetPixels(none));
}

// Only a metafile whose drawing is a single STRETCHDIBITS gives a bitmap; added text, a second
// image or no image at all gives null.
TEST(QKGrHandler, ExtractsTheSingleBitmapOfAMetafileOnly) {
  const TQKGraphicHandler& h = QKGraphicHandler();
  auto one = Meta([](TEmfWriter& w, TBytes info, TBytes bits) {
    w.StretchDIBits(TRect{}, TRect{0, 0, 3, 3}, 0, 0, 3, 3, info, bits);
  });
  ASSERT_FALSE(one->IsEmpty());
  auto b = h.ExtractBitmapFromMetafile(*one);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Bitmap().PixelRGB(2, 1), RGB(20, 10, 200));

  auto withText = Meta([](TEmfWriter& w, TBytes info, TBytes bits) {
    w.StretchDIBits(TRect{}, TRect{0, 0, 3, 3}, 0, 0, 3, 3, info, bits);
    w.ExtTextOutW(TRect{}, TPoint{0, 0}, 0, TRect{}, u"x", std::vector<int32_t>{4});
  });
  EXPECT_EQ(h.ExtractBitmapFromMetafile(*withText), nullptr);
  auto two = Meta([](TEmfWriter& w, TBytes info, TBytes bits) {
    w.StretchDIBits(TRect{}, TRect{0, 0, 3, 3}, 0, 0, 3, 3, info, bits);
    w.StretchDIBits(TRect{}, TRect{3, 0, 6, 3}, 0, 0, 3, 3, info, bits);
  });
  EXPECT_EQ(h.ExtractBitmapFromMetafile(*two), nullptr);
  auto none = Meta([](TEmfWriter&, TBytes, TBytes) {});
  EXPECT_EQ(h.ExtractBitmapFromMetafile(*none), nullptr);

  // A truncated record: the metafile does not even load, so nothing is extracted.
  std::vector<uint8_t> bytes = one->SaveToBytes();
  // LoadFromBytes returns false for the shortened data, and extraction from the metafile left
  // unloaded still gives null without a fault.
  bytes.resize(bytes.size() - 40);
  TQKMetafileGraphic cut;
  EXPECT_FALSE(cut.LoadFromBytes(bytes));
  EXPECT_EQ(h.ExtractBitmapFromMetafile(cut), nullptr);
  // A graphic that is not a metafile gives null.
  EXPECT_EQ(h.ExtractBitmapFromMetafile(TQKBitmapGraphic()), nullptr);
}

TEST(QKGrHandler, ABitBltWithASourceBitmapIsNotPassedOver) {
  // BITBLT with a source: build it by hand from a STRETCHDIBITS-free metafile.
  TBitmap px = Pixels(2, 2);
  TByteWriter info, bits;
  WriteDib(px, info, bits);
  TEmfWriter w;
  {
    TByteWriter r;
    r.U32(EMR_BITBLT);
    // The size field starts as 0 and is filled in once the whole record, DIB included, has been
    // written.
    r.U32(0);
    for (int i = 0; i < 4; ++i) r.I32(0);  // bounds
    r.I32(0);
    r.I32(0);
    r.I32(2);
    r.I32(2);
    r.U32(SRCCOPY);
    r.I32(0);
    r.I32(0);
    for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) r.F32(f);
    r.U32(0);
    r.U32(0);
    // The fixed part of the record is 100 bytes: 8 for type and size, 16 for bounds, 16 for the
    // destination, 4 for the raster operation, 8 for the source origin, 24 for the transform, 8
    // for two more fields and 16 for these offsets and sizes. So the bitmap info starts at offset
    // 100 and the bits follow it directly.
    r.U32(100);
    r.U32(static_cast<uint32_t>(info.Size()));
    r.U32(static_cast<uint32_t>(100 + info.Size()));
    r.U32(static_cast<uint32_t>(bits.Size()));
    r.Bytes(info.Data());
    r.Bytes(bits.Data());
    // Offset 4 is the size field, and it gets the full record length.
    r.PatchU32(4, static_cast<uint32_t>(r.Size()));
    w.Raw(r.Data());
  }
  TQKMetafileGraphic m;
  ASSERT_TRUE(m.LoadFromBytes(w.Finish(TRect{0, 0, 1, 1}, TRect{0, 0, 52, 52}, 1, TSize{2, 2}, TSize{1, 1})));
  // A BITBLT that carries a source bitmap is not passed over as setup, so extraction gives null.
  EXPECT_EQ(QKGraphicHandler().ExtractBitmapFromMetafile(m), nullptr);
}

}  // namespace

// Pictures the fuzzer found crashing: each must load, render and play without a fault.
TEST(QKGrHandler, DamagedPicturesRenderAndPlayWithoutFaults) {
  // Files that load to nothing or to an empty picture are skipped, and every other file must draw
  // onto a recording canvas and give a non-empty recording.
  const std::filesystem::path dir = std::filesystem::path(QK_SOURCE_DIR) / "tests/data/regress/picture";
  const TQKGraphicHandler& h = QKGraphicHandler();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TBytes bytes(data.data(), data.size());
    std::unique_ptr<TQKGraphic> g = h.LoadFromBytes(bytes);
    if (!g || g->IsEmpty()) continue;
    TBitmap bmp;
    // Conversion to a bitmap only runs up to 2000 by 2000, so that a huge declared size does not
    // allocate a bitmap as large; drawing runs for every loaded picture.
    if (g->Width() <= 2000 && g->Height() <= 2000) h.AssignToBitmap(*g, bmp);
    TEmfRecordingCanvas page(TSize{800, 600});
    g->Draw(page, TRect{10, 10, 300, 200});
    EXPECT_FALSE(page.Finish().empty());
  }
}
