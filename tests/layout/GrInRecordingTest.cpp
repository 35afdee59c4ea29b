// Text drawn through the graphic interface onto the EMF recording canvas: one
// EXTTEXTOUTW record per run, characters in logical order, one advance per character,
// the font selected by an EXTCREATEFONTINDIRECTW record with the canvas's logical font.
#include <gtest/gtest.h>

#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"
#include "suite/layout/QKUniscribeGrIn.h"

namespace {

// Collects the text-out records in recording order, each parsed into a TEmfText. Font-creation
// records are parsed only when a fonts vector is given, so callers that need only text pass
// nothing. The expectations are nonfatal, so a record that fails to parse is still appended and
// the test reports the rest.
std::vector<plat::TEmfText> TextRecords(const std::vector<uint8_t>& emf, std::vector<plat::TEmfFont>* fonts = nullptr) {
  plat::TEmfReader reader;
  std::string error;
  EXPECT_TRUE(reader.Open(plat::TBytes(emf.data(), emf.size()), &error)) << error;
  std::vector<plat::TEmfText> out;
  for (const auto& r : reader.Records()) {
    if (r.Type == plat::EMR_EXTTEXTOUTW) {
      plat::TEmfText t;
      EXPECT_TRUE(plat::ParseText(r.Data, t));
      out.push_back(t);
    } else if (r.Type == plat::EMR_EXTCREATEFONTINDIRECTW && fonts) {
      plat::TEmfFont f;
      EXPECT_TRUE(plat::ParseFont(r.Data, f));
      fonts->push_back(f);
    }
  }
  return out;
}

}  // namespace

TEST(GrInRecording, JustifiedAndComplexRunsAreRecordedWithAdvances) {
  plat::TEmfRecordingCanvas page(TSize{800, 600});
  TQKUniscribeGraphicInterface gi;
  TLogFont lf;
  lf.lfFaceName = u"Arial";
  lf.lfHeight = -16;
  gi.SetLogFont(page, lf);
  // The character extra is set before measuring, so the latin advances asked for next already
  // include it.
  gi.SetTextCharacterExtra(page, 1);
  // The advances measured here are handed unchanged to TextOutWithDX, so the recorded Dx array
  // shows what the interface computed.
  auto latin = gi.GetGlyphDX(page, u"He llo", 1, 3, true, false, false, true, false, -1, -1);
  gi.TextOutWithDX(page, 10, 20, u"He llo", true, true, *latin);
  lf.lfFaceName = u"DejaVu Sans";
  gi.SetLogFont(page, lf);
  // Resetting the extra to 0 before the Arabic run is why the canvas state still reads 0 after the
  // last draw call.
  gi.SetTextCharacterExtra(page, 0);
  // The Arabic word is given in logical order, and the record must keep that order: four
  // characters, four advances.
  auto arabic = gi.GetGlyphDX(page, u"\u0633\u0644\u0627\u0645", 0, 0, true, true, false, true, false, -1, -1);
  gi.TextOutWithDX(page, 10, 50, u"\u0633\u0644\u0627\u0645", true, true, *arabic);
  // Drawn without advances, yet the record still carries one Dx entry per character, five for
  // "plain".
  gi.TextOut(page, 10, 80, u"plain", true, true);
  EXPECT_EQ(page.State().CharExtra, 0);

  std::vector<plat::TEmfFont> fonts;
  auto texts = TextRecords(page.Finish(), &fonts);
  // Exactly one EXTTEXTOUTW record per drawing call, none for measuring.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Text, u"He llo");
  EXPECT_EQ(texts[0].Reference, (TPoint{10, 20}));
  // Advances of Liberation Sans at 16 pixels, plus the character extra, plus 3 on the space.
  EXPECT_EQ(texts[0].Dx, (std::vector<int32_t>{13, 10, 8, 5, 5, 10}));
  EXPECT_EQ(texts[1].Text, u"\u0633\u0644\u0627\u0645");
  EXPECT_EQ(texts[1].Dx, (std::vector<int32_t>{13, 5, 5, 10}));
  EXPECT_EQ(texts[2].Text, u"plain");
  EXPECT_EQ(texts[2].Dx.size(), 5u);
  // Only the first two font records are checked; they follow the order of the SetLogFont calls.
  ASSERT_GE(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].Font.lfFaceName, u"Arial");
  EXPECT_EQ(fonts[1].Font.lfFaceName, u"DejaVu Sans");
}

TEST(GrInRecording, DrawingCallsReachTheCanvas) {
  plat::TEmfRecordingCanvas page(TSize{200, 200});
  TQKWinGraphicInterface gi;
  // A clear brush is installed first so the check after filling shows that FillColorRect leaves
  // the canvas brush as it found it.
  page.Brush() = plat::TBrush{clWhite, plat::TBrushStyle::bsClear};
  gi.FillColorRect(page, TRect{0, 0, 10, 10}, clRed);
  gi.FillColorRect(page, TRect{0, 0, 10, 10}, clNone);  // draws nothing
  EXPECT_EQ(page.Brush().Style, plat::TBrushStyle::bsClear);
  gi.Line(page, 1, 2, 30, 2);
  // Moving by (5, 7) reads back as an origin of (-5, -7): the sign is inverted.
  gi.MoveWindowOrgAdvanced(page, 5, 7);
  EXPECT_EQ(gi.GetWindowOrgEx(page), (TPoint{-5, -7}));
  EXPECT_EQ(gi.GetDeviceCaps(page, plat::LOGPIXELSY), 96);
  // The clip set between save and restore must be gone once the state is restored.
  int state = gi.SaveCanvasState(page);
  gi.IntersectClipRect(page, 0, 0, 50, 50);
  gi.RestoreCanvasState(page, state);
  EXPECT_FALSE(page.State().HasClip);
  auto emf = page.Finish();
  plat::TEmfReader reader;
  ASSERT_TRUE(reader.Open(plat::TBytes(emf.data(), emf.size())));
  // The readable dump is searched for record names and printed whole when a name is missing.
  std::string dump = plat::DumpEmf(reader);
  EXPECT_NE(dump.find("EMR_BITBLT"), std::string::npos) << dump;
  EXPECT_NE(dump.find("EMR_LINETO"), std::string::npos) << dump;
  EXPECT_NE(dump.find("EMR_INTERSECTCLIPRECT"), std::string::npos) << dump;
}
