// Text runs: advances carrying the justification extra, preview correction, the hand
// drawn underline and overline, and the characters a draw item puts out.
#include <gtest/gtest.h>

#include "DrawRecordDump.h"
#include "suite/layout/QKFakeGrIn.h"
#include "suite/layout/QKFontInfoCache.h"
#include "suite/print/QKTextRender.h"

namespace {

// Run places a run at (100,50), 20 high, with TextWidth at 10 pixels per character as in the fake
// font. Width is the space the run must fill; any excess over TextWidth is what the renderer
// spreads or pads.
struct TextRender : ::testing::Test {
  TQKStyle style;
  TQKFakeGraphicInterface gi;
  TQKScreenAndDevice sad;

  TQKTextRun Run(std::u16string_view text, int32_t width, int32_t spaceCount) {
    TQKTextRun r;
    r.Text = text;
    r.Left = 100;
    r.Top = 50;
    r.Width = width;
    r.Height = 20;
    r.TextWidth = static_cast<int32_t>(text.size()) * 10;
    r.SpaceCount = spaceCount;
    return r;
  }
  // Selects the style's font and colours on the canvas, which QKDrawStyleText draws with, so each
  // test calls it before drawing.
  void Apply(plat::TCanvas& canvas) {
    QKApplyStyle(gi, canvas, style, 0, qkbdUnspecified, &sad);
    QKApplyStyleColor(canvas, style, 0, qkcmColor);
  }
};

TEST_F(TextRender, JustificationExtraGoesIntoTheSpacesAdvances) {
  plat::TEmfRecordingCanvas canvas(TSize{800, 600});
  Apply(canvas);
  QKDrawStyleText(gi, canvas, style, Run(u"a b c", 70, 2), TQKTextRunFlags{});
  auto texts = drawtest::Texts(canvas.Finish());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].At, (TPoint{100, 50}));
  // "a b c" is 50 wide in a run of 70: the extra 20 over 2 spaces adds 10 to each space's advance,
  // giving 20.
  EXPECT_EQ(texts[0].Dx, (std::vector<int32_t>{10, 20, 10, 20, 10}));
}

TEST_F(TextRender, SpaceAtLeftMovesTheTextButNotTheBackground) {
  style.TextStyles.GetItem(0).BackColor = 0x00FFFF;
  plat::TEmfRecordingCanvas canvas(TSize{800, 600});
  Apply(canvas);
  TQKTextRun r = Run(u"ab", 30, 0);
  r.SpaceAtLeft = 10;
  QKDrawStyleText(gi, canvas, style, r, TQKTextRunFlags{});
  EXPECT_EQ(canvas.Brush().Style, plat::TBrushStyle::bsClear);
  auto emf = canvas.Finish();
  EXPECT_EQ(drawtest::Fills(emf), (std::vector<TRect>{{100, 50, 130, 70}}));
  // The background fills the whole run from 100 to 130 while the text starts 10 further right, and
  // the brush is clear again afterwards.
  EXPECT_EQ(drawtest::Texts(emf).at(0).At, (TPoint{110, 50}));
}

TEST_F(TextRender, PreviewCorrectionWritesAFittingRunWithoutAdvances) {
  TQKFakeCanvas canvas;
  Apply(canvas);
  TQKTextRunFlags correction;
  correction.PreviewCorrection = true;
  QKDrawStyleText(gi, canvas, style, Run(u"abc", 30, 0), correction);  // fits exactly
  QKDrawStyleText(gi, canvas, style, Run(u"abc", 36, 0), correction);  // 6 pixels to spread
  QKDrawStyleText(gi, canvas, style, Run(u"abc", 30, 0), TQKTextRunFlags{});
  ASSERT_EQ(canvas.Records().size(), 3u);
  EXPECT_TRUE(canvas.Records()[0].DX.empty());
  EXPECT_EQ(canvas.Records()[1].DX, (std::vector<int32_t>{12, 12, 12}));
  // An exact fit writes no advances. The 6 spare pixels spread over 3 characters add 2 each,
  // giving 12. Without the correction flag the advances are always written, here 10 each.
  EXPECT_EQ(canvas.Records()[2].DX, (std::vector<int32_t>{10, 10, 10}));
}

TEST_F(TextRender, UnderlineIsDrawnByHandAcrossTheCell) {
  style.TextStyles.GetItem(0).Style = TFontStyles{fsUnderline};
  plat::TEmfRecordingCanvas canvas(TSize{800, 600});
  Apply(canvas);
  ASSERT_EQ(canvas.Font().lfUnderline, 1);
  QKDrawStyleText(gi, canvas, style, Run(u"ab", 40, 0), TQKTextRunFlags{});
  // The dump shows the font reselected with underline 0 for the text output. The line is then
  // drawn by hand across the full run width 40, from 100 to 140, not just the 20 of text.
  EXPECT_EQ(canvas.Font().lfUnderline, 1) << "the font gets its underline back";
  // The fake font: ascent 16, underscore 1 pixel at -2: y = 50 + 16 + 2 = 68.
  EXPECT_EQ(drawtest::DumpRecords(canvas.Finish()),
            "font \"Arial\" height -13 underline 0\ntext (100,50) \"ab\" dx 10 10\n"
            "moveto 100,68\npen style 0 width 1 colour 000000\nlineto 140,68\n");
}

TEST_F(TextRender, HiddenTextGetsADottedMarkAndOverlineASolidOne) {
  TFontInfo& fi = style.TextStyles.GetItem(0);
  fi.Options = TQKTextOptions{qkteoHidden};
  fi.StyleEx = TQKFontStyles{qkfsOverline};
  plat::TEmfRecordingCanvas canvas(TSize{800, 600});
  Apply(canvas);
  // The run width 7 bounds the dots at 100, 103 and 106; a fourth at 109 would pass 107.
  QKDrawStyleText(gi, canvas, style, Run(u"ab", 7, 0), TQKTextRunFlags{});
  auto fills = drawtest::Fills(canvas.Finish());
  // Dots of 1 every 3 pixels along the underline position, then the overline pen line.
  EXPECT_EQ(fills, (std::vector<TRect>{{100, 68, 101, 69}, {103, 68, 104, 69}, {106, 68, 107, 69}}));
}

TEST(RunText, SoftAndNonBreakingHyphens) {
  struct Case {
    std::u16string In;
    bool Unicode, Symbol, EndsWrapped;
    std::u16string Out;
  } cases[] = {
      {u"ex\u00ADam\u00AD", true, false, true, u"exam-"},
      {u"ex\u00ADam\u00AD", true, false, false, u"exam"},
      {u"ex\u00ADample", true, false, true, u"example"},
      {u"non\u2011break", true, false, false, u"non-break"},
      {u"sym\u00AD", true, true, true, u"sym\u00AD"},
      {u"ansi\u00AD", false, false, true, u"ansi\u00AD"},
      {u"", true, false, true, u""},
  };
  // With a Unicode non-symbol font, inner soft hyphens are dropped and a final one becomes '-'
  // only when the run ends wrapped. A non-breaking hyphen always prints as '-'. Symbol or
  // non-Unicode text is returned unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(QKRunTextForOutput(c.In, c.Unicode, c.Symbol, c.EndsWrapped), c.Out)
        << drawtest::Utf8(c.In) << " " << c.EndsWrapped;
}

}  // namespace
