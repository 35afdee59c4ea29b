/*
 * Tests the style sheet model: the default text and paragraph styles, and lookups of equal styles
 * under property ignore masks. It also covers fallback styles for bad indices, base and next-style
 * chains, tab stops and next-tab positions, pixel/twip conversion, list styles, templates, and the
 * similarity scores that rank near styles. Lookups that may append use a fresh TQKStyle per case,
 * so an earlier append cannot shift indices. PpiGuard pins the global pixels-per-inch value for
 * tests whose numbers depend on it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "suite/model/QKStyle.h"
#include "suite/model/QKStyleSimilarity.h"

namespace {

// Sets the global QKPixelsPerInch for the guard's lifetime and restores the saved value in the
// destructor, so the value is restored even when an ASSERT returns early.
class PpiGuard {
 public:
  explicit PpiGuard(int ppi) : saved_(QKPixelsPerInch) { QKPixelsPerInch = ppi; }
  ~PpiGuard() { QKPixelsPerInch = saved_; }

 private:
  int saved_;
};

TEST(StyleSheet, DefaultSheet) {
  TQKStyle sheet;
  struct Row {
    const char16_t* name;
    TFontStyles style;
    TColor color;
    bool jump;
  };
  // Expected name, font style, colour and jump flag of the six default text styles, in index
  // order.
  const Row rows[] = {
      {u"Normal text", {}, clWindowText, false},  {u"Heading", {fsBold}, 0xFF0000, false},
      {u"Subheading", {fsBold}, 0x800000, false}, {u"Keywords", {fsItalic}, 0x000080, false},
      {u"Jump 1", {fsUnderline}, 0x008000, true}, {u"Jump 2", {fsUnderline}, 0x008000, true},
  };
  ASSERT_EQ(sheet.TextStyles.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TFontInfo& f = sheet.TextStyles[i];
    EXPECT_EQ(f.StyleName, rows[i].name);
    EXPECT_EQ(f.Style, rows[i].style);
    EXPECT_EQ(f.Color, rows[i].color);
    EXPECT_EQ(f.Jump, rows[i].jump);
    EXPECT_EQ(f.FontName, u"Arial");
    // SizeDouble holds twice Size(): 20 for 10.
    EXPECT_EQ(f.SizeDouble, 20);
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Charset, DEFAULT_CHARSET);
    EXPECT_TRUE(f.Unicode);
    EXPECT_TRUE(f.Standard);
    EXPECT_EQ(f.JumpCursor, 101);
    EXPECT_EQ(f.BackColor, clNone);
  }
  ASSERT_EQ(sheet.ParaStyles.Count(), 2);
  EXPECT_EQ(sheet.ParaStyles[0].StyleName, u"Paragraph Style");
  EXPECT_EQ(sheet.ParaStyles[0].Alignment, qkaLeft);
  EXPECT_EQ(sheet.ParaStyles[1].StyleName, u"Centered");
  EXPECT_EQ(sheet.ParaStyles[1].Alignment, qkaCenter);
  EXPECT_EQ(sheet.ParaStyles[0].LineSpacing, 100);
  EXPECT_EQ(sheet.ListStyles.Count(), 0);
  // The default tab width is in the sheet's units, which are pixels here.
  EXPECT_EQ(sheet.DefTabWidth, 48);
  EXPECT_EQ(sheet.Units, qkstuPixels);
  EXPECT_EQ(sheet.Color, -16777211);
  EXPECT_EQ(sheet.DefUnicodeStyle, -1);
}

TEST(StyleSheet, FindTextStyleCases) {
  struct Case {
    const char* what;
    std::function<void(TFontInfo&)> change;
    int expected;  // 6 = appended
  };
  // Each case changes a copy of default style 3. The style name, Standard and the case of the face
  // name are ignored, so those copies still find 3. CharScale, Unicode, NextStyleNo and the DocX
  // in-run option all count, so those copies are appended at index 6.
  const Case cases[] = {
      {"equal copy", [](TFontInfo&) {}, 3},
      {"only the name differs", [](TFontInfo& f) { f.StyleName = u"Other"; }, 3},
      {"Standard differs", [](TFontInfo& f) { f.Standard = false; }, 3},
      {"face name in other case", [](TFontInfo& f) { f.FontName = u"ARIAL"; }, 3},
      {"CharScale 101", [](TFontInfo& f) { f.CharScale = 101; }, 6},
      {"Unicode differs", [](TFontInfo& f) { f.Unicode = false; }, 6},
      {"NextStyleNo differs", [](TFontInfo& f) { f.NextStyleNo = 2; }, 6},
      {"DocX in-run bit", [](TFontInfo& f) { f.Options.Include(qkteoDocXInRunCode); }, 6},
      {"same as style 1", [](TFontInfo& f) { f.Assign(TQKStyle().TextStyles[1]); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh sheet per case keeps an earlier append from changing this case's count.
    TQKStyle sheet;
    TFontInfo probe;
    probe.Assign(sheet.TextStyles[3]);
    c.change(probe);
    EXPECT_EQ(sheet.FindTextStyle(probe), c.expected);
    EXPECT_EQ(sheet.TextStyles.Count(), c.expected == 6 ? 7 : 6);
    if (c.expected == 6) {
      EXPECT_FALSE(sheet.TextStyles[6].Standard);
      // The appended copy is equal to the probe with nothing ignored, but it is marked
      // non-standard.
      EXPECT_TRUE(sheet.TextStyles[6].IsEqual(probe, {}));
    }
  }
}

TEST(StyleSheet, FindSuchStylePrefersTheBaseAndStaysInRange) {
  TQKStyle sheet;
  TFontInfo probe;
  probe.Assign(sheet.TextStyles[4]);  // 4 and 5 are equal
  // Styles 4 and 5 are equal. The base is checked first, so base 5 returns 5; from base 0 the
  // first equal style is 4.
  EXPECT_EQ(sheet.TextStyles.FindSuchStyle(5, probe, TQKFontInfoProperties::All()), 5);
  EXPECT_EQ(sheet.TextStyles.FindSuchStyle(0, probe, TQKFontInfoProperties::All()), 4);
  // The mask decides which properties count: colour only finds style 4 for a green probe.
  TFontInfo green;
  green.Color = 0x008000;
  EXPECT_EQ(sheet.TextStyles.FindSuchStyle(0, green, TQKFontInfoProperties{qkfiColor}), 4);
  // An empty mask compares no property, so the base style 0 matches at once.
  EXPECT_EQ(sheet.TextStyles.FindSuchStyle(0, green, TQKFontInfoProperties{}), 0);

  // A probe equal to the fallback style with a base out of range: never index 1000.
  TFontInfo fallback;
  // GetItem(1000) gives the fallback style instead of an element.
  fallback.Assign(sheet.TextStyles.GetItem(1000));
  EXPECT_EQ(sheet.TextStyles.FindSuchStyle(1000, fallback, TQKFontInfoProperties::All()), -1);
  EXPECT_EQ(sheet.TextStyles.FindSuchStyle(-1, fallback, TQKFontInfoProperties::All()), -1);
  // FindSuchStyleEx appends when nothing matches, so the fallback's copy becomes style 6.
  EXPECT_EQ(sheet.TextStyles.FindSuchStyleEx(1000, fallback, TQKFontInfoProperties::All()), 6);

  TParaInfo para;
  para.Assign(sheet.ParaStyles.GetItem(-1));
  // Paragraph lookups behave the same way: base -1 finds nothing, and FindParaStyle appends the
  // copy at index 2 as non-standard.
  EXPECT_EQ(sheet.ParaStyles.FindSuchStyle(-1, para, TQKParaInfoProperties::All()), -1);
  EXPECT_EQ(sheet.FindParaStyle(para), 2);
  EXPECT_FALSE(sheet.ParaStyles[2].Standard);
}

TEST(StyleSheet, IgnoreSetsSkipExactlyTheirProperty) {
  struct Case {
    TQKFontInfoProperty element;
    std::function<void(TFontInfo&)> change;
  };
  const Case cases[] = {
      {qkfiSize, [](TFontInfo& f) { f.SizeDouble = 21; }},
      {qkfiCharset, [](TFontInfo& f) { f.Charset = 204; }},
      {qkfiBold, [](TFontInfo& f) { f.Style.Include(fsBold); }},
      {qkfiStrikeout, [](TFontInfo& f) { f.Style.Include(fsStrikeOut); }},
      {qkfiAllCaps, [](TFontInfo& f) { f.StyleEx.Include(qkfsAllCaps); }},
      {qkfiFontName, [](TFontInfo& f) { f.FontName = u"Times New Roman"; }},
      {qkfiBackColor, [](TFontInfo& f) { f.BackColor = clYellow; }},
      {qkfiHoverUnderline, [](TFontInfo& f) { f.HoverEffects.Include(qkheUnderline); }},
      {qkfiProtection, [](TFontInfo& f) { f.Protection.Include(qkprSticking3); }},
      {qkfiHidden, [](TFontInfo& f) { f.Options.Include(qkteoHidden); }},
      {qkfiDocXCode, [](TFontInfo& f) { f.Options.Include(qkteoDocXCode); }},
      {qkfiCharSpacing, [](TFontInfo& f) { f.CharSpacing = 2; }},
      {qkfiUnderlineColor, [](TFontInfo& f) { f.UnderlineColor = clRed; }},
      {qkfiBaseStyleNo, [](TFontInfo& f) { f.BaseStyleNo = 0; }},
      {qkfiJump, [](TFontInfo& f) { f.Jump = true; }},
      {qkfiNextStyleNo, [](TFontInfo& f) { f.NextStyleNo = 3; }},
  };
  // Each change alone makes the styles unequal, and ignoring exactly its property makes them equal
  // again.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.element));
    TFontInfo a, b;
    c.change(b);
    EXPECT_FALSE(a.IsEqual(b, {}));
    EXPECT_TRUE(a.IsEqual(b, {c.element}));
  }
  // Template ids of two TFontInfo are compared even with everything ignored.
  TFontInfo a, b;
  b.StyleTemplateId = 5;
  EXPECT_FALSE(a.IsEqual(b, TQKFontInfoProperties::All()));
}

TEST(StyleSheet, ParagraphEqualityAndSpacing) {
  TParaInfo a, b;
  // A negative space before is clamped to 0.
  b.SetSpaceBefore(-5);
  EXPECT_EQ(b.SpaceBefore(), 0);
  b.Tabs.Add(10, qktaLeft, u".");
  EXPECT_FALSE(a.IsEqual(b, {}));
  EXPECT_TRUE(a.IsEqual(b, {qkpiTabs}));
  b.Tabs.Clear();
  b.Border.VisibleBorders.Top = false;
  // Ignoring the left border's visibility does not hide a change to the top one.
  EXPECT_FALSE(a.IsEqual(b, {qkpiBorder_Vis_Left}));
  EXPECT_TRUE(a.IsEqual(b, {qkpiBorder_Vis_Top}));
  b.Border.VisibleBorders.Top = true;
  b.Background.BorderOffsets.Bottom = 4;
  EXPECT_TRUE(a.IsEqual(b, {qkpiBackground_BO_Bottom}));
  // Background and border offsets are separate properties, so ignoring the border's bottom offset
  // does not cover the background's.
  EXPECT_FALSE(a.IsEqual(b, {qkpiBorder_BO_Bottom}));
  // StyleName is never compared; NextParaNo only when not ignored.
  b.Background.BorderOffsets.Bottom = 0;
  b.StyleName = u"x";
  b.NextParaNo = 1;
  EXPECT_FALSE(a.IsEqual(b, {}));
  EXPECT_TRUE(a.IsEqual(b, {qkpiNextParaNo}));
}

TEST(StyleSheet, FallbackStyles) {
  // With the global set to 0, the conversions below still come out at 15 twips per pixel.
  PpiGuard ppi(0);
  TQKStyle sheet;
  // -1, far past the end, and one past the last style (6) all give the same kind of fallback font.
  for (int index : {-1, 1000, 6}) {
    SCOPED_TRACE(index);
    const TFontInfo& f = sheet.TextStyles.GetItem(index);
    EXPECT_STREQ(f.ClassName(), "TErrFontInfo");
    EXPECT_EQ(f.Color, 0xFFFFFF);
    EXPECT_EQ(f.BackColor, 0x0000FF);
    EXPECT_EQ(f.FontName, u"Arial");
    // The fallback refers back to the sheet that returned it.
    EXPECT_EQ(static_cast<const TErrFontInfo&>(f).GetQKStyle(), &sheet);
  }
  // The fallback paragraph style is converted with the sheet, so its 3-pixel spacing reads 45
  // twips.
  sheet.ConvertToTwips();
  const TParaInfo& p = sheet.ParaStyles.GetItem(-1);
  EXPECT_STREQ(p.ClassName(), "TErrParaInfo");
  EXPECT_EQ(p.SpaceBefore(), 45);  // 3 pixels in twips
  EXPECT_EQ(p.LeftIndent, 45);
  EXPECT_EQ(p.Border.Style, qkbSingle);
  EXPECT_EQ(p.Border.Color, 0x0000FF);
  EXPECT_EQ(p.Border.Width, 30);
  EXPECT_EQ(p.Border.BorderOffsets, (TQKRect{15, 15, 15, 15}));
  // Every bad index returns the very same fallback object.
  EXPECT_EQ(&sheet.ParaStyles.GetItem(1000), &p);
  // Converted back with the sheet.
  sheet.ConvertToPixels();
  // Index 5 is also past the two paragraph styles, so it gives the fallback, now back in pixels.
  EXPECT_EQ(sheet.ParaStyles.GetItem(5).SpaceBefore(), 3);
}

TEST(StyleSheet, AssignFromAnUnrelatedClassFails) {
  TFontInfo f;
  TParaInfo p;
  // Assign between unrelated style classes throws plat::EAssignError.
  EXPECT_THROW(f.Assign(p), plat::EAssignError);
  EXPECT_THROW(p.Assign(f), plat::EAssignError);
  TQKListInfo l;
  EXPECT_THROW(l.Assign(f), plat::EAssignError);
}

TEST(StyleSheet, AddFontAndFindStyleWith) {
  TQKStyle sheet;
  // The size is given as Size, so 12 is stored as SizeDouble 24. The new style is marked Unicode.
  TFontInfo& f = sheet.TextStyles.AddFontEx(u"Courier New", 12, {fsBold}, clNone, clBlack, 204);
  EXPECT_EQ(f.SizeDouble, 24);
  EXPECT_EQ(f.Charset, 204);
  EXPECT_TRUE(f.Unicode);
  // Style 1 is bold blue; made plain it equals nothing (colour differs).
  EXPECT_EQ(sheet.TextStyles.FindStyleWithFontStyle(1, {}, {fsBold}), -1);
  EXPECT_EQ(sheet.TextStyles.FindStyleWithFontStyle(1, {fsBold}, {fsBold}), 1);
  // Style 4 in green underline; with size 20 is itself, style 5 is found for colour.
  EXPECT_EQ(sheet.TextStyles.FindStyleWithFontSize(4, 20), 4);
  // Style 0 recoloured to Heading's colour still differs from Heading, which is bold, so no style
  // is found.
  EXPECT_EQ(sheet.TextStyles.FindStyleWithColor(0, 0xFF0000, clNone), -1);
  // Font names are compared without regard to case.
  EXPECT_EQ(sheet.TextStyles.FindStyleWithFontName(0, u"arial"), 0);
  // FindDuplicate gives another index holding an equal style, or -1 when there is none.
  EXPECT_EQ(sheet.TextStyles.FindDuplicate(4), 5);
  EXPECT_EQ(sheet.TextStyles.FindDuplicate(0), -1);
  EXPECT_EQ(sheet.ParaStyles.FindStyleWithAlignment(0, qkaCenter), 1);
  // A base that already has the alignment is returned itself.
  EXPECT_EQ(sheet.ParaStyles.FindStyleWithAlignment(1, qkaCenter), 1);
  EXPECT_EQ(sheet.ParaStyles.FindStyleWithAlignment(1, qkaLeft), 0);
  EXPECT_EQ(sheet.ParaStyles.FindStyleWithAlignment(0, qkaJustify), -1);
}

TEST(StyleSheet, ReferenceChainsStopAtCyclesAndBadIndices) {
  TQKStyle sheet;
  sheet.TextStyles[0].BaseStyleNo = 1;
  sheet.TextStyles[1].BaseStyleNo = 2;
  sheet.TextStyles[2].BaseStyleNo = 0;  // cycle
  // The chain leaves out the start and stops before revisiting a style: 0 → 1 → 2 → 0 gives {1,
  // 2}.
  EXPECT_EQ(sheet.TextStyles.BaseChain(0), (std::vector<int>{1, 2}));
  sheet.TextStyles[2].BaseStyleNo = 1000;  // out of range counts as -1
  EXPECT_EQ(sheet.TextStyles.BaseChain(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(sheet.TextStyles.ValidRef(1000), -1);
  sheet.TextStyles[3].NextStyleNo = 3;  // self reference
  // Chain takes any link accessor, and a style that points at itself yields an empty chain.
  EXPECT_TRUE(sheet.TextStyles.Chain(3, [](const TFontInfo& f) { return f.NextStyleNo; }).empty());
  // A negative start gives an empty chain.
  EXPECT_TRUE(sheet.TextStyles.BaseChain(-7).empty());
}

TEST(Tabs, SortedAndFound) {
  TQKTabInfos tabs;
  // Add keeps tabs sorted by position, whatever order they are added in.
  tabs.Add(300);
  tabs.Add(100, qktaRight, u".");
  tabs.Add(200);
  ASSERT_EQ(tabs.Count(), 3);
  EXPECT_EQ(tabs[0].Position, 100);
  EXPECT_EQ(tabs[1].Position, 200);
  EXPECT_EQ(tabs[2].Position, 300);
  EXPECT_EQ(tabs.Find(200), 1);
  // Find matches exact positions only.
  EXPECT_EQ(tabs.Find(150), -1);
  EXPECT_EQ(tabs.Find(1000), -1);
  EXPECT_EQ(tabs.SetPosition(0, 250), 1);  // moves the right tab between 200 and 300
  // The moved tab keeps its alignment and leader.
  EXPECT_EQ(tabs[1].Align, qktaRight);
  EXPECT_EQ(tabs[1].Leader, u".");
  EXPECT_EQ(tabs.Find(100), -1);
}

}  // namespace

// gtest uses this overload to print a mismatched TQKNextTab. The leader is shown only by its
// length.
void PrintTo(const TQKNextTab& t, std::ostream* os) {
  *os << "{" << t.Position << ", align " << t.Align << ", leader len " << t.Leader.size() << "}";
}

namespace {

// Builds an expected next-tab value. Alignment defaults to left and the leader to empty.
TQKNextTab Tab(int32_t position, TQKTabAlign align = qktaLeft, std::u16string leader = {}) {
  TQKNextTab t;
  t.Position = position;
  t.Align = align;
  t.Leader = std::move(leader);
  return t;
}

TEST(Tabs, GetNextTab) {
  PpiGuard ppi(0);
  struct Case {
    const char* what;
    std::vector<TQKTabInfo> tabs;
    int32_t x, rightIndent, leftIndent;
    TQKBiDiMode bidi;
    TQKScreenAndDevice sad;
    TQKNextTab expected;
  };
  // A default TQKScreenAndDevice applies no scaling. printer pairs 96 on the screen side with 600
  // on the device side, so positions scale by 600/96.
  const TQKScreenAndDevice same{};
  const TQKScreenAndDevice printer{96, 96, 600, 600, 0, 0};
  // margin moves the origin 20 units to the right: X = 20 lies at 0 from it, so the tab is 48 + 20
  // = 68.
  TQKScreenAndDevice margin = same;
  margin.LeftMargin = 20;
  // Default tabs fall on multiples of DefTabWidth (48) strictly after X, found with floor
  // division. For X = -100, floor(-100/48) = -3, so the tab is -2 × 48 = -96. The left indent wins
  // when it lies after X and before that tab. With printer scaling, tab 100 becomes 100 × 600 / 96
  // = 625.
  const Case cases[] = {
      {"default tabs: strictly after X", {}, 48, 0, 0, qkbdLeftToRight, same, Tab(96)},
      {"default tabs from 0", {}, 0, 0, 0, qkbdLeftToRight, same, Tab(48)},
      {"default tabs from 10", {}, 10, 0, 0, qkbdLeftToRight, same, Tab(48)},
      {"left indent first", {}, 10, 0, 30, qkbdLeftToRight, same, Tab(30)},
      {"negative X, floor division", {}, -100, 0, -200, qkbdLeftToRight, same, Tab(-96)},
      {"negative X on a multiple", {}, -144, 0, -200, qkbdLeftToRight, same, Tab(-96)},
      {"negative X below the indent", {}, -100, 0, -20, qkbdLeftToRight, same, Tab(-20)},
      {"right tab with leader", {{qktaRight, 100, u"."}}, 10, 0, 0, qkbdLeftToRight, same, Tab(100, qktaRight, u".")},
      {"past the last tab", {{qktaRight, 100, u"."}}, 100, 0, 0, qkbdLeftToRight, same, Tab(144)},
      {"indent before a tab", {{qktaCenter, 100, u"-"}}, 10, 0, 50, qkbdLeftToRight, same, Tab(50)},
      {"screen 96, device 600", {{qktaLeft, 100, u""}}, 10, 0, 0, qkbdLeftToRight, printer, Tab(625)},
      {"device default tabs", {}, 300, 0, 0, qkbdLeftToRight, printer, Tab(600)},
      {"left margin is the origin", {}, 20, 0, 0, qkbdLeftToRight, margin, Tab(68)},
      // Right to left: X is shifted by RightIndent - LeftIndent, the right indent is the
      // bound, and the result is shifted back.
      {"right-to-left before the indent", {}, -25, 30, 0, qkbdRightToLeft, same, Tab(0)},
      {"right-to-left past the indent", {}, 40, 30, 0, qkbdRightToLeft, same, Tab(66)},
      {"right-to-left with both indents", {}, 10, 30, 12, qkbdRightToLeft, same, Tab(12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TQKStyle sheet;
    // The tabs go into paragraph style 0, the style GetNextTab is asked about.
    for (const TQKTabInfo& t : c.tabs) sheet.ParaStyles[0].Tabs.Add(t);
    // A right-to-left case, worked through: X = 40 with RightIndent 30 and LeftIndent 0 shifts to
    // 70. The next default tab is 96, which shifted back gives 66. For X = -25 the shifted 5 lies
    // before the bound 30, so 30 shifts back to 0.
    EXPECT_EQ(sheet.GetNextTab(0, c.x, c.rightIndent, c.leftIndent, c.bidi, &c.sad), c.expected);
  }
  // The paragraph's direction applies when the caller's is unspecified.
  TQKStyle sheet;
  sheet.ParaStyles[0].BiDiMode = qkbdRightToLeft;
  EXPECT_EQ(sheet.GetNextTab(0, 40, 30, 0, qkbdUnspecified, &same).Position, 66);
  // A zero default width counts as 1 pixel instead of dividing by zero.
  sheet.DefTabWidth = 0;
  // With a width of 1, X = 5 gives 6.
  EXPECT_EQ(sheet.GetNextTab(0, 5, 0, 0, qkbdLeftToRight, &same).Position, 6);
}

TEST(StyleSheet, ConvertToDifferentUnits) {
  PpiGuard ppi(0);
  TQKStyle sheet;
  TParaInfo& p = sheet.ParaStyles[0];
  p.LeftIndent = 10;
  p.FirstIndent = -4;
  p.SetSpaceAfter(2);
  p.LineSpacing = 150;
  TParaInfo& q = sheet.ParaStyles[1];
  q.LineSpacingType = qklsLineHeightExact;
  q.LineSpacing = 20;
  p.Tabs.Add(96);
  p.Tabs.Add(48);
  p.Border.Width = 2;
  p.Background.BorderOffsets.Left = 1;
  sheet.TextStyles[0].CharSpacing = 1;
  TQKListInfo& list = sheet.ListStyles.Add();
  list.Levels.resize(1);
  TQKStyleTemplate& t = sheet.StyleTemplates.Add();
  t.ParaStyle.RightIndent = 4;

  // Lengths are multiplied by 15: 10 → 150, -4 → -60, 2 → 30, and DefTabWidth 48 → 720. An exact
  // line height is a length, so 20 becomes 300.
  sheet.ConvertToTwips();
  EXPECT_EQ(sheet.Units, qkstuTwips);
  EXPECT_EQ(sheet.DefTabWidth, 720);
  EXPECT_EQ(p.LeftIndent, 150);
  EXPECT_EQ(p.FirstIndent, -60);
  EXPECT_EQ(p.SpaceAfter(), 30);
  EXPECT_EQ(p.LineSpacing, 150);  // a percentage is not a length
  EXPECT_EQ(q.LineSpacing, 300);
  // Add sorted the tabs, so 48 comes first and becomes 720.
  EXPECT_EQ(p.Tabs[0].Position, 720);
  EXPECT_EQ(p.Tabs[1].Position, 1440);
  EXPECT_EQ(p.Border.Width, 30);
  EXPECT_EQ(p.Border.InternalWidth, 15);
  EXPECT_EQ(p.Background.BorderOffsets.Left, 15);
  EXPECT_EQ(sheet.TextStyles[0].CharSpacing, 15);
  // List levels and style template paragraphs are converted with the sheet.
  EXPECT_EQ(list.Levels[0].FirstIndent, 150);
  EXPECT_EQ(t.ParaStyle.RightIndent, 60);
  sheet.ConvertToTwips();  // no change when equal
  EXPECT_EQ(sheet.DefTabWidth, 720);
  // Converting back divides by 15, which restores these pixel values exactly.
  sheet.ConvertToPixels();
  EXPECT_EQ(sheet.DefTabWidth, 48);
  EXPECT_EQ(p.FirstIndent, -4);
  EXPECT_EQ(q.LineSpacing, 20);
  // Setting Units converts nothing.
  sheet.Units = qkstuTwips;
  EXPECT_EQ(sheet.DefTabWidth, 48);
}

TEST(StyleSheet, ListStylesAndTemplates) {
  TQKStyle sheet;
  TQKListInfo probe;
  probe.Levels.resize(2);
  probe.Levels[1].ListType = qklstDecimal;
  // Without the add flag a missing list gives -1 and nothing is added.
  EXPECT_EQ(sheet.ListStyles.FindSuchStyle(probe, false), -1);
  // With the flag the probe is appended as non-standard list 0.
  EXPECT_EQ(sheet.ListStyles.FindSuchStyle(probe, true), 0);
  EXPECT_FALSE(sheet.ListStyles.ItemAt(0).Standard);
  EXPECT_EQ(sheet.ListStyles.FindSuchStyle(probe, true), 0);  // identifiers are ignored
  EXPECT_EQ(sheet.ListStyles.FindStyleWithLevels(probe.Levels, u"L", false), 0);
  probe.Levels[1].StartFrom = 5;
  // A different StartFrom means no match, so the levels are appended as a new list named L, with
  // OneLevelPreview set.
  int added = sheet.ListStyles.FindStyleWithLevels(probe.Levels, u"L", true);
  EXPECT_EQ(added, 1);
  EXPECT_TRUE(sheet.ListStyles.ItemAt(1).OneLevelPreview);
  EXPECT_EQ(sheet.ListStyles.ItemAt(1).StyleName, u"L");
  // The list ID is positive and reads the same on a second call.
  int32_t id = sheet.ListStyles.ItemAt(1).ListID();
  EXPECT_GT(id, 0);
  EXPECT_EQ(sheet.ListStyles.ItemAt(1).ListID(), id);
  // Unlike text and paragraph styles, an index past the end gives nullptr, not a fallback.
  EXPECT_EQ(sheet.ListStyles.GetItem(2), nullptr);

  TQKStyleTemplateCollection& templates = sheet.StyleTemplates;
  templates.Add().Name = u"Style 2";
  // Successive calls give different names and skip the existing "Style 2".
  EXPECT_EQ(templates.GetUniqueName(), u"Style 1");
  EXPECT_EQ(templates.GetUniqueName(), u"Style 3");
  TQKStyleTemplate& t2 = templates.Add();
  templates.ForbiddenIds.push_back(1);
  // The only requirement checked is that t2's id is positive and differs from the first
  // template's.
  EXPECT_NE(t2.Id(), templates[0].Id());
  EXPECT_GT(t2.Id(), 0);
}

TEST(StyleSimilarity, NearAndColorNearWithoutOverflow) {
  // Near scores how close two integers are, scaled by the third argument. Equal values, two zeros
  // included, get the whole scale.
  EXPECT_EQ(Near(10, 10, 1000), 1000);
  EXPECT_EQ(Near(0, 0, 1000), 1000);
  EXPECT_EQ(Near(5, -5, 1000), 0);
  EXPECT_EQ(Near(10, 30, 1000), 0);  // 1 - 2*20/40
  // Results are 64-bit, so int32 extremes do not overflow, and a large distance gives a negative
  // score.
  EXPECT_EQ(Near(INT32_MAX, INT32_MAX, 5000), 5000);
  EXPECT_EQ(Near(INT32_MIN, INT32_MIN, 5000), 5000);
  EXPECT_EQ(Near(INT32_MAX, INT32_MIN, 5000), plat::Round64((1.0 - 2.0 * 4294967295.0) * 5000));
  EXPECT_EQ(Near(INT32_MAX, 0, INT32_MAX), -int64_t{INT32_MAX});
  // Two clNone colours score above two equal white ones, while clNone against a real colour scores
  // 0.
  EXPECT_EQ(ColorNear(clNone, clNone, 3000, 3333), 3333 + 9000);
  EXPECT_EQ(ColorNear(clNone, clRed, 3000, 3333), 0);
  EXPECT_EQ(ColorNear(clWhite, clWhite, 3000, 3333), 3333);
  EXPECT_EQ(ColorNear(clBlack, clWhite, INT32_MAX, INT32_MAX), -3 * int64_t{INT32_MAX});
  EXPECT_EQ(ColorNear(clBlack, 0x000040, 255, 7), -64 + 7);  // neither has a channel above 64
}

}  // namespace

namespace {

TEST(StyleSimilarity, CloserStylesScoreHigher) {
  TFontInfo base;
  TFontInfo same;
  TFontInfo nearSize;
  nearSize.SizeDouble = 22;
  TFontInfo farSize;
  farSize.SizeDouble = 72;
  TFontInfo bold;
  bold.Style.Include(fsBold);
  TFontInfo otherCharset;
  otherCharset.Charset = 204;  // against DEFAULT_CHARSET: partial credit
  // top is a style's score against an equal copy; each difference below lowers it.
  const int64_t top = SimilarityValue(base, same, qkstuPixels);
  EXPECT_GT(top, SimilarityValue(base, nearSize, qkstuPixels));
  EXPECT_GT(SimilarityValue(base, nearSize, qkstuPixels), SimilarityValue(base, farSize, qkstuPixels));
  EXPECT_EQ(top - SimilarityValue(base, bold, qkstuPixels), 100000);  // the bold bit and "any style"
  EXPECT_EQ(top - SimilarityValue(base, otherCharset, qkstuPixels), 37500);
  TFontInfo extreme;
  extreme.SizeDouble = INT32_MAX;
  extreme.CharSpacing = INT32_MIN;
  extreme.Color = INT32_MIN;
  // Values at the int32 limits still score below top, without overflowing.
  EXPECT_LT(SimilarityValue(base, extreme, qkstuTwips), top);

  TParaInfo p, q, r;
  q.LeftIndent = 10;
  r.LeftIndent = 200;
  r.Tabs.Add(50);
  EXPECT_GT(SimilarityValue(p, p, qkstuPixels), SimilarityValue(p, q, qkstuPixels));
  // A larger indent difference plus an extra tab scores lower than a small indent difference.
  EXPECT_GT(SimilarityValue(p, q, qkstuPixels), SimilarityValue(p, r, qkstuPixels));
  TParaInfo exact;
  exact.LineSpacingType = qklsLineHeightExact;
  exact.LineSpacing = 0;  // plain: only the same-type bonus (5000) is missing, no penalty
  EXPECT_EQ(SimilarityValue(p, p, qkstuPixels) - SimilarityValue(p, exact, qkstuPixels), 5000);
  exact.LineSpacing = 20;
  // A non-zero exact height costs 20000 more than a zero one.
  EXPECT_EQ(SimilarityValue(p, p, qkstuPixels) - SimilarityValue(p, exact, qkstuPixels), 25000);

  TQKListInfo l1, l2;
  l1.Levels.resize(2);
  l2.Levels.resize(1);
  // The expected sums read as 50 + 100, plus 5000 + 1200 for each level. l2 has only one level,
  // and the difference in level count costs 100.
  EXPECT_EQ(SimilarityValue(l1, l1), 50 + 100 + 2 * (5000 + 1200));
  EXPECT_EQ(SimilarityValue(l1, l2), 50 + 100 + 5000 + 1200 - 100);
}

}  // namespace
