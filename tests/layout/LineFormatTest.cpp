// Line formatting on the fake graphic interface (every character 10 pixels, lines 20
// pixels: ascent 16, descent 4; soft hyphens 0; a hyphen 10).
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <stdexcept>

#include "suite/layout/CQKFData.h"
#include "suite/layout/QKFakeGrIn.h"
#include "suite/layout/QKLineBreak.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKMarkerList.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKRectItems.h"
#include "suite/model/QKTextBox.h"

namespace {

// Fonts of 20 pixels or more (|lfHeight|) are twice as tall: 40 pixels, ascent 32.
class TallFakeGI : public TQKFakeGraphicInterface {
 public:
  // Starts from the plain fake metrics and replaces them only for fonts with |lfHeight| of 20 or
  // more. The fixture's default style stays on 20-pixel lines, and a larger style gets 40-pixel
  // lines with a 32-pixel ascent.
  bool GetTextMetrics(plat::TCanvas& canvas, TTextMetric& tm) override {
    TQKFakeGraphicInterface::GetTextMetrics(canvas, tm);
    if (std::abs(canvas.Font().lfHeight) >= 20) {
      tm.tmHeight = 40;
      tm.tmAscent = 32;
      tm.tmDescent = 8;
    }
    return true;
  }
};

// A floating box sized by the test.
class TFloatItem : public TQKRectItemInfo {
 public:
  // Uses the picture style number; GetBoolValue is what makes the item floating.
  TFloatItem() { StyleNo = qksPicture; }
  const char* ClassName() const override { return "TFloatItem"; }
  const char* KindName() const override { return "float"; }
  // Reports qkbpFloating as true and defers every other property to the base item.
  bool GetBoolValue(TQKItemBoolProperty p) const override {
    return p == qkbpFloating || TQKRectItemInfo::GetBoolValue(p);
  }
};

// The canvas and interface pointers in Params must be set before Format runs. Each test reuses one
// document, so doc.Clear() comes before refilling it.
struct LineFormat : ::testing::Test {
  TQKStyle style;
  TCustomQKFormattedData doc{style};
  TQKFakeCanvas canvas;
  TallFakeGI gi;

  LineFormat() {
    style.TextStyles.GetItem(0).Unicode = true;
    style.TextStyles.GetItem(0).SizeDouble = 20;  // 13 px: the plain fake metrics
    doc.Params.Canvas = &canvas;
    doc.Params.GI = &gi;
    doc.Params.ClientTextWidth = true;
  }
  // The fatal assertion returns only from this helper; a failed Format still lets the calling test
  // go on.
  void Format(int32_t width) {
    doc.Params.AreaWidth = width;
    ASSERT_TRUE(doc.Format());
  }
  // The text of each line, draw items joined.
  std::vector<std::u16string> Lines() {
    // Relies on the first draw item having FromNewLine set, since every other item is appended to
    // the last line.
    std::vector<std::u16string> lines;
    for (int i = 0; i < doc.DrawItems.Count(); ++i) {
      if (doc.DrawItems[i].FromNewLine) lines.emplace_back();
      lines.back() += doc.DrawItems.GetString(i, doc);
    }
    return lines;
  }
  // One line per FromNewLine flag.
  int LineCount() {
    int n = 0;
    for (int i = 0; i < doc.DrawItems.Count(); ++i) n += doc.DrawItems[i].FromNewLine;
    return n;
  }
  // The new paragraph style's index is ParaStyles.Count() - 1, which the tests pass to AddNL.
  TParaInfo& AddPara() { return style.ParaStyles.Add(); }
};

using LineTexts = std::vector<std::u16string>;

}  // namespace

// QKFindLineBreak gives the index where the next line starts, or 0 when there is no opportunity.
// For example, "aaa bbb ccc" with 6 fitting breaks after the space at index 3, so it returns 4.
TEST(LineBreakTable, BreakOpportunities) {
  struct Case {
    const char16_t* text;
    size_t fit;
    bool unicode;
    size_t expected;
  } cases[] = {
      {u"aaa bbb ccc", 6, true, 4},         // after the space
      {u"aaa bbb ccc", 7, true, 8},         // a space at the fit hangs on the line
      {u"aaa   bbb", 4, true, 6},           // all the spaces stay on the first line
      {u"abcdef", 3, true, 0},              // no opportunity
      {u"abc-def", 5, true, 4},             // after a hyphen
      {u"abc\u00ADdef", 5, true, 4},        // after a soft hyphen
      {u"ab (cd", 4, true, 3},              // before an opening bracket after a space
      {u"ab(cd", 4, true, 0},               // not without the space
      {u"12,345 x", 5, true, 0},            // inside a number
      {u"\u4E00\u4E01\u4E02", 2, true, 2},  // between ideographs
      {u"\u4E00\u3002\u4E02", 1, true, 0},  // never before an ideographic full stop
      {u"aaa bbb", 5, false, 4},
      {u"abc\u00ADdef", 5, false, 4},
      {u"abcdef", 3, false, 0},
  };
  // The fit count is printed to identify a failing case.
  for (const Case& c : cases) EXPECT_EQ(QKFindLineBreak(c.text, c.fit, c.unicode), c.expected) << c.fit;
}

// Each character ends one pixel after the previous one, so a piece's width is its character count:
// "abc-defg" gives "abc-" and "defg", 4 each.
TEST(LineBreakTable, WidestUnbreakablePiece) {
  struct Case {
    const char16_t* text;
    bool unicode;
    int32_t widest;  // every character 1 wide
  } cases[] = {
      {u"aa bbb c", true, 3},        {u"abc-defg", true, 4},  // after the hyphen
      {u"ab (cdefg)", true, 7},                               // the bracket stays with its word
      {u"12,345 x", true, 6},                                 // a number is one piece
      {u"   lead", true, 7},                                  // spaces before the first piece belong to it
      {u"abc    ", true, 3},         {u"\u4E00\u4E01\u4E02", true, 1},
      {u"abc\u00ADdefgh", false, 5},  // 8-bit text breaks after a soft hyphen
      {u"ab,cd efg", false, 5},      {u"", true, 0},
  };
  for (const Case& c : cases) {
    std::u16string_view t = c.text;
    std::vector<int32_t> coords(t.size());
    // Cumulative right edges: character i ends at i + 1.
    for (size_t i = 0; i < t.size(); ++i) coords[i] = static_cast<int32_t>(i + 1);
    // The case index comes from the pointer difference into the array.
    EXPECT_EQ(QKWidestUnbreakablePiece(t, coords.data(), c.unicode), c.widest) << static_cast<int>(&c - cases);
  }
}

// At 35 pixels three 10-pixel characters fit (30). At width 0 none fits, yet each line still takes
// one character, so ten letters give ten lines.
TEST_F(LineFormat, WordWiderThanTheLineIsCutWithAtLeastOneCharacter) {
  doc.AddNL(u"abcdefghij", 0, 0);
  Format(35);
  EXPECT_EQ(Lines(), (LineTexts{u"abc", u"def", u"ghi", u"j"}));
  Format(0);  // nothing fits: one character per line, and the loop ends
  EXPECT_EQ(LineCount(), 10);
  for (int i = 0; i < doc.DrawItems.Count(); ++i) EXPECT_EQ(doc.DrawItems[i].Length, 1);
}

// "aaa bbb " is 80 pixels, over 75, but its trailing space is not counted. The line is therefore
// 70 wide, the second line starts at 20 and the document is 40 high.
TEST_F(LineFormat, WrapsAtSpacesAndHidesTheTrailingSpace) {
  doc.AddNL(u"aaa bbb ccc", 0, 0);
  Format(75);
  EXPECT_EQ(Lines(), (LineTexts{u"aaa bbb ", u"ccc"}));
  EXPECT_EQ(doc.DrawItems[0].Width, 70);  // the space at the break takes no room
  EXPECT_EQ(doc.DrawItems[1].Top, 20);
  EXPECT_EQ(doc.DocumentHeight, 40);
}

// The soft hyphen is 0 wide and a shown hyphen 10. At 50, "abc" plus the hyphen is 40. At 35, the
// same 40 would overflow, so the break moves back to cut "ab" (20).
TEST_F(LineFormat, SoftHyphens) {
  struct Case {
    int32_t width;
    LineTexts lines;
    int32_t firstWidth;
  } cases[] = {
      {100, {u"abc\u00ADdef"}, 60},           // unused: no width
      {50, {u"abc\u00AD", u"def"}, 40},       // the break shows a hyphen
      {35, {u"ab", u"c\u00AD", u"def"}, 20},  // the hyphen would not fit: cut before it
  };
  doc.AddNL(u"abc\u00ADdef", 0, 0);
  for (const Case& c : cases) {
    Format(c.width);
    EXPECT_EQ(Lines(), c.lines) << c.width;
    EXPECT_EQ(doc.DrawItems[0].Width, c.firstWidth) << c.width;
    for (int i = 0; i < doc.DrawItems.Count(); ++i) {
      const std::u16string s = doc.DrawItems.GetString(i, doc);
      // Allows one character of overflow beyond max(width, 10) for lines cut with a single
      // character; no later draw item may begin with the soft hyphen.
      EXPECT_LE(doc.DrawItems[i].Left + doc.DrawItems[i].Width, std::max(c.width, 10) + 10) << c.width;
      EXPECT_FALSE(i + 1 < doc.DrawItems.Count() && doc.DrawItems.GetString(i + 1, doc)[0] == u'\u00AD');
    }
  }
}

// "aa bb cc" at 70 breaks into "aa bb " (50 visible, trailing space hidden) and "cc" (20). Right
// alignment thus puts them at 70-50=20 and 70-20=50, and centring at 10 and 25. Justify stretches
// the first line from 0, and its last line follows the bidi mode or the last-line setting.
TEST_F(LineFormat, AlignmentAndLastLine) {
  struct Case {
    TQKAlignment align;
    TQKLastLineAlignment last;
    TQKBiDiMode bidi;
    int32_t firstLeft, lastLeft;  // of the last line's run
  } cases[] = {
      {qkaLeft, qkllaDefault, qkbdUnspecified, 0, 0},     {qkaRight, qkllaDefault, qkbdUnspecified, 20, 50},
      {qkaCenter, qkllaDefault, qkbdUnspecified, 10, 25}, {qkaJustify, qkllaDefault, qkbdUnspecified, 0, 0},
      {qkaJustify, qkllaDefault, qkbdRightToLeft, 0, 50}, {qkaJustify, qkllaCenter, qkbdUnspecified, 0, 25},
      {qkaJustify, qkllaRight, qkbdUnspecified, 0, 50},
  };
  for (const Case& c : cases) {
    doc.Clear();
    // Every case appends a fresh paragraph style and formats with it.
    TParaInfo& p = AddPara();
    p.Alignment = c.align;
    p.LastLineAlignment = c.last;
    p.BiDiMode = c.bidi;
    doc.AddNL(u"aa bb cc", 0, style.ParaStyles.Count() - 1);  // "aa bb " / "cc" at 70
    Format(70);
    ASSERT_EQ(LineCount(), 2);
    EXPECT_EQ(doc.DrawItems[0].Left, c.firstLeft) << c.align;
    EXPECT_EQ(doc.DrawItems.Last().Left, c.lastLeft) << c.align << " " << c.last;
  }
}

// Line one holds 60 of 90 pixels, leaving 30 free. These are shared by run height, 20:40, so the
// 20-high run gains 10 (width 40) and the 40-high run gains 20 (width 50, starting at 40).
TEST_F(LineFormat, JustifiedLineSharesByHeight) {
  TFontInfo& big = style.TextStyles.Add();
  big.Unicode = true;
  // Under TallFakeGI this size gives 40-pixel lines.
  big.SizeDouble = 60;  // 40 px font: runs 40 pixels high
  TParaInfo& p = AddPara();
  p.Alignment = qkaJustify;
  int para = style.ParaStyles.Count() - 1;
  // Line: "a b" (20 high, one space) + "c d" (40 high, one space) = 60 of 90 pixels.
  doc.AddNL(u"a b", 0, para);
  // A paragraph index of -1 continues the current paragraph, so both runs can share one line.
  doc.AddNL(u"c d", style.TextStyles.Count() - 1, -1);
  doc.AddNL(u" eeeeeeeeee", 0, -1);
  Format(90);
  ASSERT_GE(doc.DrawItems.Count(), 3);
  EXPECT_EQ(doc.DrawItems[0].Width, 30 + 10);
  EXPECT_EQ(doc.DrawItems[0].GetTextWidth(), 30);
  EXPECT_EQ(doc.DrawItems[0].GetSpaceCount(), 1);
  EXPECT_EQ(doc.DrawItems[1].Width, 30 + 20);
  EXPECT_EQ(doc.DrawItems[1].Left, 40);
  // Distributed: every expandable character shares, the outermost ones excepted.
  doc.Clear();
  // "abcd efgh" at 80 wraps after "abcd ", and the distributed first line is stretched to the full
  // 80.
  p.Alignment = qkaDistribute;
  doc.AddNL(u"abcd efgh", 0, para);
  Format(80);
  ASSERT_EQ(LineCount(), 2);
  EXPECT_EQ(doc.DrawItems[0].GetSpaceCount(), kQKDistributeSpacing);
  EXPECT_EQ(doc.DrawItems[0].Width, 80);
}

// The second run's top comes from the line spacing. At least 30 gives a 30-pixel line with 24
// above the baseline, so the run (ascent 16) starts at 30+8=38. Exact 20 with the 40-pixel font
// keeps 16 above the baseline, so the run (ascent 32) starts at 20+16-32=4.
TEST_F(LineFormat, LineSpacingTypesAndEmptyParagraphs) {
  struct Case {
    TQKLineSpacingType type;
    int32_t spacing;
    int32_t fontSizeDouble;
    int32_t secondTop;  // top of the second line's run
    int32_t height;     // document height for two lines
  } cases[] = {
      {qklsPercent, 100, 20, 20, 40},
      {qklsPercent, 150, 20, 30, 60},
      {qklsPercent, 40, 20, 20, 40},  // below 50: nothing
      {qklsSpaceBetween, 7, 20, 27, 54},
      {qklsLineHeightAtLeast, 30, 20, 38, 60},  // 24 above and 6 below the baseline
      {qklsLineHeightAtLeast, 10, 20, 20, 40},  // smaller than the text: no effect
      {qklsLineHeightExact, 20, 60, 4, 40},     // 40-pixel font in 20-pixel lines: 16 above, 4 below
  };
  for (const Case& c : cases) {
    doc.Clear();
    TParaInfo& p = AddPara();
    p.LineSpacingType = c.type;
    p.LineSpacing = c.spacing;
    TFontInfo& f = style.TextStyles.Add();
    f.Unicode = true;
    f.SizeDouble = c.fontSizeDouble;
    // "aaa bbb" at 40 always wraps to "aaa " and "bbb", giving two lines per case.
    doc.AddNL(u"aaa bbb", style.TextStyles.Count() - 1, style.ParaStyles.Count() - 1);
    Format(40);
    ASSERT_EQ(LineCount(), 2);
    EXPECT_EQ(doc.DrawItems[1].Top, c.secondTop) << c.type << " " << c.spacing;
    EXPECT_EQ(doc.DocumentHeight, c.height) << c.type << " " << c.spacing;
  }
  // Two empty paragraphs still each make a draw item and a 20-pixel line.
  doc.Clear();
  doc.AddNL(u"", 0, 0);
  doc.AddNL(u"", 0, 0);
  Format(100);
  EXPECT_EQ(doc.DrawItems.Count(), 2);
  EXPECT_EQ(doc.DrawItems[1].Top, 20);
  EXPECT_EQ(doc.DocumentHeight, 40);
}

TEST_F(LineFormat, Tabs) {
  style.DefTabWidth = 48;
  // Left stop from the default width: "aaaa" ends at 40, next stop 48; at 48 the next is 96.
  doc.AddNL(u"aaaa", 0, 0);
  doc.AddTab(0, -1);
  doc.AddNL(u"b", 0, -1);
  Format(300);
  ASSERT_EQ(doc.DrawItems.Count(), 3);
  EXPECT_EQ(doc.DrawItems[1].Width, 8);
  EXPECT_EQ(doc.DrawItems[2].Left, 48);
  doc.Clear();
  doc.AddNL(u"aaaaaaaaaaaaaa", 0, 0);  // 140
  doc.AddTab(0, -1);
  Format(300);
  // 140 is not a stop, so the tab runs to the next multiple of 48, which is 144.
  EXPECT_EQ(doc.DrawItems[1].Left + doc.DrawItems[1].Width, 144);
  // A right stop: the text after it ends at the stop.
  doc.Clear();
  TParaInfo& p = AddPara();
  // A right stop at 200 makes "xyz" (30) end there, so it starts at 170; the paragraph's stop is
  // copied into doc.TabStops.
  p.Tabs.Add(200, qktaRight);
  int para = style.ParaStyles.Count() - 1;
  doc.AddNL(u"a", 0, para);
  doc.AddTab(0, -1);
  doc.AddNL(u"xyz", 0, -1);
  Format(300);
  ASSERT_EQ(doc.DrawItems.Count(), 3);
  EXPECT_EQ(doc.DrawItems[2].Left + doc.DrawItems[2].Width, 200);
  ASSERT_EQ(doc.TabStops.size(), 1u);
  EXPECT_EQ(doc.TabStops[0].Stop.Align, qktaRight);
  // A stop beyond the line moves the tab to a new line, where it is cut at the limit.
  doc.Clear();
  p.Tabs.Clear();
  // The stop at 500 lies past the 300-pixel line.
  p.Tabs.Add(500);
  doc.AddNL(u"a", 0, para);
  doc.AddTab(0, -1);
  Format(300);
  ASSERT_EQ(doc.DrawItems.Count(), 2);
  EXPECT_TRUE(doc.DrawItems[1].FromNewLine);
  EXPECT_EQ(doc.DrawItems[1].Left + doc.DrawItems[1].Width, 300);
}

// The 150-pixel picture cannot fit a 100-pixel line. It moves to its own line below "ab" (top 20)
// and keeps its full width, so the document is 20 + 30 high.
TEST_F(LineFormat, ObjectsWiderThanTheLineStayOnAnEmptyLine) {
  auto pic = std::make_unique<TQKGraphicItemInfo>();
  pic->ImageWidth = 150;
  pic->ImageHeight = 30;
  pic->SetSpacing(0);
  doc.AddNL(u"ab", 0, 0);
  doc.AddItem(u"", std::move(pic));
  // Keeps the picture in the paragraph of "ab" rather than starting a new one.
  doc.GetItem(1).SetSameAsPrev(true);
  Format(100);
  ASSERT_EQ(doc.DrawItems.Count(), 2);
  EXPECT_TRUE(doc.DrawItems[1].FromNewLine);
  EXPECT_EQ(doc.DrawItems[1].Width, 150);
  EXPECT_EQ(doc.DrawItems[1].Top, 20);
  EXPECT_EQ(doc.DocumentHeight, 20 + 30);
}

// Every measured item is 40 by 30. Lines whose top is within the box's 30 pixels (y 0 and 20)
// start at 40 and have 60 pixels, so "aa bb " and "cc dd" each fit one line.
TEST_F(LineFormat, FloatingBoxPushesLinesAside) {
  doc.OnMeasureItem = [](TCustomQKFormattedData&, int, int32_t, TQKItemSize& s) {
    s = {40, 30, 0};
    return true;
  };
  doc.AddItem(u"", std::make_unique<TFloatItem>());
  doc.AddNL(u"aa bb cc dd", 0, -1);
  doc.SetItemVAlign(0, qkvaLeft);
  Format(100);
  auto& f = dynamic_cast<TQKFloatingDrawLineInfo&>(doc.DrawItems[0]);
  EXPECT_EQ(f.FloatLeft, 0);
  EXPECT_EQ(f.FloatTop, 0);
  // Lines at y 0 and 20 start right of the box (60 pixels wide); the third is full width.
  EXPECT_EQ(Lines(), (LineTexts{u"aa bb ", u"cc dd"}));
  EXPECT_EQ(doc.DrawItems[1].Left, 40);
  EXPECT_EQ(doc.DrawItems[2].Left, 40);
  doc.Clear();
  doc.AddItem(u"", std::make_unique<TFloatItem>());
  // A right-aligned box of 40 in 100 sits at 60, so lines beside it must end by 60.
  doc.SetItemVAlign(0, qkvaRight);
  doc.AddNL(u"aa bb cc dd ee ff", 0, -1);
  Format(100);
  auto& r = dynamic_cast<TQKFloatingDrawLineInfo&>(doc.DrawItems[0]);
  EXPECT_EQ(r.FloatLeft, 60);
  for (int i = 1; i < doc.DrawItems.Count(); ++i) {
    const auto& d = doc.DrawItems[i];
    if (d.Top < 30) {
      EXPECT_LE(d.Left + d.Width, 60);
    }
  }
  EXPECT_EQ(Lines().back(), u"ee ff");
}

// Only one box, at x 0 to 50 and y 0 to 100, on a 200-wide page. A request of 500 fits nowhere, so
// y stays at 10 and the line takes the 150 pixels beside the box. A request of 180 cannot fit
// those 150, so y drops to the box's bottom at 100 with the full 200.
TEST(FloatingDrawItems, AdjustLineSizeStopsWhenNothingCanFit) {
  TQKDrawLines lines;
  auto box = std::make_unique<TQKFloatingDrawLineInfo>();
  box->FloatLeft = 0;
  box->FloatTop = 0;
  box->FloatWidth = 50;
  box->FloatHeight = 100;
  TQKFloatingDrawItems floats;
  floats.Add(*box);
  int32_t y = 10, left = 0, width = 0;
  floats.AdjustLineSize(0, 500, 200, y, left, width, false, false, false, nullptr);  // wider than the page
  EXPECT_EQ(y, 10);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(width, 150);
  floats.AdjustLineSize(0, 180, 200, y, left, width, false, false, false, nullptr);  // below the box
  EXPECT_EQ(y, 100);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(width, 200);
}

// Seed 7 makes the random text repeatable. Widths rise through the list, so the line count may
// never grow. Every text draw item keeps at least one character, and only an item alone on its
// line may pass max(width, 0).
TEST_F(LineFormat, InvariantsOverWidths) {
  std::mt19937 rng(7);
  std::u16string text;
  const char16_t alphabet[] = u"abc  de-f\u00ADgh(i)j.k,";
  // The size minus one leaves out the string's terminating null.
  for (int i = 0; i < 400; ++i) text += alphabet[rng() % (std::size(alphabet) - 1)];
  doc.AddNL(text, 0, 0);
  doc.AddTab(0, -1);
  doc.AddNL(text.substr(0, 120), 0, -1);
  int previous = INT_MAX;
  for (int32_t width : {-10, 0, 5, 10, 15, 33, 70, 100, 171, 250, 1000, 100000}) {
    Format(width);
    int lines = LineCount();
    EXPECT_LE(lines, previous) << width;
    previous = lines;
    const int32_t limit = std::max(width, 0);
    for (int i = 0; i < doc.DrawItems.Count(); ++i) {
      const auto& d = doc.DrawItems[i];
      if (doc.GetItem(d.ItemNo).IsText()) {
        EXPECT_GE(d.Length, 1) << width;
      }
      // An item that starts a line and is followed by a line start (or the end) is cut to at least
      // one character, so it may overflow.
      bool alone = d.FromNewLine && (i + 1 == doc.DrawItems.Count() || doc.DrawItems[i + 1].FromNewLine);
      if (!alone) {
        EXPECT_LE(d.Left + d.Width, limit) << width << " item " << i;
      }
    }
  }
}

// The two indents together, 2147483646, leave 1 pixel of INT32_MAX. That is less than one 10-pixel
// character, so each of the 7 characters, the space included, takes a line.
TEST_F(LineFormat, HugeIndentsAndWidthsStayBounded) {
  TParaInfo& p = AddPara();
  p.LeftIndent = INT32_MAX / 2;
  p.RightIndent = INT32_MAX / 2;
  doc.AddNL(u"abc def", 0, style.ParaStyles.Count() - 1);
  Format(INT32_MAX);
  EXPECT_EQ(LineCount(), 7);  // no room at all: one character per line
}

// Capitals use one-to-one mapping: ß and the ligature stay single code units. The 9 units at 10
// pixels each give 90.
TEST_F(LineFormat, AllCapsKeepsOneCodeUnitPerCharacter) {
  style.TextStyles.GetItem(0).StyleEx.Include(qkfsAllCaps);
  doc.AddNL(u"stra\u00DFe \uFB01x", 0, 0);  // sharp s and the fi ligature would grow in full case mapping
  EXPECT_EQ(doc.GetFormattedItemText(0), u"STRA\u00DFE \uFB01X");
  Format(1000);
  ASSERT_EQ(doc.DrawItems.Count(), 1);
  EXPECT_EQ(doc.DrawItems[0].Length, 9);
  EXPECT_EQ(doc.DrawItems[0].Width, 90);
}

// An interface that gives fits but no character positions, as complex-script
// measuring does.
class NoCoordsGI : public TQKFakeGraphicInterface {
 public:
  // Throws whenever per-character positions are requested, so the formatter must get by with the
  // fit count and size alone. Otherwise it forwards with null positions.
  void GetTextExtentExPoint(plat::TCanvas& canvas, std::u16string_view str, int32_t maxExtent, bool unicode, bool bidi,
                            bool ignoreSpecialChars, int32_t* coords, int32_t& fit, TSize& size) override {
    if (coords) throw std::runtime_error("no coordinates");
    TQKFakeGraphicInterface::GetTextExtentExPoint(canvas, str, maxExtent, unicode, bidi, ignoreSpecialChars, nullptr,
                                                  fit, size);
  }
};

// Gives the same lines and 70-pixel width as the measured-position path.
TEST_F(LineFormat, MeasuresWithoutCharacterPositions) {
  NoCoordsGI noCoords;
  doc.Params.GI = &noCoords;
  doc.AddNL(u"aaa bbb ccc", 0, 0);
  Format(75);
  EXPECT_EQ(Lines(), (LineTexts{u"aaa bbb ", u"ccc"}));
  EXPECT_EQ(doc.DrawItems[0].Width, 70);
}

TEST_F(LineFormat, AWordSpanningTwoItemsStaysTogether) {
  // Returns the index of the newly added text style.
  auto addStyle = [&](bool unicode) {
    style.TextStyles.Add().Unicode = unicode;
    return style.TextStyles.Count() - 1;
  };
  // Bold changes the style but not the fake widths, so each border between items falls inside a
  // word.
  const int32_t bold = addStyle(true), ansi = addStyle(false), hidden = addStyle(true);
  style.TextStyles.GetItem(bold).Style.Include(fsBold);
  style.TextStyles.GetItem(hidden).Options.Include(qkteoHidden);
  struct Case {
    const char* name;
    std::vector<std::pair<const char16_t*, int32_t>> items;  // text, style; one paragraph
    int32_t width;
    TQKLineWrapMode mode;
    LineTexts lines;
  } const cases[] = {
      {"two items", {{u"aaa bb", 0}, {u"cc dd", bold}}, 70, qkWrapNormal, {u"aaa ", u"bbcc dd"}},
      {"fits on the line", {{u"aaa bb", 0}, {u"cc dd", bold}}, 80, qkWrapNormal, {u"aaa bbcc ", u"dd"}},
      {"three items", {{u"x ab", 0}, {u"cd", bold}, {u"ef gh", 0}}, 60, qkWrapNormal, {u"x ", u"abcdef ", u"gh"}},
      {"break allowed at the border", {{u"aaa ", 0}, {u"bbb", bold}}, 50, qkWrapNormal, {u"aaa ", u"bbb"}},
      {"punctuation of the next item", {{u"aaa bb", 0}, {u", cc", bold}}, 65, qkWrapNormal, {u"aaa ", u"bb, cc"}},
      {"hidden item between",
       {{u"aaa bb", 0}, {u"zz", hidden}, {u"cc dd", bold}},
       70,
       qkWrapNormal,
       {u"aaa ", u"bbcc dd"}},
      {"8-bit text", {{u"aaa bb", ansi}, {u"cc dd", ansi}}, 70, qkWrapNormal, {u"aaa ", u"bbcc dd"}},
      {"longer than the line", {{u"abcd", 0}, {u"efgh", bold}}, 50, qkWrapNormal, {u"abcd", u"efgh"}},
      {"simple wrapping splits it", {{u"aaa bb", 0}, {u"cc dd", bold}}, 70, qkWrapSimple, {u"aaa bb", u"cc dd"}},
  };
  // "bb" and "cc" form one word across the border and may not break there. At 70 "aaa bbcc" (80)
  // overflows, so the break goes back to the space after "aaa". Under simple wrapping the border
  // itself is a break.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.Clear();
    style.LineWrapMode = c.mode;
    bool first = true;
    for (const auto& [text, st] : c.items) {
      // The first item starts paragraph 0 and the rest continue it.
      doc.AddNL(text, st, first ? 0 : -1);
      first = false;
    }
    Format(c.width);
    EXPECT_EQ(Lines(), c.lines);
    for (int i = 0; i < doc.DrawItems.Count(); ++i) {
      bool alone = doc.DrawItems[i].FromNewLine && (i + 1 == doc.DrawItems.Count() || doc.DrawItems[i + 1].FromNewLine);
      if (!alone) {
        EXPECT_LE(doc.DrawItems[i].Left + doc.DrawItems[i].Width, c.width) << i;
      }
    }
  }
}

// At 65, "aa bb" plus the shown hyphen is 60 and fits. At 55, the 60 overflows, so the line breaks
// after "aa ". The next line then runs "bb", the soft hyphen and "cc" up to the leading space of "
// dd".
TEST_F(LineFormat, SoftHyphenEndingAnItemShowsAHyphenWhenTheLineBreaksThere) {
  doc.AddNL(u"aa bb\u00AD", 0, 0);
  doc.AddNL(u"cc", 0, -1);
  doc.AddNL(u" dd", 0, -1);
  Format(65);
  EXPECT_EQ(Lines(), (LineTexts{u"aa bb\u00AD", u"cc dd"}));
  EXPECT_EQ(doc.DrawItems[0].Width, 50 + 10);  // the hyphen's width is added
  // Spaces that start an item hang at the end of the line.
  Format(55);
  EXPECT_EQ(Lines(), (LineTexts{u"aa ", u"bb\u00ADcc ", u"dd"}));
  // Where the hyphen would not fit, the line breaks earlier.
  doc.Clear();
  doc.AddNL(u"aa bb\u00AD", 0, 0);
  doc.AddNL(u"cccc dd", 0, -1);
  Format(55);
  EXPECT_EQ(Lines(), (LineTexts{u"aa ", u"bb\u00AD", u"cccc ", u"dd"}));
  EXPECT_EQ(doc.DrawItems[1].Width, 20 + 10);
  for (int i = 0; i < doc.DrawItems.Count(); ++i) EXPECT_LE(doc.DrawItems[i].Left + doc.DrawItems[i].Width, 55) << i;
}

// For every height type the box in a line is 0 wide and as tall as the text line (20). The box in
// its own paragraph gets a 5-pixel line, so "ef" starts at 25 and the document is 45 high.
TEST_F(LineFormat, TextBoxTakesASmallPlaceInItsLine) {
  for (TQKBoxHeightType type : {qkbhtAuto, qkbhtAbsolute, qkbhtRelPage}) {
    SCOPED_TRACE(type);
    doc.Clear();
    auto box = [&] {
      auto tb = std::make_unique<TQKTextBoxItemInfo>(&doc);
      tb->BoxProperties.HeightType = type;
      tb->BoxProperties.Height = 300;
      tb->BoxProperties.Width = 200;
      return tb;
    };
    doc.AddNL(u"ab", 0, 0);
    doc.AddItem(u"", box());
    // Keeps the first box in the paragraph of "ab", so "cd" (continuing) follows it on the same
    // line at 20.
    doc.GetItem(1).SetSameAsPrev(true);
    doc.AddNL(u"cd", 0, -1);
    doc.AddItem(u"", box());  // a paragraph of its own: a line 5 pixels high
    // Paragraph index 0 rather than -1 starts a new paragraph after the second box.
    doc.AddNL(u"ef", 0, 0);
    Format(100);
    ASSERT_EQ(doc.DrawItems.Count(), 5);
    const TQKDrawLineInfo& inLine = doc.DrawItems[1];
    EXPECT_EQ(inLine.Width, 0);
    EXPECT_EQ(inLine.Top, 0);  // it spans the text line
    EXPECT_EQ(inLine.Height, 20);
    EXPECT_EQ(doc.DrawItems[2].Left, 20);
    EXPECT_EQ(doc.DrawItems[2].Top, 0);
    EXPECT_EQ(doc.DrawItems[3].Top, 20);
    EXPECT_EQ(doc.DrawItems[3].Height, 5);
    EXPECT_EQ(doc.DrawItems[4].Top, 25);
    EXPECT_EQ(doc.DocumentHeight, 45);
  }
}

// Left to right: "ab" ends at 20, and the tab runs to the stop at 100. Right to left, stops count
// from the right edge: "ab" occupies 280 to 300, the tab runs back to 200 (80 wide) and "cd" ends
// at 200. With the indents of 30 and 20, "ab" ends at 250, so the tab is 230-200=30.
TEST_F(LineFormat, RightToLeftTabStopsAreMeasuredFromTheRight) {
  struct Case {
    TQKBiDiMode bidi;
    TQKAlignment align;
    int32_t rightIndent, firstIndent;
    int32_t abLeft, tabLeft, tabWidth, cdLeft;
  } const cases[] = {
      {qkbdUnspecified, qkaLeft, 0, 0, 0, 20, 80, 100},
      {qkbdRightToLeft, qkaRight, 0, 0, 280, 200, 80, 180},
      // The first-line indent and the right indent are at the right end; the stop is
      // still 100 pixels from the right margin.
      {qkbdRightToLeft, qkaRight, 30, 20, 230, 200, 30, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rightIndent);
    doc.Clear();
    TParaInfo& p = AddPara();
    p.BiDiMode = c.bidi;
    p.Alignment = c.align;
    p.RightIndent = c.rightIndent;
    p.FirstIndent = c.firstIndent;
    p.Tabs.Add(100);
    doc.AddNL(u"ab", 0, style.ParaStyles.Count() - 1);
    doc.AddTab(0, -1);
    doc.AddNL(u"cd", 0, -1);
    Format(300);
    ASSERT_EQ(doc.DrawItems.Count(), 3);
    EXPECT_EQ(doc.DrawItems[0].Left, c.abLeft);
    EXPECT_EQ(doc.DrawItems[1].Left, c.tabLeft);
    EXPECT_EQ(doc.DrawItems[1].Width, c.tabWidth);
    EXPECT_EQ(doc.DrawItems[2].Left, c.cdLeft);
  }
}

// The level puts the marker at 20 and the text at 60, so the marker is 40 wide. At 180, the first
// line has 120 pixels after the marker, holding "aaaa bbbb " (90 visible). Right to left mirrors
// this: the marker ends at 180-20=160, and the text ends at 180-60=120.
TEST_F(LineFormat, RightToLeftListParagraphsTakeTheLevelIndentsOnTheRight) {
  TQKListInfo& list = style.ListStyles.Add();
  TQKListLevel level;
  level.ListType = qklstDecimal;
  level.FormatString = u"%0:s.";
  level.MarkerIndent = 20;
  level.LeftIndent = 60;
  level.FirstIndent = 0;
  list.Levels = {level};
  for (TQKBiDiMode bidi : {qkbdUnspecified, qkbdRightToLeft}) {
    SCOPED_TRACE(bidi);
    doc.Clear();
    TParaInfo& p = AddPara();
    p.BiDiMode = bidi;
    p.Alignment = bidi == qkbdRightToLeft ? qkaRight : qkaLeft;
    const int32_t para = style.ParaStyles.Count() - 1;
    // The marker item comes first; the text added next continues its paragraph.
    ASSERT_EQ(SetListMarkerInfo(doc, -1, 0, false, para, 1, 0), 0);
    doc.AddNL(u"aaaa bbbb cccc", 0, -1);
    Format(180);
    // First line: the marker at 20 from the start edge, 40 wide (up to the text
    // position 60), "aaaa bbbb " after it; second line "cccc" at 60.
    ASSERT_EQ(Lines(), (LineTexts{u"aaaa bbbb ", u"cccc"}));
    const auto& marker = dynamic_cast<const TQKJustifyDrawLineInfo&>(doc.DrawItems[0]);
    const TQKDrawLineInfo& first = doc.DrawItems[1];
    const TQKDrawLineInfo& second = doc.DrawItems[2];
    EXPECT_EQ(marker.Width, 40);
    if (bidi == qkbdRightToLeft) {
      EXPECT_EQ(marker.Left + marker.Width, 160);
      // The marker text "1." is 20 wide, so in a 40-pixel marker it starts 40-20=20 from the left.
      EXPECT_EQ(marker.MarkerOffset(), 20);  // the marker's text sits at its right end
      EXPECT_EQ(first.Left + first.Width, 120);
      EXPECT_EQ(second.Left + second.Width, 120);
    } else {
      EXPECT_EQ(marker.Left, 20);
      EXPECT_EQ(marker.MarkerOffset(), 0);
      EXPECT_EQ(first.Left, 60);
      EXPECT_EQ(second.Left, 60);
    }
  }
}

// The hidden "xx" starts paragraph 1 but gets no draw item (DrawItemNo -1). The paragraph start
// passes to "bbb", whose draw item carries FromNewPara. Once hidden text is shown, "xx" and "bbb"
// share a line.
TEST_F(LineFormat, AHiddenItemStartingAParagraphStillStartsIt) {
  TFontInfo& hidden = style.TextStyles.Add();
  hidden.Unicode = true;
  hidden.Options.Include(qkteoHidden);
  doc.AddNL(u"aaa", 0, 0);
  doc.AddNL(u"xx", style.TextStyles.Count() - 1, 0);
  doc.AddNL(u"bbb", 0, -1);
  Format(300);
  EXPECT_EQ(Lines(), (LineTexts{u"aaa", u"bbb"}));
  EXPECT_TRUE(doc.DrawItems[1].FromNewPara);
  EXPECT_EQ(doc.GetItem(1).DrawItemNo, -1);
  doc.Params.ShowHiddenText = true;
  Format(300);
  EXPECT_EQ(Lines(), (LineTexts{u"aaa", u"xxbbb"}));
}

// Width 100 minus the 30 indent leaves 70. Both right-aligned lines end at 70, not at 40 as they
// would if the indent were subtracted twice.
TEST_F(LineFormat, TheRightIndentCountsOnce) {
  TParaInfo& p = AddPara();
  p.RightIndent = 30;
  p.Alignment = qkaRight;
  doc.AddNL(u"aaa bbb ccc", 0, style.ParaStyles.Count() - 1);
  Format(100);
  EXPECT_EQ(Lines(), (LineTexts{u"aaa bbb ", u"ccc"}));
  EXPECT_EQ(doc.DrawItems[0].Left + doc.DrawItems[0].Width, 70);
  EXPECT_EQ(doc.DrawItems[1].Left + doc.DrawItems[1].Width, 70);
}

TEST_F(LineFormat, SurrogatePairsAreNeverSplit) {
  std::u16string text;
  // Six emoji, each two code units, then a space, repeated; widths range from none to wider than
  // the text.
  for (int i = 0; i < 60; ++i) text += i % 7 == 6 ? u" " : u"\U0001F600";
  doc.AddNL(text, 0, 0);
  for (int32_t width : {0, 10, 15, 25, 55, 95, 130, 1000}) {
    Format(width);
    int32_t total = 0;
    for (int i = 0; i < doc.DrawItems.Count(); ++i) {
      const TQKDrawLineInfo& d = doc.DrawItems[i];
      ASSERT_GE(d.Length, 1) << width;
      // Offs is used as 1-based here, so text[Offs-1] is the item's first code unit. It must not
      // be a low surrogate, which would mean a pair was split.
      EXPECT_FALSE(text[static_cast<size_t>(d.Offs - 1)] >= 0xDC00 && text[static_cast<size_t>(d.Offs - 1)] <= 0xDFFF)
          << width << " item " << i;
      total += d.Length;
    }
    // The lengths of all draw items add up to the text's length in code units.
    EXPECT_EQ(total, static_cast<int32_t>(text.size())) << width;
  }
}
