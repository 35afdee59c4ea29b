// Measuring, fitting, placement and text records through the fake graphic interface
// (every character 10 pixels, lines 20 pixels, soft hyphens and marks 0).
#include <gtest/gtest.h>

#include <climits>

#include "suite/layout/QKFakeGrIn.h"

namespace {

// Each test gets a fresh canvas and interface, so character extra, font and drawn records never
// carry over between tests.
struct FakeGrIn : ::testing::Test {
  TQKFakeCanvas canvas;
  TQKFakeGraphicInterface gi;

  // Returns the fitted character count and the fitted width. Both outputs start at -1, so a call
  // that left them unset would show up in the checks.
  std::pair<int32_t, int32_t> Fit(std::u16string_view s, int32_t width, bool ignoreSpecial = false) {
    int32_t fit = -1;
    TSize size{-1, -1};
    gi.MaxFit(canvas, s, width, true, false, ignoreSpecial, fit, size);
    return {fit, size.cx};
  }
};

}  // namespace

TEST_F(FakeGrIn, SizesAndMetrics) {
  EXPECT_EQ(gi.TextSize(canvas, u"abc", true, false, false), (TSize{30, 20}));
  // The soft hyphen between a and b adds no width: 2 x 10 = 20.
  EXPECT_EQ(gi.TextWidth(canvas, u"a\u00ADb"), 20);
  EXPECT_EQ(gi.TextSize(canvas, u"\u00AD", true, false, false).cx, 0);
  EXPECT_EQ(gi.TextSize(canvas, u"\u00AD", true, false, true).cx, 0);  // already 0 wide here
  EXPECT_EQ(gi.TextHeight(canvas, u"x"), 20);
  TTextMetric tm;
  ASSERT_TRUE(gi.GetTextMetrics(canvas, tm));
  // Ascent plus descent equals the 20-pixel line height.
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);
}

TEST_F(FakeGrIn, FitBoundaries) {
  struct Case {
    const char16_t* text;
    int32_t width, fit, cx;
  } cases[] = {
      {u"abcd", 40, 4, 40},  // exact fit
      {u"abcd", 39, 3, 30},         {u"abcd", 0, 0, 0},
      {u"abcd", -5, 0, 0},        // a negative width counts as 0
      {u"abcd", INT_MAX, 4, 40},  // no limit
      {u"\u00AD", 0, 1, 0},       // a lone soft hyphen fits anywhere
      {u"\u00AD", -1, 1, 0},        {u"", 100, 0, 0},
      {u"ae\u0301b", 20, 3, 20},                                   // the mark goes with its base
      {u"ae\u0301b", 19, 1, 10},    {u"a\U0001D400b", 19, 1, 10},  // a surrogate pair is never split
      {u"a\U0001D400b", 20, 3, 20},
  };
  for (const Case& c : cases) {
    auto [fit, cx] = Fit(c.text, c.width);
    EXPECT_EQ(fit, c.fit) << c.width;
    EXPECT_EQ(cx, c.cx) << c.width;
  }
}

// The extra is added per character: 3 gives 2 x 13 = 26, and -5 gives 2 x 5 = 10. Both -9 and -12
// give 2, so a character never goes below 1 pixel. The combining mark and the soft hyphen get no
// extra.
TEST_F(FakeGrIn, CharacterExtraPositiveAndNegative) {
  struct Case {
    int32_t extra;
    const char16_t* text;
    int32_t width;
  } cases[] = {{3, u"ab", 26},  {-5, u"ab", 10},     {-9, u"ab", 2},
               {-12, u"ab", 2}, {3, u"e\u0301", 13}, {3, u"\u00AD", 0}};
  for (const Case& c : cases) {
    canvas.SetTextCharacterExtra(c.extra);
    EXPECT_EQ(gi.TextSize(canvas, c.text, true, false, false).cx, c.width) << c.extra;
  }
  // With 3 extra, each character takes 13 pixels. Three characters make 39, and a fourth would
  // need 52.
  canvas.SetTextCharacterExtra(3);
  auto [fit, cx] = Fit(u"abcd", 39);
  EXPECT_EQ(fit, 3);
  EXPECT_EQ(cx, 39);
}

// The seven characters measure 70 pixels, and PDX adds up to 77. The 7 extra pixels go to the
// three spaces as 2, 2 and 3. PXL and PXR are each character's left and right edges, the running
// sums of PDX.
TEST_F(FakeGrIn, GlyphDXJustifiesAndPlaces) {
  auto data = gi.GetGlyphDX(canvas, u"a b c d", 3, 7, true, false, false, true, true, -1, -1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->PDX, (std::vector<int32_t>{10, 12, 10, 12, 10, 13, 10}));
  EXPECT_EQ(data->PXL, (std::vector<int32_t>{0, 10, 22, 32, 44, 54, 67}));
  EXPECT_EQ(data->PXR, (std::vector<int32_t>{10, 22, 32, 44, 54, 67, 77}));
  int32_t pcp[8];
  ASSERT_TRUE(gi.GetCaretPositions(canvas, u"a b c d", 3, 7, true, false, false, pcp, -1, -1));
  // The caret positions are the eight boundaries around seven characters: PXL followed by the last
  // right edge, 77.
  EXPECT_EQ(std::vector<int32_t>(pcp, pcp + 8), (std::vector<int32_t>{0, 10, 22, 32, 44, 54, 67, 77}));
  // Spreads the 7 pixels over all four characters: 12 + 12 + 12 + 11 = 47 = 40 + 7. No PXL is
  // filled, because that flag is false in this call.
  auto dist = gi.GetGlyphDX(canvas, u"abcd", kQKDistributeSpacing, 7, true, false, false, true, false, -1, -1);
  EXPECT_EQ(dist->PDX, (std::vector<int32_t>{12, 12, 12, 11}));
  EXPECT_TRUE(dist->PXL.empty());
}

TEST_F(FakeGrIn, RightToLeftCaretsAndRanges) {
  // Two Hebrew letters: the first is drawn on the right.
  int32_t pcp[3];
  // In right-to-left text, caret 0 is at the right edge, 20, and the carets move left.
  ASSERT_TRUE(gi.GetCaretPositions(canvas, u"\u05D0\u05D1", 0, 0, true, true, false, pcp, -1, -1));
  EXPECT_EQ(std::vector<int32_t>(pcp, pcp + 3), (std::vector<int32_t>{20, 10, 0}));
  // "ab " alef bet " cd": characters 1..3 (b, space, alef) cover two separate ranges.
  std::u16string s = u"ab \u05D0\u05D1 cd";
  // b (10–20) and the space (20–30) join into 10–30. The alef-bet run fills 30–50 with alef on the
  // right, so alef lands at 40–50 as a separate range.
  auto ranges = gi.GetTextRangeCoords(canvas, s, 0, 0, true, true, false, 1, 3, -1, -1);
  EXPECT_EQ(ranges, (std::vector<TQKCoordRange>{{10, 30}, {40, 50}}));
  auto one = gi.GetTextRangeCoords(canvas, s, 0, 0, true, true, false, 3, 4, -1, -1);
  EXPECT_EQ(one, (std::vector<TQKCoordRange>{{30, 50}}));
  EXPECT_TRUE(gi.GetTextRangeCoords(canvas, s, 0, 0, true, true, false, 4, 3, -1, -1).empty());
  int32_t left = 0, right = 0;
  // right is 7, the index of the final d.
  gi.GetOutermostNonExpandableCharacters(canvas, s, true, true, false, true, true, left, right);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, 7);
  gi.GetOutermostNonExpandableCharacters(canvas, u"\u05D0\u05D1", true, true, false, true, true, left, right);
  EXPECT_EQ(right, 0);  // the first letter is the right-most
}

TEST_F(FakeGrIn, ExpandableCountsAndOutermost) {
  // Only a, e and b count; the combining mark and the soft hyphen add none.
  EXPECT_EQ(gi.GetExpandableCharCount(canvas, u"ae\u0301\u00ADb", true, false, false), 3);
  int32_t left = 0, right = 0;
  gi.GetOutermostNonExpandableCharacters(canvas, u"ab\u00AD", true, false, false, true, true, left, right);
  // The trailing soft hyphen is passed over, so b at index 1 is the right-most.
  EXPECT_EQ(right, 1);
  gi.GetOutermostNonExpandableCharacters(canvas, u"", true, false, false, true, true, left, right);
  EXPECT_EQ(right, -1);
  gi.GetOutermostNonExpandableCharacters(canvas, u"ab", true, false, false, true, false, left, right);
  // With the last flag false, right comes back -1 even for "ab".
  EXPECT_EQ(right, -1);
}

// The record's DX already holds 10 + 4 per character with CharExtra 0, and the canvas keeps its
// own extra of 4 after drawing.
TEST_F(FakeGrIn, TextWithAdvancesIsOneRecordWithoutCharacterExtra) {
  canvas.SetTextCharacterExtra(4);
  auto data = gi.GetGlyphDX(canvas, u"ab", 0, 0, true, false, false, true, false, -1, -1);
  gi.TextOutWithDX(canvas, 5, 7, u"ab", true, true, *data);
  ASSERT_EQ(canvas.Records().size(), 1u);
  const auto& r = canvas.Records()[0];
  EXPECT_EQ(r.Text, u"ab");
  EXPECT_EQ(r.DX, (std::vector<int32_t>{14, 14}));
  EXPECT_EQ(r.CharExtra, 0);
  EXPECT_EQ(r.X, 5);
  EXPECT_EQ(r.Y, 7);
  EXPECT_EQ(canvas.State().CharExtra, 4);
  // Drawing on another canvas with advances measured on the reference canvas.
  TQKFakeCanvas other;
  // Advances come from the reference canvas with its extra of 4, so the other canvas records 14
  // for each character.
  gi.TextOutRef(other, canvas, 0, 0, u"xyz", true, false, false, true, -1, -1);
  ASSERT_EQ(other.Records().size(), 1u);
  EXPECT_EQ(other.Records()[0].DX, (std::vector<int32_t>{14, 14, 14}));
  // When the reference is the same canvas, no advance array is recorded.
  gi.TextOutRef(canvas, canvas, 0, 0, u"q", true, false, false, true, -1, -1);
  EXPECT_TRUE(canvas.Records().back().DX.empty());
}

TEST_F(FakeGrIn, PreferMaxFitAndCanvasFontCopy) {
  // With the third flag true, the cases put the limit at five times the estimate: 50 against 10
  // and 5 against 1 pass, while 60 and 6 fail.
  EXPECT_TRUE(gi.PreferMaxFit(canvas, false, true, 50, 10));
  EXPECT_FALSE(gi.PreferMaxFit(canvas, false, true, 60, 10));
  EXPECT_FALSE(gi.PreferMaxFit(canvas, false, false, 5, 10));
  EXPECT_TRUE(gi.PreferMaxFit(canvas, false, true, 5, 0));  // an estimate below 2 counts as 1
  EXPECT_FALSE(gi.PreferMaxFit(canvas, false, true, 6, 1));
  TQKFakeCanvas source;
  TLogFont lf;
  lf.lfFaceName = u"Arial";
  lf.lfHeight = -20;
  source.SetFont(lf);
  source.SetTextCharacterExtra(2);
  source.SetTextAlign(kQKTextAlignRtlReading);
  TQKCanvasStoreFontParams old;
  // Copies the source's font and character extra onto the canvas and keeps the canvas's previous
  // settings in old.
  gi.CopyCanvasFont(source, canvas, old);
  EXPECT_EQ(canvas.Font(), lf);
  EXPECT_EQ(canvas.State().CharExtra, 2);
  gi.FinalizeCopyCanvasFont(canvas, old);
  // FinalizeCopyCanvasFont puts back what old held: the default font and text align 0 the fresh
  // canvas started with.
  EXPECT_EQ(canvas.Font(), TLogFont{});
  EXPECT_EQ(canvas.State().TextAlign, 0u);
}
