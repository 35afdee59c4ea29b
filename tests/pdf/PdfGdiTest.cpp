// The metafile translation: pages recorded on the recording canvas and replayed into
// PDF content, checked in the content-stream bytes and with qpdf, pdfinfo, pdftotext
// and pdfimages.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "PdfTestUtil.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocumentGDI.h"
#include "pdf/PdfEmfEnumerator.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfGdiText.h"
#include "pdf/PdfPageRecording.h"
#include "pdf/PdfStream.h"
#include "pdf/PdfTrueTypeFont.h"
#include "platform/CodePages.h"
#include "platform/EmfRecorder.h"
#include "platform/FontService.h"
#include "platform/JpegCodec.h"

using namespace pdftest;

namespace {

constexpr TSize kPage{794, 1123};  // A4 at 96 pixels per inch

// Occurrences of an operator line ending ("q\n", " re\n") in a content stream.
int Count(const std::string& s, const std::string& what) {
  // Counts a match only at the start of a line, except when the pattern starts with a space. In
  // that case every match counts, so " re\n" finds operators after their operands.
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
    if (at == 0 || s[at - 1] == '\n' || what[0] == ' ') ++n;
  return n;
}

// True when every prefix has at least as many "q" as "Q" and the totals agree.
bool Balanced(const std::string& content) {
  // Reads the stream line by line. A "Q" with no open "q" fails at once; otherwise the depth must
  // end at zero.
  int depth = 0;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(start, end - start);
    if (line == "q") ++depth;
    if (line == "Q" && --depth < 0) return false;
    start = end + 1;
  }
  return depth == 0;
}

// Callers pass negative heights. -16 px becomes a 12 pt font and -160 px becomes 120 pt, as the
// expected "120 Tf" shows.
TLogFont Arial(int32_t height) {
  TLogFont f;
  f.lfHeight = height;
  f.lfFaceName = u"Arial";
  return f;
}

// Records a page with `draw`, translates it onto a fresh page and gives the content
// stream.
class PdfGdiTest : public ::testing::Test {
 protected:
  // No compression, so the content streams can be searched as text. The fixture's page is the
  // target of Render until a test adds another.
  PdfGdiTest() : service(plat::TFontService::Default()), doc(false, 0, false, nullptr, FixedEnv()) {
    doc.CompressionMethod = cmNone;
    doc.AddPage();
  }
  // The recording canvas writes metafile records into its own buffer; Finish returns the bytes.
  std::vector<uint8_t> Record(const std::function<void(plat::TEmfRecordingCanvas&)>& draw) {
    plat::TEmfRecordingCanvas c(kPage, 96, &service);
    draw(c);
    return c.Finish();
  }
  // Appends to the current page's content and returns all of it. Tests add a page first when they
  // need only one drawing's output.
  std::string Render(const std::vector<uint8_t>& emf, TPdfRenderOptions options = {}) {
    PdfRenderMetaFile(doc.Canvas(), plat::TBytes(emf.data(), emf.size()), kPage, options, service);
    return doc.Canvas().Contents()->Writer().ToPDFString();
  }
  std::string Draw(const std::function<void(plat::TEmfRecordingCanvas&)>& draw, TPdfRenderOptions options = {}) {
    return Render(Record(draw), options);
  }
  plat::TFontService& service;
  TPdfDocumentGDI doc;
};

TEST_F(PdfGdiTest, PathsAndFills) {
  struct TCase {
    const char* name;
    std::function<void(plat::TEmfRecordingCanvas&)> draw;
    std::vector<std::string> expected;  // in this order
    std::vector<std::string> absent;
  };
  // Expected strings must appear in the listed order, each after the end of the previous match.
  const std::vector<TCase> cases = {
      {"polyline: open, stroked",
       [](auto& c) {
         // Pixels become points at 0.75 with y flipped from the 842 pt page top. For example, (10,
         // 10) gives 7.5 and 842 − 7.5 = 834.5.
         c.Polyline({{10, 10}, {50, 10}, {50, 50}});
       },
       {"7.5 834.5 m\n", "37.5 834.5 l\n", "37.5 804.5 l\n", "S\n"},
       {"h\n"}},
      {"polygon with brush and pen: closed, filled and stroked",
       [](auto& c) {
         c.Brush().Color = clRed;
         c.Polygon({{10, 10}, {50, 10}, {50, 50}});
       },
       {"1 0 0 rg\n", " m\n", " l\n", " l\n", "h\nB\n"},
       {}},
      {"fill: the brush's colour, a normalised rectangle",
       [](auto& c) {
         c.Brush().Color = clBlue;
         // 101 × 41 px gives 75.75 × 30.75 pt, placed at 842 − 30.75 = 811.25.
         c.FillRect(TRect{0, 0, 101, 41});
       },
       {"n\n", "0 0 1 rg\n", "0 811.25 75.75 30.75 re\n", "f\n"},
       {}},
      {"fill: a one-pixel bar keeps its pixel (a 0.75 pt border is no hairline)",
       [](auto& c) {
         c.Brush().Color = clBlack;
         // The one-pixel height stays 0.75 pt instead of shrinking to a hairline.
         c.FillRect(TRect{0, 0, 100, 1});
       },
       {"0 841.25 75 0.75 re\n", "f\n"},
       {}},
      {"line: moved, drawn and stroked at once",
       [](auto& c) {
         // Each LineTo is stroked as its own path. The second one starts with "m" at the first
         // one's end.
         c.MoveTo({0, 0});
         c.LineTo({100, 0});
         c.LineTo({100, 100});
       },
       {"0 842 m\n", "75 842 l\n", "S\n", "75 842 m\n", "75 767 l\n", "S\n"},
       {}},
      {"world transform: scale 2 and offset",
       [](auto& c) {
         c.Brush().Color = clBlack;
         // Scale 2 and offset 10 px: the 11 px square becomes 22 px at x = 10. That is 16.5 pt
         // wide at 7.5 pt, and y = 842 − 16.5 = 825.5.
         c.SetWorldTransform(plat::TXForm{2, 0, 0, 2, 10, 0});
         c.FillRect(TRect{0, 0, 11, 11});
       },
       {"7.5 825.5 16.5 16.5 re\n"},
       {}},
      {"world transform under a window origin: the origin moves the result once, unscaled",
       [](auto& c) {
         c.Brush().Color = clBlack;
         // The world transform gives (10, 0). The window origin of −100 then adds 100 px on both
         // axes, unscaled. That makes x = 110 px = 82.5 pt and y = 842 − 75 − 16.5 = 750.5.
         c.SetWindowOrg(TPoint{-100, -100});
         c.SetWorldTransform(plat::TXForm{2, 0, 0, 2, 10, 0});
         c.FillRect(TRect{0, 0, 11, 11});
       },
       {"82.5 750.5 16.5 16.5 re\n"},
       {}},
      {"dashed pen",
       [](auto& c) {
         c.Pen().Style = plat::TPenStyle::psDash;
         c.Polyline({{0, 0}, {10, 0}});
       },
       {"[4 4 ] 0 d\n", "1 J\n"},
       {}},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    doc.AddPage();
    const std::string content = Draw(tc.draw);
    size_t at = 0;
    for (const std::string& e : tc.expected) {
      size_t found = content.find(e, at);
      ASSERT_NE(found, std::string::npos) << "missing \"" << e << "\" in\n" << content;
      at = found + e.size();
    }
    // Forbidden strings may not appear anywhere in the content.
    for (const std::string& a : tc.absent) EXPECT_EQ(content.find(a), std::string::npos) << content;
    EXPECT_TRUE(Balanced(content)) << content;
  }
}

TEST_F(PdfGdiTest, PolyPolygonClosesEachFigureAndFillsEvenOdd) {
  auto emf = Record([](plat::TEmfRecordingCanvas& c) {
    // Stock objects are selected directly: a black brush and no pen, so the figures are filled but
    // never stroked.
    c.Writer().Fields(plat::EMR_SELECTOBJECT, {plat::ENHMETA_STOCK_OBJECT | plat::BLACK_BRUSH});
    c.Writer().Fields(plat::EMR_SELECTOBJECT, {plat::ENHMETA_STOCK_OBJECT | plat::NULL_PEN});
    // Two figures of three points each: an outer triangle and an inner one.
    c.Writer().PolyPoly(plat::EMR_POLYPOLYGON16, TRect{0, 0, 40, 40}, {3, 3},
                        {{0, 0}, {40, 0}, {0, 40}, {10, 10}, {20, 10}, {10, 20}});
  });
  const std::string content = Render(emf);
  EXPECT_EQ(Count(content, " m\n"), 2) << content;
  EXPECT_EQ(Count(content, " l\n"), 6) << content;  // two points and the way back, twice
  // Even-odd filling leaves the inner triangle as a hole in the outer one.
  EXPECT_NE(content.find("f*\n"), std::string::npos) << content;
}

// Clips end with the device-context state that made them, and the colours written
// inside the clip's q/Q pair are written again after it: nothing is drawn in a
// colour the PDF state no longer has.
TEST_F(PdfGdiTest, ClipsEndWithTheirStateAndCachesFollowQ) {
  const std::string content = Draw([](plat::TEmfRecordingCanvas& c) {
    c.Brush().Color = clRed;
    c.SaveDC();
    const TRect clip{10, 10, 50, 50};
    c.SelectClipRect(&clip);
    // Fills the clip with red and writes text in blue inside it. After RestoreDC both must be set
    // again, because "Q" drops them.
    c.FillRect(TRect{0, 0, 100, 100});
    c.SetTextColor(clBlue);
    c.SetFont(Arial(-16));
    c.TextOut({12, 12}, u"clip");
    c.RestoreDC(-1);
    // 200–300 px gives 150 pt, and 842 − 300 × 0.75 = 617.
    c.FillRect(TRect{200, 200, 300, 300});
    c.SetFont(Arial(-16));
    c.SetTextColor(clBlue);
    c.TextOut({200, 400}, u"after");
  });
  EXPECT_TRUE(Balanced(content)) << content;
  // The clip: q, the rectangle, W n; closed before the second fill.
  const size_t clip = content.find("W\nn\n");
  const size_t closeQ = content.find("Q\n", clip);
  const size_t second = content.find("150 617 75 75 re\n");
  ASSERT_NE(clip, std::string::npos) << content;
  ASSERT_NE(second, std::string::npos) << content;
  EXPECT_LT(closeQ, second) << content;
  // Colour and font written inside the clip are written again after it.
  EXPECT_EQ(Count(content, "1 0 0 rg\n"), 2) << content;
  EXPECT_EQ(Count(content, "0 0 1 rg\n"), 2) << content;
  EXPECT_EQ(Count(content, " Tf\n"), 2) << content;
}

TEST_F(PdfGdiTest, IntersectClipWritesOnlyAfterARegion) {
  // An intersection with no region selected yet writes no clip.
  auto content = Draw([](plat::TEmfRecordingCanvas& c) { c.IntersectClipRect(TRect{0, 0, 50, 50}); });
  EXPECT_EQ(content.find("W\n"), std::string::npos) << content;
  content = Draw([](plat::TEmfRecordingCanvas& c) {
    c.SaveDC();
    // A copied region opens a clip, and the intersection after it writes a second one. Both "W"
    // must close with the restore.
    c.Writer().ExtSelectClipRgn(plat::RGN_COPY, {TRect{0, 0, 100, 100}});
    c.Writer().Rect(plat::EMR_INTERSECTCLIPRECT, TRect{0, 0, 50, 50});
    c.RestoreDC(-1);
  });
  EXPECT_EQ(Count(content, "W\n"), 2) << content;
  EXPECT_TRUE(Balanced(content)) << content;
}

TEST_F(PdfGdiTest, TextFittedToItsAdvances) {
  struct TCase {
    // The drawing adds the extra width to the last advance. For example, at 1.05 a natural width
    // of 1000 units gains 50.
    double widen;  // recorded width / natural width
    const char* text;
    std::regex expected;
    std::regex absent;
  };
  // With no extra width the font size is used unchanged. Widened text with no space uses
  // horizontal scaling; widened text with a space uses word spacing. Each value is reset after its
  // "ET".
  const std::vector<TCase> cases = {
      {1.0, "Hello", std::regex(R"(/F\d+ 120 Tf\n)"), std::regex(R"(Tw\n)")},
      {1.05, "Hello", std::regex(R"(10[45](\.\d+)? Tz\n[^]*ET\n100 Tz\n)"), std::regex(R"(Tw\n)")},
      {1.05, "Hel lo", std::regex(R"(\d+(\.\d+)? Tw\n[^]*ET\n0 Tw\n)"), std::regex(R"(Tz\n)")},
  };
  for (const TCase& tc : cases) {
    SCOPED_TRACE(tc.text);
    doc.AddPage();
    const std::string content = Draw([&](plat::TEmfRecordingCanvas& c) {
      c.SetFont(Arial(-160));
      std::u16string text = plat::Utf8ToUtf16(tc.text);
      std::vector<int32_t> dx = c.TextAdvances(text);
      int64_t natural = 0;
      for (int32_t d : dx) natural += d;
      dx.back() += static_cast<int32_t>(natural * (tc.widen - 1) + 0.5);
      c.ExtTextOut({100, 100}, 0, nullptr, text, dx.data());
    });
    EXPECT_TRUE(std::regex_search(content, tc.expected)) << content;
    EXPECT_FALSE(std::regex_search(content, tc.absent)) << content;
    EXPECT_NE(content.find("BT\n"), std::string::npos);
  }
}

// The word spacing and horizontal scaling in force at each "BT", following q/Q as a
// PDF reader does.
std::vector<std::pair<double, double>> SpacingAtEachText(const std::string& content) {
  // Starts at the PDF defaults: word spacing 0 and horizontal scaling 100. A "q" copies the
  // current pair and a "Q" drops it, never popping the base entry.
  std::vector<std::pair<double, double>> stack{{0, 100}}, out;
  std::istringstream in(content);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "q") stack.push_back(stack.back());
    if (line == "Q" && stack.size() > 1) stack.pop_back();
    if (line == "BT") out.push_back(stack.back());
    // Takes the last word of a line as the operator and parses the number before it as the
    // operand.
    const size_t sp = line.rfind(' ');
    if (sp == std::string::npos) continue;
    const std::string op = line.substr(sp + 1);
    if (op == "Tw") stack.back().first = std::stod(line.substr(0, sp));
    if (op == "Tz") stack.back().second = std::stod(line.substr(0, sp));
  }
  return out;
}

// A justified text inside its own clip leaves nothing behind for the texts after it.
TEST_F(PdfGdiTest, SpacingOfAClippedTextEndsWithItsClip) {
  for (double widen : {1.05, 1.3}) {
    SCOPED_TRACE(widen);
    doc.AddPage();
    TPdfRenderOptions options;
    const std::string content = Draw([&](plat::TEmfRecordingCanvas& c) {
      c.SetFont(Arial(-160));
      // At 1.05 the text has a space and gets word spacing. At 1.3 it has none and gets horizontal
      // scaling.
      const std::u16string text = widen < 1.1 ? u"Hel lo" : u"Hello";
      std::vector<int32_t> dx = c.TextAdvances(text);
      int64_t natural = 0;
      for (int32_t d : dx) natural += d;
      std::vector<int32_t> wide = dx;
      wide.back() += static_cast<int32_t>(natural * (widen - 1) + 0.5);
      const TRect clip{0, 0, 700, 400};
      // The justified text is clipped, so its spacing is set inside the clip's "q"/"Q" pair.
      c.ExtTextOut({100, 100}, plat::ETO_CLIPPED, &clip, text, wide.data());
      // Natural advances and no spaces: no word spacing of its own.
      const std::vector<int32_t> plain = c.TextAdvances(u"Hello");
      c.ExtTextOut({100, 300}, 0, nullptr, u"Hello", plain.data());
    });
    const auto spacing = SpacingAtEachText(content);
    ASSERT_EQ(spacing.size(), 2u) << content;
    // The first text must carry its own spacing. The second, drawn after the clip, must see the
    // defaults again, with horizontal scaling allowed to stray by 1.5.
    EXPECT_TRUE(spacing[0].first > 0 || spacing[0].second > 101) << content;
    EXPECT_EQ(spacing[1].first, 0) << content;
    EXPECT_NEAR(spacing[1].second, 100, 1.5) << content;
    EXPECT_TRUE(Balanced(content)) << content;
  }
}

TEST_F(PdfGdiTest, ExactPositioningPlacesEveryCharacter) {
  TPdfRenderOptions options;
  // Places every character on its own, so three characters give three text objects.
  options.TextPositioning = tpExactTextCharacterPositining;
  const std::string content = Draw(
      [](plat::TEmfRecordingCanvas& c) {
        c.SetFont(Arial(-16));
        const int32_t dx[] = {20, 20, 20};
        c.ExtTextOut({0, 0}, 0, nullptr, u"abc", dx);
      },
      options);
  EXPECT_EQ(Count(content, "BT\n"), 3) << content;
  // The second character starts 20 px = 15 pt to the right.
  EXPECT_NE(content.find("15 "), std::string::npos) << content;  // second character 20 px = 15 pt on
}

TEST_F(PdfGdiTest, RotatedFontWritesATextMatrix) {
  const std::string content = Draw([](plat::TEmfRecordingCanvas& c) {
    TLogFont f = Arial(-16);
    // Escapement is in tenths of a degree, so 900 gives a quarter turn. The text matrix then
    // starts 0 1 −1 0.
    f.lfEscapement = 900;
    c.SetFont(f);
    c.TextOut({100, 500}, u"up");
  });
  EXPECT_TRUE(std::regex_search(content, std::regex(R"(\n0 1 -1 0 [-\d.]+ [-\d.]+ Tm\n)"))) << content;
}

TEST_F(PdfGdiTest, EightBitTextIsConvertedFromItsCodePage) {
  plat::TEmfText t;
  t.Text = {0xE1, 0xE2};
  t.Dx = {5, 6};
  // Converts single-byte text through the given code page.
  PdfWidenAnsiText(t, 1253);
  EXPECT_EQ(t.Text, u"\u03B1\u03B2");
  t.Text = {0x82, 0xA0, 0x41};  // Shift-JIS: one double-byte character, then 'A'
  t.Dx = {8, 8, 7};
  PdfWidenAnsiText(t, 932);
  EXPECT_EQ(t.Text, u"\u3042A");
  // The two bytes of the double-byte character merge into one character, and their advances add
  // up: 8 + 8 = 16.
  EXPECT_EQ(t.Dx, (std::vector<int32_t>{16, 7}));
}

TEST_F(PdfGdiTest, SaveStackOverflowAndUnderflowFailButStayBalanced) {
  // 32 saves are more than the translation allows, and a restore with nothing saved has nothing to
  // restore. Both must throw. The clip region selected first leaves a "q" open when the failure
  // happens, and the check after the throw requires it closed.
  for (int saves : {32, 0}) {
    SCOPED_TRACE(saves);
    doc.AddPage();
    auto emf = Record([&](plat::TEmfRecordingCanvas& c) {
      c.Writer().ExtSelectClipRgn(plat::RGN_COPY, {TRect{0, 0, 10, 10}});
      for (int i = 0; i < saves; ++i) c.Writer().Fields(plat::EMR_SAVEDC, {});
      if (saves == 0) c.Writer().Fields(plat::EMR_RESTOREDC, {static_cast<uint32_t>(-1)});
    });
    EXPECT_THROW(Render(emf), EPdfError);
    EXPECT_TRUE(Balanced(doc.Canvas().Contents()->Writer().ToPDFString()));
  }
  // 31 saves are allowed.
  doc.AddPage();
  auto emf = Record([](plat::TEmfRecordingCanvas& c) {
    for (int i = 0; i < 31; ++i) c.Writer().Fields(plat::EMR_SAVEDC, {});
  });
  EXPECT_NO_THROW(Render(emf));
}

TEST_F(PdfGdiTest, ZeroWindowExtentDividesNothing) {
  const std::string content = Draw([](plat::TEmfRecordingCanvas& c) {
    // With a zero window extent, the scale from window to viewport has no valid value.
    c.Writer().Fields(plat::EMR_SETMAPMODE, {8});
    c.Writer().Point(plat::EMR_SETWINDOWEXTEX, TPoint{0, 0});
    c.Writer().Point(plat::EMR_SETVIEWPORTEXTEX, TPoint{10, 10});
    c.Writer().Fields(plat::EMR_SELECTOBJECT, {plat::ENHMETA_STOCK_OBJECT | plat::BLACK_BRUSH});
    c.Writer().Rect(plat::EMR_RECTANGLE, TRect{0, 0, 11, 11});
    TLogFont f = Arial(-16);
    c.SetFont(f);
    c.TextOut({0, 0}, u"x");
  });
  // The rectangle still lands at a finite, fixed place. No "nan" or "inf" may be written as a
  // number.
  EXPECT_NE(content.find("0 834.5 7.5 7.5 re\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("nan"), std::string::npos);
  EXPECT_EQ(content.find("inf"), std::string::npos);
}

TEST_F(PdfGdiTest, BitmapBecomesAClippedImage) {
  plat::TBitmap bmp;
  ASSERT_TRUE(bmp.SetSize(2, 2, plat::TPixelFormat::pf24bit));
  bmp.SetPixelRGB(0, 0, 0x0000FF);
  // A stretched bitmap is written as an image placed under its own clip.
  const std::string content = Draw([&](plat::TEmfRecordingCanvas& c) { c.StretchDraw(TRect{10, 10, 110, 60}, bmp); });
  EXPECT_NE(content.find(" Do\n"), std::string::npos) << content;
  EXPECT_NE(content.find("W\nn\n"), std::string::npos) << content;
  EXPECT_TRUE(Balanced(content));
}

TEST(PdfPageRecording, RoundTripAndDamage) {
  std::vector<uint8_t> data(5000);
  // A repeating pattern that the packer can shrink.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 13);
  const std::string packed = PdfPackRecording(data);
  EXPECT_LT(packed.size(), data.size());
  EXPECT_EQ(PdfUnpackRecording(packed), data);
  // Flipping one bit at the start, in the first bytes, in the middle or at the end must be
  // detected.
  for (size_t at : {size_t{0}, size_t{5}, size_t{20}, packed.size() - 1}) {
    std::string bad = packed;
    bad[at] = static_cast<char>(bad[at] ^ 0x40);
    EXPECT_THROW(PdfUnpackRecording(bad), EPdfError) << at;
  }
  // A cut-short recording must be refused as well.
  EXPECT_THROW(PdfUnpackRecording(packed.substr(0, 6)), EPdfError);
}

// The whole document: pages recorded, kept compressed and translated at save time.
class PdfDocumentGDITest : public ::testing::Test {
 protected:
  // Draws on the document's recording canvas. Pages are translated only when the document is
  // saved.
  PdfDocumentGDITest() : doc(false, 0, false, nullptr, FixedEnv()) { doc.CompressionMethod = cmNone; }
  void Text(int32_t x, int32_t y, std::u16string_view text) {
    auto& c = doc.VCLCanvas();
    c.SetFont(Arial(-16));
    c.TextOut({x, y}, text);
  }
  TPdfDocumentGDI doc;
};

TEST_F(PdfDocumentGDITest, PagesTextDestinationsAndLinks) {
  doc.AddPage();
  EXPECT_EQ(doc.VCLCanvasSize().cx, 793);  // MulDiv(595, 96, 72)
  Text(100, 100, u"First page");
  doc.CreateBookMark(700, "chapter");
  doc.VCLCanvas().MoveTo({0, 200});
  const std::string mark = PdfGdiCommentData(pgcBookmark, "from-comment");
  // A bookmark passed as a comment takes its place from the canvas position at that moment, y =
  // 200 px.
  doc.VCLCanvas().GdiComment(plat::TBytes(reinterpret_cast<const uint8_t*>(mark.data()), mark.size()));
  auto& c = doc.VCLCanvas();
  for (int i = 0; i < 4; ++i) c.SaveDC();
  c.SetWorldTransform(plat::TXForm{1, 0, 0, 1, 0, 50});
  Text(100, 150, u"Shifted");
  // Restoring to save 1 pops all four saves, removing the 50 px shift for the drawing that
  // follows.
  c.RestoreDC(1);
  doc.AddPage();
  Text(100, 100, u"Second page");
  const std::string link = PdfGdiLinkComment(pgcLink, TRect{100, 100, 200, 120}, "chapter");
  doc.VCLCanvas().GdiComment(plat::TBytes(reinterpret_cast<const uint8_t*>(link.data()), link.size()));
  // A link made directly to the destination that the comment created.
  doc.CreateLink(TPdfRect{10, 10, 50, 50}, "from-comment");

  const std::string bytes = SaveBytes(doc);
  const std::string path = WriteTemp("gdi.pdf", bytes);
  if (!HaveTool("qpdf")) GTEST_SKIP() << "qpdf not installed";
  auto check = QpdfCheck(path);
  EXPECT_EQ(check.status, 0) << check.output;
  auto info = RunTool("pdfinfo '" + path + "'").output;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  auto text = RunTool("pdftotext -layout '" + path + "' -").output;
  const size_t first = text.find("First page"), shifted = text.find("Shifted"), second = text.find("Second page");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(shifted, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, shifted);
  EXPECT_LT(shifted, second);
  // Content streams stay balanced.
  size_t at = 0;
  int streams = 0;
  // Searches the saved bytes for stream bodies; 7 skips "stream\n". Only bodies containing text
  // count, one per page.
  while ((at = bytes.find("stream\n", at)) != std::string::npos) {
    size_t end = bytes.find("\nendstream", at);
    const std::string body = bytes.substr(at + 7, end - at - 7);
    if (body.find("BT\n") != std::string::npos) {
      ++streams;
      EXPECT_TRUE(Balanced(body)) << body;
    }
    at = end;
  }
  EXPECT_EQ(streams, 2);
  // Links to the named destinations, as qpdf reads them: both reach page 1, the one made
  // from the comment at the position the comment was recorded at.
  const char* script =
      "import json,sys\n"
      "d=json.load(sys.stdin)['qpdf'][1]\n"
      "def val(x):\n"
      "  if isinstance(x,str) and ('obj:'+x) in d: return d['obj:'+x]['value']\n"
      "  return x\n"
      "root=val(d['trailer']['value']['/Root'])\n"
      "arr=val(val(val(root.get('/Names',{})).get('/Dests',{})).get('/Names',[]))\n"
      "named={arr[i]:val(arr[i+1]) for i in range(0,len(arr),2)}\n"
      "for k in sorted(d, key=lambda s: int(s.split(':')[1].split()[0]) if s.startswith('obj:') else 0):\n"
      "  v=d[k].get('value') if isinstance(d[k],dict) else None\n"
      "  if isinstance(v,dict) and v.get('/Subtype')=='/Link':\n"
      "    print(' '.join(str(x) for x in named.get(v.get('/Dest'),['none'])))\n";
  auto py = WriteTemp("gdi_links.py", script);
  const std::string page1 = std::to_string(doc.RawPages()[0]->ObjectNumber()) + " 0 R";
  auto links = RunTool("qpdf --json=2 '" + path + "' | python3 '" + py + "'").output;
  // 200 px gives 842 − 150 = 692 for the comment's bookmark; CreateBookMark gave 700 directly.
  EXPECT_EQ(links, page1 + " /XYZ 0 692 0\n" + page1 + " /XYZ 0 700 0\n");
}

TEST_F(PdfDocumentGDITest, DamagedRecordingFailsTheSave) {
  // The recording is now a string inside the page, so one byte of it can be altered.
  doc.RawRecordingBudget = 0;  // every recording packed
  doc.AddPage();
  Text(10, 10, u"x");
  doc.AddPage();
  auto* first = dynamic_cast<TPdfPageGDI*>(doc.RawPages()[0]);
  ASSERT_TRUE(first && first->Recordings.size() == 1);
  // The recording of the first page was packed when the second page was added.
  std::get<std::string>(first->Recordings[0])[10] ^= 1;
  const std::string path = (TempDir() / "damaged.pdf").string();
  EXPECT_FALSE(doc.SaveToFile(path));
  EXPECT_NE(doc.LastError().find("damaged"), std::string::npos) << doc.LastError();
  // A failed save leaves no file behind and reports the damage in LastError.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The translation remembers the last font it found for a logical font; a new document
// drops the fonts it was found among, and the same drawing must give the same file.
TEST_F(PdfDocumentGDITest, ANewDocumentFindsItsFontsAgain) {
  // Plain, bold and plain again, so the font cache is hit after a different font was used.
  auto draw = [&] {
    doc.AddPage();
    Text(10, 10, u"Arial");
    auto bold = Arial(-16);
    bold.lfWeight = 700;
    doc.VCLCanvas().SetFont(bold);
    doc.VCLCanvas().TextOut({10, 40}, u"bold Arial");
    Text(10, 70, u"Arial again");
    return SaveBytes(doc);
  };
  const std::string first = draw();
  doc.NewDoc();
  // Byte-for-byte equal output after NewDoc. Fonts found for the first document are not reused
  // from the cache.
  EXPECT_EQ(draw(), first);
  EXPECT_NE(first.find("(bold Arial)"), std::string::npos);
  // The bold weight resolves to the bold face that the font service finds.
  EXPECT_NE(first.find("/BaseFont/LiberationSans,Bold"), std::string::npos);
}

TEST_F(PdfDocumentGDITest, DirectPageFlushRendersTheOpenPage) {
  doc.AddPage();
  Text(10, 10, u"flushed");
  std::ostringstream out;
  doc.SaveToStreamDirectBegin(out);
  // Flushing renders the recording of the page still open, so its text appears in the stream.
  doc.SaveToStreamDirectPageFlush(true);
  doc.SaveToStreamDirectEnd();
  EXPECT_NE(out.str().find("BT\n"), std::string::npos);
}

}  // namespace

namespace {

// A hand-made metafile (the fuzz seed): an 8-bit text record in a Greek font, a clip
// region inside a save, a line, a bookmark comment and a flipped world transform.
TEST(PdfGdiSeed, EightBitGreekTextComesOutAsGreek) {
  std::ifstream in(QK_SOURCE_DIR "/fuzz/corpus/emf_pdf/records.emf", std::ios::binary);
  std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(seed.empty());
  TPdfDocumentGDI doc(false, 0, false, nullptr, FixedEnv());
  auto& page = static_cast<TPdfPageGDI&>(doc.AddPage());
  // Recording size and packed recording are set by hand, bypassing the canvas, as the translation
  // will meet them at save time.
  page.RecordSize = TSize{794, 1123};
  page.Recordings.emplace_back(PdfPackRecording(std::vector<uint8_t>(seed.begin(), seed.end())));
  const std::string path = WriteTemp("seed.pdf", SaveBytes(doc));
  if (!HaveTool("pdftotext") || !HaveTool("qpdf")) GTEST_SKIP() << "PDF tools not installed";
  EXPECT_EQ(QpdfCheck(path).status, 0);
  const std::string text = RunTool("pdftotext '" + path + "' -").output;
  // The Greek bytes in the seed come out as Greek letters, so the code page of the font was
  // applied.
  EXPECT_NE(text.find("\xCE\xB1\xCE\xB2 ab"), std::string::npos) << text;  // "αβ ab" in UTF-8
}

}  // namespace

// The comments page drawing writes before a picture: alpha becomes a soft mask, a JPEG
// file goes in unchanged, and each applies to the next bitmap only. A heading comment
// becomes an outline entry at the current position.
TEST(PdfDocumentGDIComments, PicturesAndHeadings) {
  // Under PDF/A-1, a different document in this file gets no soft mask. This one is built without
  // it.
  TPdfDocumentGDI doc(true, 0, false, nullptr, FixedEnv());
  doc.CompressionMethod = cmNone;
  doc.AddPage();
  auto& c = doc.VCLCanvas();
  auto comment = [&](const std::string& data) {
    c.GdiComment(plat::TBytes(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  };
  plat::TBitmap translucent;
  ASSERT_TRUE(translucent.SetSize(8, 4, plat::TPixelFormat::pf32bit));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) translucent.SetPixelRGB(x, y, 0x0000FF, x < 4 ? 255 : 64);
  plat::TBitmap opaque;
  ASSERT_TRUE(opaque.SetSize(16, 16, plat::TPixelFormat::pf24bit));
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) opaque.SetPixelRGB(x, y, static_cast<uint32_t>(x * 16) << 8);
  const std::vector<uint8_t> jpeg = plat::EncodeJpeg(opaque, 90);
  ASSERT_FALSE(jpeg.empty());
  plat::TBitmap decoded;
  ASSERT_TRUE(plat::DecodeJpeg(jpeg, decoded));

  c.MoveTo({10, 30});
  // The outline title is written trimmed, as "/Title(Chapter)" below shows.
  comment(PdfGdiCommentData(pgcOutline, std::string(1, '\1') + " Chapter "));
  comment(PdfGdiCommentData(pgcAlphaBitmap, ""));
  c.StretchDraw(Bounds(10, 10, 80, 40), translucent);
  comment(PdfGdiCommentData(pgcAlphaBitmap, ""));
  // Same bitmap, same comment: the same masked image object is drawn again.
  c.StretchDraw(Bounds(10, 60, 80, 40), translucent);   // the same picture again
  // Without a comment the alpha is dropped, giving a separate opaque image.
  c.StretchDraw(Bounds(10, 110, 80, 40), translucent);  // no comment: alpha ignored
  // The comment carries the JPEG file, and the decoded bitmap drawn next is replaced by it.
  comment(PdfGdiCommentData(pgcJpegBitmap, std::string(jpeg.begin(), jpeg.end())));
  c.StretchDraw(Bounds(100, 10, 64, 64), decoded);

  const std::string bytes = SaveBytes(doc);
  auto occurrences = [&](const std::string& what) {
    int n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
  };
  // Images total four: the masked image, its mask, the opaque copy and the JPEG. Placements total
  // four too, since the masked image is drawn twice.
  EXPECT_EQ(occurrences("/SMask "), 1) << "one image with a mask, drawn twice";
  EXPECT_EQ(occurrences("/Subtype/Image"), 4);  // masked image, its mask, opaque copy, JPEG
  EXPECT_EQ(occurrences("/Filter/DCTDecode"), 1);
  // The first 64 bytes of the JPEG file appear in the output unchanged.
  EXPECT_NE(bytes.find(std::string(jpeg.begin(), jpeg.begin() + 64)), std::string::npos);
  EXPECT_EQ(Count(bytes, " Do"), 4);
  // Soft masks are a PDF 1.4 feature, and the document's version is raised to match.
  EXPECT_NE(bytes.find("/Version/1.4"), std::string::npos);
  EXPECT_NE(bytes.find("/Title(Chapter)"), std::string::npos);
  const std::string path = WriteTemp("gdi-comments.pdf", bytes);
  if (HaveTool("qpdf")) {
    EXPECT_EQ(QpdfCheck(path).status, 0);
  }
  if (HaveTool("pdfimages")) {
    const std::string list = RunTool("pdfimages -list '" + path + "'").output;
    // The mask keeps the bitmap's 8 × 4 size as an 8-bit gray image.
    EXPECT_TRUE(std::regex_search(list, std::regex(R"(smask\s+8\s+4\s+gray)"))) << list;
    EXPECT_TRUE(std::regex_search(list, std::regex(R"(image\s+16\s+16\s+rgb\s+3\s+8\s+jpeg)"))) << list;
  }
}

// Under PDF/A-1 a translucent picture is flattened onto white: no soft mask at all.
TEST(PdfDocumentGDIComments, PdfA1FlattensTranslucentPictures) {
  TPdfDocumentGDI doc(false, 0, true, nullptr, FixedEnv());
  doc.CompressionMethod = cmNone;
  doc.AddPage();
  plat::TBitmap translucent;
  ASSERT_TRUE(translucent.SetSize(2, 1, plat::TPixelFormat::pf32bit));
  translucent.SetPixelRGB(0, 0, 0x000000, 0);
  translucent.SetPixelRGB(1, 0, 0x000000, 128);
  const std::string alpha = PdfGdiCommentData(pgcAlphaBitmap, "");
  doc.VCLCanvas().GdiComment(plat::TBytes(reinterpret_cast<const uint8_t*>(alpha.data()), alpha.size()));
  // Pixel 0 is black with alpha 0, and pixel 1 is black with alpha 128.
  doc.VCLCanvas().StretchDraw(Bounds(0, 0, 20, 10), translucent);
  const std::string bytes = SaveBytes(doc);
  EXPECT_EQ(bytes.find("/SMask"), std::string::npos);
  // Fully transparent black is white paper; half transparent black is mid grey.
  EXPECT_NE(bytes.find(std::string("\xFF\xFF\xFF\x7F\x7F\x7F", 6)), std::string::npos);
}
