// Image and form XObjects: pixel layouts, masks, palettes, reuse by fingerprint, JPEG
// pass-through and its frame scan, checked in the bytes and with qpdf and pdfimages.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "PdfTestUtil.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfJpeg.h"
#include "platform/JpegCodec.h"

using namespace pdftest;

namespace {

// Fills every pixel with rgb + x*7 + y so that neighbouring pixels differ. For example, pixel
// (1,2) of 0x102030 becomes 0x102039. The sum can carry from one channel into the next.
plat::TBitmap Rgb(int w, int h, uint32_t rgb) {
  plat::TBitmap b;
  b.SetSize(w, h, plat::TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelRGB(x, y, rgb + static_cast<uint32_t>(x * 7 + y));
  return b;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  // The search resumes one byte after each hit, so overlapping matches are counted: "aa" occurs
  // twice in "aaa".
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

class PdfImageTest : public ::testing::Test {
 protected:
  // Compression is switched off so that dictionary keys and raw stream bytes can be searched as
  // plain text in the saved file. The page gives the canvas somewhere to draw.
  PdfImageTest() : doc(false, 0, false, nullptr, FixedEnv()) {
    doc.CompressionMethod = cmNone;
    doc.AddPage();
  }
  std::string Save() { return SaveBytes(doc); }
  TPdfDocument doc;
};

TEST_F(PdfImageTest, BitmapDrawnThreeTimesIsStoredOnce) {
  plat::TBitmap logo = Rgb(8, 8, 0x102030);
  TPdfBox at{10, 10, 80, 80};
  // Each call with a box is expected to add one "/PaxImg0 Do" to the content, including the call
  // on the second page. The image object itself must be written only once.
  EXPECT_EQ(doc.CreateOrGetImage(logo, &at), "PaxImg0");
  EXPECT_EQ(doc.CreateOrGetImage(logo, &at), "PaxImg0");
  doc.AddPage();
  EXPECT_EQ(doc.CreateOrGetImage(logo, &at), "PaxImg0");
  std::string pdf = Save();
  EXPECT_EQ(Count(pdf, "/Subtype/Image"), 1u);
  EXPECT_EQ(Count(pdf, "/PaxImg0 Do"), 3u);
  if (HaveTool("pdfimages")) {
    auto path = WriteTemp("reuse.pdf", pdf);
    auto list = RunTool("pdfimages -list '" + path + "'").output;
    std::set<std::string> objects;
    // Captures the last column of each 8x8 rgb row in the pdfimages listing. Three placements that
    // collapse to one distinct value show they all refer to one stored object.
    std::regex row(R"(\n\s*\d+\s+\d+\s+image\s+8\s+8\s+rgb\s+3\s+8\s+\w+\s+\w+\s+(\d+))");
    for (std::sregex_iterator it(list.begin(), list.end(), row), end; it != end; ++it) objects.insert((*it)[1]);
    EXPECT_EQ(objects.size(), 1u) << list;
  }
  if (HaveTool("qpdf")) {
    EXPECT_EQ(QpdfCheck(WriteTemp("reuse2.pdf", pdf)).status, 0);
  }
}

TEST_F(PdfImageTest, ReuseKeyCoversSizeAndTransparentColour) {
  // red and green copy a's pixels and differ only in transparent colour, so each gets its own
  // name. Asking for red again returns PaxImg1.
  plat::TBitmap a = Rgb(4, 4, 0x0000FF), red = a, green = a;
  red.SetTransparentColor(0x0000FF);
  green.SetTransparentColor(0x00FF00);
  EXPECT_EQ(doc.CreateOrGetImage(a), "PaxImg0");
  EXPECT_EQ(doc.CreateOrGetImage(red), "PaxImg1");
  EXPECT_EQ(doc.CreateOrGetImage(green), "PaxImg2");
  EXPECT_EQ(doc.CreateOrGetImage(red), "PaxImg1");
  // Same bytes, other shape: 2 x 8 against 4 x 4 at 32 bits have equal rows in total.
  plat::TBitmap tall, square;
  // Both bitmaps hold 64 pixel bytes (2*8*4 and 4*4*4). Distinct names show that width and height
  // are part of the reuse key, not just the bytes.
  tall.SetSize(2, 8, plat::TPixelFormat::pf32bit);
  square.SetSize(4, 4, plat::TPixelFormat::pf32bit);
  EXPECT_EQ(doc.CreateOrGetImage(tall), "PaxImg3");
  EXPECT_EQ(doc.CreateOrGetImage(square), "PaxImg4");
  // With reuse forced off, identical bitmaps get a fresh name on every call.
  doc.ForceNoBitmapReuse = true;
  EXPECT_EQ(doc.CreateOrGetImage(a), "PaxImg5");
  EXPECT_EQ(doc.CreateOrGetImage(a), "PaxImg6");
  std::string pdf = Save();
  // Colour-key masks are min/max pairs per component, with the low byte of the transparent colour
  // first: 0x0000FF gives [255 255 0 0 0 0].
  EXPECT_NE(pdf.find("/Mask[255 255 0 0 0 0]"), std::string::npos);
  EXPECT_NE(pdf.find("/Mask[0 0 255 255 0 0]"), std::string::npos);
  // An empty bitmap yields an empty name here, while the constructor throws for one (see the last
  // check of PixelLayouts).
  EXPECT_EQ(doc.CreateOrGetImage(plat::TBitmap()), "");
}

TEST_F(PdfImageTest, PixelLayouts) {
  // 32-bit: alpha dropped, no mask even with a transparent colour.
  plat::TBitmap argb;
  argb.SetSize(1, 1, plat::TPixelFormat::pf32bit);
  // Colour 0x332211 is expected in the stream as bytes 11 22 33, low byte first. The 0x80 alpha
  // does not appear in the body.
  argb.SetPixelRGB(0, 0, 0x332211, 0x80);
  argb.SetTransparentColor(0x332211);
  TPdfImage img32(doc, argb);
  EXPECT_FALSE(img32.Attributes().ValueByName("Mask"));
  TPdfMemorySink sink;
  TPdfWrite w(sink, nullptr);
  img32.WriteBodyTo(w);
  EXPECT_NE(w.ToPDFString().find("stream\n\x11\x22\x33\nendstream"), std::string::npos);

  // 4-bit with a 3-entry palette: 8-bit indexed, one byte per pixel, palette padded.
  plat::TBitmap nibble;
  nibble.SetSize(3, 1, plat::TPixelFormat::pf4bit);
  // Only entry 1 is set, so entries 0 and 2 stay zero. Pixel 1 is never set, and the stream is
  // expected to hold indices 01 00 02.
  nibble.Palette().resize(3);
  nibble.Palette()[1] = {0xAB, 0xCD, 0xEF, 0};
  nibble.SetIndex(0, 0, 1);
  nibble.SetIndex(2, 0, 2);
  TPdfImage img4(doc, nibble);
  TPdfMemorySink sink4;
  TPdfWrite w4(sink4, nullptr);
  img4.WriteBodyTo(w4);
  std::string body = w4.ToPDFString();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(body, m, std::regex(R"(/Indexed/DeviceRGB 255 (<[^>]*>))")));
  // 1794 is 256 entries of "RRGGBB " (7 characters each, 1792) plus the two angle brackets. This
  // shows the 3-entry palette padded to 256.
  EXPECT_EQ(m[1].length(), 1794);
  EXPECT_EQ(m[1].str().substr(0, 15), "<000000 ABCDEF ");
  // The explicit length keeps the embedded zero byte; a plain C-string constructor would stop at
  // it.
  EXPECT_NE(body.find(std::string("stream\n\x01\x00\x02\nendstream", 17)), std::string::npos);
  EXPECT_THROW(TPdfImage(doc, plat::TBitmap()), EPdfInvalidValue);
}

TEST_F(PdfImageTest, JpegPassedThroughOrEncoded) {
  std::vector<uint8_t> jpeg = plat::EncodeJpeg(Rgb(16, 8, 0x808080), 90);
  ASSERT_FALSE(jpeg.empty());
  // The encoded bytes are stored unchanged; the full JPEG is later found verbatim in the saved
  // file.
  auto direct = TPdfImage::CreateJpegDirect(doc, jpeg);
  ASSERT_TRUE(direct->Valid());
  EXPECT_EQ(direct->PixelWidth(), 16);
  EXPECT_EQ(direct->Attributes().PdfTextValueByName("ColorSpace"), "DeviceRGB");
  doc.AddXObject("Photo", std::move(direct));
  doc.Canvas().DrawXObject(0, 0, 160, 80, "Photo");
  // From here on, bitmaps are DCT-encoded at quality 75. Together with the passed-through photo,
  // this gives the two DCTDecode filters counted below.
  doc.ForceJPEGCompression = 75;
  EXPECT_EQ(doc.CreateOrGetImage(Rgb(8, 8, 0x102030), nullptr), "PaxImg1");
  std::string pdf = Save();
  EXPECT_EQ(Count(pdf, "/Filter/DCTDecode"), 2u);
  EXPECT_NE(pdf.find(std::string(jpeg.begin(), jpeg.end())), std::string::npos);
  if (HaveTool("pdfimages")) {
    auto list = RunTool("pdfimages -list '" + WriteTemp("jpeg.pdf", pdf) + "'").output;
    EXPECT_NE(list.find("jpeg"), std::string::npos) << list;
  }
  // SOI and EOI with no frame header produce an invalid image that carries no Subtype.
  auto bad = TPdfImage::CreateJpegDirect(doc, std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(bad->Valid());
  EXPECT_FALSE(bad->Attributes().ValueByName("Subtype"));
}

// A JPEG header: SOI, optional segments, then a frame header of `sof` with `n` components.
std::vector<uint8_t> Jpeg(uint8_t sof, uint8_t n, std::vector<uint8_t> before = {}) {
  // The frame length is 8 + 3n (17 for n = 3). It is followed by precision 8, height 20, width 30
  // and n components, each with id i+1, sampling 0x11 and table 0.
  std::vector<uint8_t> d = {0xFF, 0xD8};
  d.insert(d.end(), before.begin(), before.end());
  std::vector<uint8_t> frame = {0xFF, sof, 0, static_cast<uint8_t>(8 + 3 * n), 8, 0, 20, 0, 30, n};
  d.insert(d.end(), frame.begin(), frame.end());
  for (int i = 0; i < n; ++i) d.insert(d.end(), {static_cast<uint8_t>(i + 1), 0x11, 0});
  d.insert(d.end(), {0xFF, 0xD9});
  return d;
}

TEST(PdfJpegFrameTest, FrameScan) {
  // Length 4 covers the two length bytes plus two payload bytes.
  const std::vector<uint8_t> app0 = {0xFF, 0xE0, 0, 4, 1, 2};
  // Length 14 is the two length bytes plus twelve payload bytes.
  const std::vector<uint8_t> adobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2};
  struct {
    std::vector<uint8_t> data;
    bool found;
    int components;
    bool inverted;
  } cases[] = {
      {Jpeg(0xC0, 3, app0), true, 3, false},
      {Jpeg(0xC2, 1, {0xFF, 0xFF}), true, 1, false},  // progressive after a fill byte
      {Jpeg(0xC0, 4, adobe), true, 4, true},          // Adobe CMYK is stored inverted
      {Jpeg(0xC1, 4), true, 4, false},
      {Jpeg(0xC9, 3), false, 0, false},                            // arithmetic coding
      {Jpeg(0xC0, 3, {0xFF, 0xE0, 0, 1, 0, 0}), false, 0, false},  // length below 2
      {Jpeg(0xC0, 3, {0xFF, 0xE0, 0xFF, 0xF0}), false, 0, false},  // segment past the end
      {{0xFF, 0xD8, 0xFF}, false, 0, false},
      {{0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0}, false, 0, false},
  };
  for (auto& c : cases) {
    auto f = PdfJpegFrame(c.data);
    // ASSERT stops at the first case whose found flag disagrees, so the field checks below only
    // run on parsed frames.
    ASSERT_EQ(f.has_value(), c.found);
    if (!f) continue;
    EXPECT_EQ(f->Width, 30);
    EXPECT_EQ(f->Height, 20);
    EXPECT_EQ(f->Components, c.components);
    EXPECT_EQ(f->AdobeInverted, c.inverted);
  }
  TPdfDocument doc(false, 0, false, nullptr, FixedEnv());
  // A four-component frame with the Adobe segment is expected to map to DeviceCMYK with an 8-entry
  // Decode array, one pair per component.
  auto cmyk = TPdfImage::CreateJpegDirect(doc, Jpeg(0xC0, 4, adobe));
  EXPECT_EQ(cmyk->Attributes().PdfTextValueByName("ColorSpace"), "DeviceCMYK");
  ASSERT_TRUE(cmyk->Attributes().PdfArrayByName("Decode"));
  EXPECT_EQ(cmyk->Attributes().PdfArrayByName("Decode")->ItemCount(), 8);
}

TEST_F(PdfImageTest, FormContainerHasFontAndXObjectResources) {
  // The 200x100 size is expected to appear as BBox [0 0 200 100] with an identity Matrix.
  auto form = std::make_unique<TPdfForm>(doc, 200, 100);
  TPdfForm& f = *form;
  TPdfFont& font = doc.RegisterFont(std::make_unique<TPdfFontType1>(doc.Xref(), "Helvetica", nullptr));
  // Registering the font in the form's resources is what should make it appear both there and in
  // the page's font dictionary, hence at least two "/F0 6 0 R".
  f.Fonts().AddRef(font.ShortCut, font.Data());
  f.Writer().Add("0 0 m 200 100 l S\n");
  doc.AddXObject("Pic", std::move(form));
  doc.Canvas().DrawXObject(0, 0, 200, 100, "Pic");
  std::string pdf = Save();
  EXPECT_NE(pdf.find("/BBox[0 0 200 100]"), std::string::npos);
  EXPECT_NE(pdf.find("/Matrix [1 0 0 1 0 0]"), std::string::npos);
  // The page gains an XObject dictionary naming the form.
  EXPECT_NE(pdf.find("/XObject<<"), std::string::npos);
  // The form's fonts reach the page's font resources.
  EXPECT_GE(Count(pdf, "/F0 6 0 R"), 2u);
  if (HaveTool("qpdf")) {
    EXPECT_EQ(QpdfCheck(WriteTemp("form.pdf", pdf)).status, 0);
  }
}

}  // namespace
