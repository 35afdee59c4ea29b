// Property records and tables after snippets: each snippet is read inside "{\rtf1 ...}" and
// the state is captured when the run "X" is delivered, which is when a receiver reads it.
#include <gtest/gtest.h>

#include <string>

#include "suite/rtf/QKRTF.h"

namespace {

// Holds a copy of the reader state taken when "X" arrives, the result code of the read, and
// whether "X" was seen at all.
struct Captured {
  TQKRTFReaderState state;
  TQKRTFErrorCode ec = rtf_ec_OK;
  bool seen = false;
};

// Only the first run that is exactly "X" is captured. The state is copied, so the test can inspect
// it after ReadFromBuffer has returned. A snippet that never delivers such a run fails the seen
// check, and a read that ends with an error fails the code check. This overload takes a reader so
// a test can set options first or inspect its tables afterwards.
Captured StateAtX(std::string_view rtf, TQKRTFReader& reader) {
  Captured c;
  reader.OnNewText = [&](TQKRTFReader& r, std::string_view t, TQKRTFPosition) {
    if (t == "X" && !c.seen) {
      c.state = r.RTFState();
      c.seen = true;
    }
  };
  c.ec = reader.ReadFromBuffer("{\\rtf1 " + std::string(rtf) + "}");
  EXPECT_EQ(c.ec, rtf_ec_OK) << rtf;
  EXPECT_TRUE(c.seen) << rtf;
  return c;
}

// Uses a fresh reader with its default options.
Captured StateAtX(std::string_view rtf) {
  TQKRTFReader reader;
  return StateAtX(rtf, reader);
}

TEST(CharProps, Underline) {
  auto a = StateAtX(R"(\ul\ul0 X)");
  EXPECT_FALSE(a.state.FCharProps.HasStyle(fsUnderline));
  EXPECT_EQ(a.state.FCharProps.FUnderlineType, rtf_qkut_Normal);
  auto b = StateAtX(R"(\uldb\uldb0 X)");
  EXPECT_FALSE(b.state.FCharProps.HasStyle(fsUnderline));
  EXPECT_EQ(b.state.FCharProps.FUnderlineType, rtf_qkut_Double);
  auto c = StateAtX(R"(\uldb X)");
  EXPECT_TRUE(c.state.FCharProps.HasStyle(fsUnderline));
  EXPECT_EQ(c.state.FCharProps.FUnderlineType, rtf_qkut_Double);
}

// Small capitals, word-only underline, double strike-through and spacing in quarter
// points; one kind of underline or strike-through replaces the other.
TEST(CharProps, EffectsAndSpacing) {
  struct Case {
    const char* rtf;
    bool smallCaps, wordUnderline, underline, doubleStrike, strike;
    int32_t spacingTw;
  } cases[] = {
      {R"(\scaps X)", true, false, false, false, false, 0},
      {R"(\scaps\scaps0 X)", false, false, false, false, false, 0},
      {R"(\ulw X)", false, true, true, false, false, 0},
      {R"(\ulw\ul X)", false, false, true, false, false, 0},
      {R"(\ulw\ulnone X)", false, false, false, false, false, 0},
      {R"(\strike\striked1 X)", false, false, false, true, false, 0},
      {R"(\striked1\strike X)", false, false, false, false, true, 0},
      {R"(\striked1\striked0 X)", false, false, false, false, false, 0},
      {R"(\expnd4 X)", false, false, false, false, false, 20},
      {R"(\expnd-2 X)", false, false, false, false, false, -10},
      {R"(\expnd4\expndtw7 X)", false, false, false, false, false, 7},
      {R"(\scaps\ulw\striked1\expnd4\plain X)", false, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    const auto& cp = StateAtX(c.rtf).state.FCharProps;
    EXPECT_EQ(cp.FSmallCaps, c.smallCaps) << c.rtf;
    EXPECT_EQ(cp.FWordUnderline, c.wordUnderline) << c.rtf;
    EXPECT_EQ(cp.HasStyle(fsUnderline), c.underline) << c.rtf;
    EXPECT_EQ(cp.FDoubleStrike, c.doubleStrike) << c.rtf;
    EXPECT_EQ(cp.HasStyle(fsStrikeOut), c.strike) << c.rtf;
    EXPECT_EQ(cp.FCharSpacingTw, c.spacingTw) << c.rtf;
  }
}

// \fs30 is kept as the half-point count 30. The red colour-table entry reads 0x0000FF, so red sits
// in the low byte. \dn4 gives a downward shift of -4 points.
TEST(CharProps, BasicWordsAndPlain) {
  auto a = StateAtX(
      R"({\colortbl;\red255\green0\blue0;}\b\i\strike\caps\fs30\cf1\super\dn4\expndtw20\charscalex90\lang1049 X)");
  const auto& cp = a.state.FCharProps;
  EXPECT_TRUE(cp.HasStyle(fsBold) && cp.HasStyle(fsItalic) && cp.HasStyle(fsStrikeOut));
  EXPECT_TRUE(cp.FAllCaps);
  EXPECT_EQ(cp.FSizeDouble, 30);
  EXPECT_EQ(cp.FColor, 0x0000FF);
  EXPECT_EQ(cp.FSScriptType, rtf_ss_Superscript);
  EXPECT_EQ(cp.FVShiftPt, -4);
  EXPECT_EQ(cp.FCharSpacingTw, 20);
  EXPECT_EQ(cp.FCharScaleX, 90);
  EXPECT_EQ(cp.FLanguage, 1049u);
  // \plain turns bold off, sets the size back to 24 and the language to the \deflang value 1031.
  auto b = StateAtX(R"(\deflang1031\uc2\b\fs30\plain X)");
  EXPECT_FALSE(b.state.FCharProps.HasStyle(fsBold));
  EXPECT_EQ(b.state.FCharProps.FSizeDouble, 24);
  EXPECT_EQ(b.state.FCharProps.FLanguage, 1031u);
  EXPECT_EQ(b.state.FCharProps.FSkipAnsiCount, 2);  // kept by \plain
}

// With the default conversion, \highlight3 picks a fixed colour, 0xFFFF00. rtf_hl_Ignore leaves no
// back colour at all. rtf_hl_ColorTable looks the number up in the document's colour table, so
// entry 1 (red 1, green 2, blue 3) gives 0x030201.
TEST(CharProps, Highlight) {
  auto a = StateAtX(R"(\highlight3 X)");
  EXPECT_EQ(a.state.FCharProps.FBackColor, 0xFFFF00);  // cyan
  EXPECT_EQ(a.state.FCharProps.FHighlight, 3);
  TQKRTFReader ignore;
  ignore.ConvertHighlight = rtf_hl_Ignore;
  auto b = StateAtX(R"(\highlight3 X)", ignore);
  EXPECT_EQ(b.state.FCharProps.FBackColor, clNone);
  TQKRTFReader table;
  table.ConvertHighlight = rtf_hl_ColorTable;
  auto c = StateAtX(R"({\colortbl;\red1\green2\blue3;}\highlight1 X)", table);
  EXPECT_EQ(c.state.FCharProps.FBackColor, 0x030201);
  auto d = StateAtX(R"({\colortbl;\red1\green2\blue3;}\chcbpat0 X)");
  EXPECT_EQ(d.state.FCharProps.FBackColor, clNone);  // automatic means none
}

TEST(CharProps, ParametersOutOfRange) {
  EXPECT_EQ(StateAtX(R"(\fs99999999999 X)").state.FCharProps.FSizeDouble, 0);
  EXPECT_EQ(StateAtX(R"(\fs2147483647 X)").state.FCharProps.FSizeDouble, 2147483647);
  EXPECT_EQ(StateAtX(R"(\up-2147483648 X)").state.FCharProps.FVShiftPt, 0);
  EXPECT_EQ(StateAtX(R"(\dn-2147483647 X)").state.FCharProps.FVShiftPt, 2147483647);
  EXPECT_EQ(StateAtX(R"(\dn2147483647 X)").state.FCharProps.FVShiftPt, -2147483647);
  EXPECT_EQ(StateAtX(R"(\cf-5 X)").state.FCharProps.FColor, clWindowText);
}

// The test expects \keep0, \keepn0 and \pagebb0 to turn their flags on, so the 0 parameter is
// ignored for these words. A negative \sl combined with \slmult1 is kept as written. The last line
// shows \pard resetting the left indent to 0.
TEST(ParaProps, UseDefaultWords) {
  auto a = StateAtX(R"(\keep0\keepn0\pagebb0\qc\sl-360\slmult1\li100\ri200\fi-50\sb10\sa20\rtlpar X)");
  const auto& p = a.state.FParaProps;
  EXPECT_TRUE(p.FKeepLinesTogether && p.FKeepWithNext && p.FPageBreakBefore);
  EXPECT_EQ(p.FAlignment, rtf_al_Center);
  EXPECT_EQ(p.FLineSpacing, -360);
  EXPECT_TRUE(p.FLineSpacingMulti);
  EXPECT_EQ(p.FLeftIndentTw, 100);
  EXPECT_EQ(p.FRightIndentTw, 200);
  EXPECT_EQ(p.FFirstIndentTw, -50);
  EXPECT_EQ(p.FSpaceBeforeTw, 10);
  EXPECT_EQ(p.FSpaceAfterTw, 20);
  EXPECT_EQ(p.FBiDiMode, rtf_bidi_RTL);
  EXPECT_EQ(StateAtX(R"(\li100\pard X)").state.FParaProps.FLeftIndentTw, 0);
}

// The stored level is one above the RTF value, so 0 means no outline level and \outlinelevel0
// gives 1. 2147483647 is kept as it is rather than wrapping past the int32 maximum.
TEST(ParaProps, OutlineLevel) {
  EXPECT_EQ(StateAtX("X").state.FParaProps.FOutlineLevel, 0);
  EXPECT_EQ(StateAtX(R"(\outlinelevel0 X)").state.FParaProps.FOutlineLevel, 1);
  EXPECT_EQ(StateAtX(R"(\outlinelevel2147483647 X)").state.FParaProps.FOutlineLevel, 2147483647);
}

// A paragraph in a style named "heading N" is a heading of level N unless it gives its
// own outline level; a subject or keywords outside \info are skipped.
TEST(ParaProps, HeadingStylesGiveTheirOutlineLevel) {
  // The sheet mixes a valid heading name, an upper-case name with several spaces, "headings", a
  // two-digit level and a non-heading style.
  const std::string sheet =
      R"({\stylesheet{\s0 Normal;}{\s1 heading 2;}{\s3 HEADING   9;}{\s4 headings 1;}{\s5 heading 10;}})";
  // "HEADING   9" gives 9, so case and extra spaces do not matter. "headings 1", "heading 10",
  // "Normal" and the undefined \s7 give 0. An \outlinelevel0 given before \s1 wins, giving 1
  // instead of the style's 2.
  const struct {
    const char* para;
    int32_t level;
  } cases[] = {{R"(\pard\s1 X)", 2}, {R"(\pard\s3 X)", 9}, {R"(\pard\s4 X)", 0},
               {R"(\pard\s5 X)", 0}, {R"(\pard\s0 X)", 0}, {R"(\pard\outlinelevel0\s1 X)", 1},
               {R"(\pard\s7 X)", 0}};
  for (const auto& c : cases) EXPECT_EQ(StateAtX(sheet + c.para).state.FParaProps.FOutlineLevel, c.level) << c.para;

  const struct {
    std::u16string_view name;
    int32_t level;
  } names[] = {{u"heading 1", 1}, {u"Heading 5", 5},   {u"heading  3", 3},    {u"heading1", 0},
               {u"heading 0", 0}, {u"heading 1 x", 0}, {u"Überschrift 1", 0}, {u"", 0}};
  // A level is returned only for "heading", one or more spaces and a single digit from 1 to 9 at
  // the very end. No space, a 0, trailing text, another language or an empty name all give 0.
  for (const auto& n : names) EXPECT_EQ(HeadingLevelOfStyleName(n.name), n.level);
}

// \brdrs comes first and wins, so the later \brdrdb is ignored. Without \brdrw the width is 10
// twips, and \brsp sets the 40-twip spacing. Only the bottom side exists, so FindSide returns
// nullptr for the top.
TEST(ParaProps, BordersFirstTypeWins) {
  auto a = StateAtX(R"(\brdrb\brdrs\brdrdb\brdrcf1\brsp40 X)");
  const TQKRTFParaBorder* b = a.state.FParaProps.GetBorder();
  ASSERT_NE(b, nullptr);
  const TQKRTFBorderSide* s = b->FindSide(rtf_side_Bottom);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FBorderType, rtf_brdr_SingleThickness);
  EXPECT_EQ(s->FWidthTw, 10);
  EXPECT_EQ(s->FSpaceTw, 40);
  EXPECT_EQ(b->FindSide(rtf_side_Top), nullptr);
  EXPECT_TRUE(a.state.FParaProps.HasBorder());
  // \chbrdr selects a border that is not kept.
  auto c = StateAtX(R"(\chbrdr\brdrs\brdrw30 X)");
  EXPECT_FALSE(c.state.FParaProps.HasBorder());
}

// \shading is given in hundredths of a percent, and 20000 is clamped. By the time "X" is delivered
// the shading has been mixed into FColor and Shading reads 0, which gives black in the first case.
// In the second case 5000 mixes white and blue evenly per channel: 0xFF and 0xFF stay 0xFF, while
// 0xFF and 0 give 0x7F, hence 0xFF7F7F.
TEST(ParaProps, ShadingIsClampedAndMixedAtDelivery) {
  auto a = StateAtX(R"(\shading20000 X)");
  EXPECT_EQ(a.state.FParaProps.Shading, 0);
  EXPECT_EQ(a.state.FParaProps.FColor, 0x000000);
  auto b = StateAtX(R"({\colortbl;\red255\green255\blue255;\red0\green0\blue255;}\cbpat1\cfpat2\shading5000 X)");
  EXPECT_EQ(b.state.FParaProps.FColor, 0xFF7F7F);  // half white, half blue
}

// \tqc and \tldot/\tqr apply to the \tx that follows them, and positions are in twips. With
// \jclisttab the first \tx (360) becomes the marker tab rather than a stop, so only the 720 stop
// remains.
TEST(ParaProps, TabStops) {
  auto a = StateAtX(R"(\tqc\tx720\tldot\tqr\tx1440 X)");
  const TQKRTFTabList* t = a.state.FParaProps.GetTabs();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Count(), 2);
  EXPECT_EQ((*t)[0].FPositionTW, 720);
  EXPECT_EQ((*t)[0].FAlign, rtf_tab_Center);
  EXPECT_EQ((*t)[1].FPositionTW, 1440);
  EXPECT_EQ((*t)[1].FAlign, rtf_tab_Right);
  EXPECT_EQ((*t)[1].FLeader, rtf_tl_Dot);
  auto b = StateAtX(R"(\jclisttab\tx360\tx720 X)");
  ASSERT_EQ(b.state.FParaProps.GetTabs()->Count(), 1);
  EXPECT_EQ((*b.state.FParaProps.GetTabs())[0].FPositionTW, 720);
  EXPECT_EQ(b.state.FParaProps.FMarkerTabTw, 360);
  // A tab word after the stops were prepared opens a new stop instead of touching one.
  TQKRTFReader reader;
  // Without \pard, the 720 stop set in the first paragraph carries over past \par. The \tx900 then
  // adds a second stop instead of changing the first, giving counts 1 and 2.
  std::vector<int> counts;
  reader.OnNewText = [&](TQKRTFReader& r, std::string_view, TQKRTFPosition) {
    counts.push_back(r.RTFState().FParaProps.GetTabs()->Count());
  };
  ASSERT_EQ(reader.ReadFromBuffer(R"({\rtf1\tx720 a\par\tqr\tx900 b})"), rtf_ec_OK);
  EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

// "a" has one stop. \plain leaves the tabs alone, and the group adds two, so "b" sees 3. Leaving
// the group brings back 1 for "c". After \pard there is no tab list at all, which is recorded as
// -1.
TEST(ParaProps, GroupRestoresAndSharesHeapParts) {
  TQKRTFReader reader;
  std::vector<int> counts;
  reader.OnNewText = [&](TQKRTFReader& r, std::string_view, TQKRTFPosition) {
    const TQKRTFTabList* t = r.RTFState().FParaProps.GetTabs();
    counts.push_back(t ? t->Count() : -1);
  };
  ASSERT_EQ(reader.ReadFromBuffer(R"({\rtf1\tx100 a\plain{\tx200\tx300 b}c\par\pard d})"), rtf_ec_OK);
  EXPECT_EQ(counts, (std::vector<int>{1, 3, 1, -1}));
}

// \intbl alone sets nesting level 1. \itap is clamped to kQKRTFMaxTableNesting at the top and to 0
// for negative values. \itap0 gives table level 0.
TEST(TableProps, InTableAndNesting) {
  auto a = StateAtX(R"(\intbl X)");
  EXPECT_TRUE(a.state.FParaProps.FInTable);
  EXPECT_EQ(a.state.FParaProps.FNestingLevel, 1);
  auto b = StateAtX(R"(\itap1000000 X)");
  EXPECT_EQ(b.state.FParaProps.FNestingLevel, kQKRTFMaxTableNesting);
  EXPECT_EQ(StateAtX(R"(\itap-3 X)").state.FParaProps.FNestingLevel, 0);
  EXPECT_EQ(StateAtX(R"(\itap0 X)").state.FParaProps.TableLevel(), 0);
}

// With \trftsWidth2 the width is stored negated (-5000), whichever order the two words come in and
// even when the unit word is repeated. \trftsWidth3 keeps 5000 positive, and \trftsWidth1 gives 0.
// \quillettbw20 becomes 300, 15 times its parameter. A negative value stays as written, and a
// product past int32 saturates at 2147483647.
TEST(TableProps, RowWidths) {
  struct Case {
    const char* rtf;
    int32_t width;
  } cases[] = {
      {R"(\trowd\trftsWidth2\trwWidth5000 X)", -5000},
      {R"(\trowd\trwWidth5000\trftsWidth2 X)", -5000},
      {R"(\trowd\trwWidth5000\trftsWidth2\trftsWidth2 X)", -5000},
      {R"(\trowd\trwWidth5000\trftsWidth3 X)", 5000},
      {R"(\trowd\trwWidth5000\trftsWidth1 X)", 0},
      {R"(\trowd\quillettbw20 X)", 300},
      {R"(\trowd\quillettbw-50 X)", -50},
      {R"(\trowd\quillettbw2000000000 X)", 2147483647},
  };
  for (const auto& c : cases) {
    auto s = StateAtX(c.rtf);
    ASSERT_NE(s.state.GetRowProps(), nullptr) << c.rtf;
    EXPECT_EQ(s.state.GetRowProps()->FBestWidth, c.width) << c.rtf;
  }
}

// \trrh-400 is stored as the positive 400. Of \clvmgf and \clvmrg the first one, First, is kept.
// Cell words before each \cellx belong to that cell: colour, top border and vertical merge to the
// first, horizontal merge and centring to the second. \trpaddfl3 switches the left padding on.
TEST(TableProps, CellDefinitions) {
  auto a =
      StateAtX(R"({\colortbl;\red255\green0\blue0;}\trowd\trgaph108\trleft-108\trrh-400\trhdr\trqc\trpaddl50\trpaddfl3)"
               R"(\clvmgf\clvmrg\clcbpat1\clbrdrt\brdrs\brdrw20\cellx1000\clmrg\clvertalc\cellx2000 X)");
  const TQKRTFRowProperties* row = a.state.GetRowProps();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->FGapHTw, 108);
  EXPECT_EQ(row->FLeftTw, -108);
  EXPECT_EQ(row->FHeightTw, 400);
  EXPECT_TRUE(row->FHeading);
  EXPECT_EQ(row->FAlignment, rtf_al_Center);
  EXPECT_TRUE(row->FAlignmentDefined);
  EXPECT_EQ(row->GetPaddingTw(rtf_side_Left), 50);
  EXPECT_TRUE(row->GetUsePadding(rtf_side_Left));
  ASSERT_EQ(row->FCellProps.Count(), 3);  // two defined, one pending
  EXPECT_EQ(row->FCellProps[0].FVMerge, rtf_cm_First);
  EXPECT_EQ(row->FCellProps[0].FColor, 0x0000FF);
  EXPECT_EQ(row->FCellProps[0].FRightBoundaryTw, 1000);
  const TQKRTFBorderSide* top = row->FCellProps[0].FBorder.FindSide(rtf_side_Top);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->FBorderType, rtf_brdr_SingleThickness);
  EXPECT_EQ(top->FWidthTw, 20);
  EXPECT_EQ(row->FCellProps[1].FHMerge, rtf_cm_Merged);
  EXPECT_EQ(row->FCellProps[1].FVAlign, rtf_val_Center);
}

// Each row-end event records the cell count and each cell's colour. \clshdng10000 with no pattern
// colours gives black (0). The empty row from \trowd\row reports no cells. The \clcbpat0 after it
// leaves one pending cell in the final state.
TEST(TableProps, RowFinalizeAndCellWordsAfterIt) {
  TQKRTFReader reader;
  std::vector<std::string> seen;
  reader.OnTable = [&](TQKRTFReader& r, TQKRTFTableEventKind k, bool&) {
    if (k != qkf_tbl_RowEnd) return;
    const TQKRTFRowProperties* row = r.RTFState().GetRowProps();
    std::string s = std::to_string(row->FCellProps.Count());
    for (int i = 0; i < row->FCellProps.Count(); ++i) s += "," + std::to_string(row->FCellProps[i].FColor);
    seen.push_back(s);
  };
  // The second row reuses the finalized definition; a cell word after \row opens a new
  // pending cell instead of writing into a finalized one or into nothing.
  ASSERT_EQ(reader.ReadFromBuffer(
                R"(\trowd\clshdng10000\cellx100\intbl a\cell\row\clshdng5000\intbl b\cell\row\trowd\row\clcbpat0 c)"),
            rtf_ec_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"1,0", "1,0", "0"}));
  EXPECT_EQ(reader.RTFState().GetRowProps()->FCellProps.Count(), 1);
}

TEST(SectionAndDocProps, Words) {
  TQKRTFReader reader;
  auto a = StateAtX(R"({\info{\title T\'e9}{\author A\u8364?}{\doccomm C}{\subject S}{\keywords K}}{\subject no})"
                    R"(\paperw11906\paperh16838\margl1000\margr1100\margt1200\margb1300\landscape\facingp)"
                    R"(\pgnstart3\viewscale90\viewzk2\ftnrstpg\widowctrl\ansicpg1251)"
                    R"(\sectd\cols2\sbkodd\pgnlcrm\headery500\footery600\titlepg X)",
                    reader);
  const auto& dp = reader.DocProps();
  EXPECT_EQ(dp.FTitle, u"T\u00e9");
  EXPECT_EQ(dp.FAuthor, u"A\u20ac");
  EXPECT_EQ(dp.FComments, u"C");
  EXPECT_EQ(dp.FSubject, u"S");
  EXPECT_EQ(dp.FKeywords, u"K");
  EXPECT_EQ(dp.FPaperWidthTw, 11906);
  EXPECT_EQ(dp.FPaperHeightTw, 16838);
  EXPECT_EQ(dp.FLeftMarginTw, 1000);
  EXPECT_EQ(dp.FRightMarginTw, 1100);
  EXPECT_EQ(dp.FTopMarginTw, 1200);
  EXPECT_EQ(dp.FBottomMarginTw, 1300);
  EXPECT_TRUE(dp.FLandscape && dp.FFacingPages && dp.FFootnotePageRestart);
  EXPECT_EQ(dp.FPageNumberStart, 3);
  EXPECT_EQ(dp.FViewScale, 90);
  EXPECT_EQ(dp.FZoomKind, rtf_zk_BestFit);
  EXPECT_TRUE(reader.WidowOrphanControl());
  EXPECT_EQ(reader.CodePage(), 1251u);
  const auto& sp = a.state.FSectProps;
  EXPECT_EQ(sp.FColumnCount, 2);
  EXPECT_EQ(sp.FSectionBreakType, rtf_sbk_Odd);
  EXPECT_EQ(sp.FPageNumberFormat, rtf_pg_LowerRoman);
  EXPECT_EQ(sp.FHeaderYTw, 500);
  EXPECT_EQ(sp.FFooterYTw, 600);
  EXPECT_TRUE(sp.FHasTitlePage);
  EXPECT_TRUE(reader.GetWidowOrphanControl(a.state.FParaProps));
}

// A section's own page: every word read, negative lengths as 0, \sectd back to the
// document's values.
TEST(SectionAndDocProps, SectionPage) {
  // Every section page word is stored, and the negative \margrsxn-5 becomes 0. In the second read,
  // \sectd after the section words sets every length back to kQKRTFSectionUnset and clears
  // landscape, which means the document's values apply.
  TQKRTFReader reader;
  auto a = StateAtX(R"(\sectd\pgwsxn15840\pghsxn12240\marglsxn720\margrsxn-5\margtsxn1000\margbsxn1100\lndscpsxn X)",
                    reader);
  const auto& sp = a.state.FSectProps;
  EXPECT_EQ(sp.FPageWidthTw, 15840);
  EXPECT_EQ(sp.FPageHeightTw, 12240);
  EXPECT_EQ(sp.FLeftMarginTw, 720);
  EXPECT_EQ(sp.FRightMarginTw, 0);
  EXPECT_EQ(sp.FTopMarginTw, 1000);
  EXPECT_EQ(sp.FBottomMarginTw, 1100);
  EXPECT_TRUE(sp.FLandscape);
  TQKRTFReader reader2;
  auto b = StateAtX(R"(\pgwsxn15840\marglsxn720\lndscpsxn\sectd X)", reader2);
  const auto& reset = b.state.FSectProps;
  for (int32_t v : {reset.FPageWidthTw, reset.FPageHeightTw, reset.FLeftMarginTw, reset.FRightMarginTw,
                    reset.FTopMarginTw, reset.FBottomMarginTw})
    EXPECT_EQ(v, kQKRTFSectionUnset);
  EXPECT_FALSE(reset.FLandscape);
}

// The empty first entry reads as clWindowText. Each component is cut to its low byte: red 300
// gives 0x2C, green -1 gives 0xFF and blue 128 gives 0x80, packed blue-high as 0x80FF2C.
TEST(Tables, ColorTable) {
  TQKRTFReader reader;
  StateAtX(R"({\colortbl;\red255\green0\blue0;\red300\green-1\blue128;}X)", reader);
  const auto& ct = reader.ColorTable();
  ASSERT_EQ(ct.Count(), 3);
  EXPECT_EQ(ct[0], clWindowText);
  EXPECT_EQ(ct[1], 0x0000FF);
  EXPECT_EQ(ct[2], 0x80FF2C);  // components keep their low byte
}

// Entries are kept in the order they appear, not by font number. A name ends at the first ";", so
// "junk" is dropped. "Arial Cyr" is stored as "Arial", while the name "Cyr" alone stays.
// \fcharset300 is read as charset 77. GetFontIndex turns font number 0 into index 1. An unknown
// number 9 falls back to the second argument (2 gives index 2), and to index 0 when that is
// unknown too.
TEST(Tables, FontTable) {
  TQKRTFReader reader;
  StateAtX(R"({\fonttbl{\f1\fcharset0 Times;}{\f0\froman\fcharset204 Arial Cyr;}{\f2 Cyr;})"
           R"({\f3\fcharset204 \'cf\'f0;junk}{\f4\fcharset300 Mac;}{\f5\fcharset128 \u12354?;}}X)",
           reader);
  const auto& ft = reader.FontTable();
  ASSERT_EQ(ft.Count(), 6);
  EXPECT_EQ(ft[0].Name, u"Times");
  EXPECT_EQ(ft[1].Name, u"Arial");
  EXPECT_EQ(ft[1].Family, rtf_ff_Roman);
  EXPECT_EQ(ft[2].Name, u"Cyr");
  EXPECT_EQ(ft[3].Name, u"\u041f\u0440");  // decoded in the font's own charset; ends at ";"
  EXPECT_EQ(ft[4].Charset, 77);
  EXPECT_EQ(ft[5].Name, u"\u3042");
  EXPECT_EQ(ft.GetFontIndex(0, 0), 1);
  EXPECT_EQ(ft.GetFontIndex(9, 2), 2);
  EXPECT_EQ(ft.GetFontIndex(9, 9), 0);
}

// For the font with \fcharset77, the current code page and the run code page differ: 2 and 1252.
TEST(Tables, FontSelectsCodePage) {
  TQKRTFReader reader;
  uint32_t cp = 0, runCp = 0;
  reader.OnNewText = [&](TQKRTFReader& r, std::string_view, TQKRTFPosition) {
    cp = r.GetCurrentCodePage();
    runCp = r.GetCurrentRunCodePage();
  };
  reader.ReadFromBuffer(R"({\rtf1\deff0{\fonttbl{\f0 A;}{\f1\fcharset77 M;}}\f1 x})");
  EXPECT_EQ(cp, 2u);
  EXPECT_EQ(runCp, 1252u);
}

// A font without a character set of its own (or no font at all) reads in the code page the
// document declares; an explicit charset keeps its own page.
TEST(Tables, DocumentCodePageStandsForTheSystemPage) {
  // \mac, \pc and \pca map to their usual code pages when the font has no charset of its own. A
  // charset such as 238 overrides the document page, and charset 0 reads as 1252 even in a 1251
  // document.
  struct Case {
    const char* rtf;
    uint32_t codePage;
  } cases[] = {
      {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 Times;}}\f0 x})", 1251},
      {R"({\rtf1\mac{\fonttbl{\f0 Helvetica;}}\f0 x})", 10000},
      {R"({\rtf1\pc{\fonttbl{\f0 Courier;}}\f0 x})", 437},
      {R"({\rtf1\pca{\fonttbl{\f0 Courier;}}\f0 x})", 850},
      {R"({\rtf1\ansi{\fonttbl{\f0 Times;}}\f0 x})", 1252},
      {R"({\rtf1\ansi\ansicpg1251 x})", 1251},                                       // no font table
      {R"({\rtf1\ansi\ansicpg99999{\fonttbl{\f0 Times;}}\f0 x})", 1252},             // a page we cannot convert
      {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset238 Times;}}\f0 x})", 1250},  // the font's own
      {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Times;}}\f0 x})", 1252},
      {R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset2 Symbol;}}\f0 x})", 1252},  // symbol stays 8-bit
  };
  for (const auto& c : cases) {
    TQKRTFReader reader;
    uint32_t cp = 0;
    reader.OnNewText = [&](TQKRTFReader& r, std::string_view, TQKRTFPosition) { cp = r.GetCurrentRunCodePage(); };
    ASSERT_EQ(reader.ReadFromBuffer(c.rtf), rtf_ec_OK) << c.rtf;
    EXPECT_EQ(cp, c.codePage) << c.rtf;
  }
  // Font names are decoded with the document's page too.
  TQKRTFReader reader;
  // The hex bytes of a font name without \fcharset are decoded with the document's \ansicpg1251.
  ASSERT_EQ(reader.ReadFromBuffer(R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0 \'cf\'f0;}}x})"), rtf_ec_OK);
  ASSERT_EQ(reader.FontTable().Count(), 1);
  EXPECT_EQ(reader.FontTable()[0].Name, u"\u041f\u0440");
}

TEST(Tables, FieldInstructionKeepsDoubleByteCharacters) {
  TQKRTFReader reader;
  std::u16string code;
  reader.OnNewText = [&](TQKRTFReader& r, std::string_view t, TQKRTFPosition) {
    if (t == "X") code = r.RTFState().FieldCode();
  };
  ASSERT_EQ(reader.ReadFromBuffer(R"({\rtf1{\fonttbl{\f0\fcharset128 Mincho;}}\f0)"
                                  R"({\field{\*\fldinst HYPERLINK "\'82\'a0\u12354?"}{\fldrslt X}}})"),
            rtf_ec_OK);
  EXPECT_EQ(code, u"HYPERLINK \"\u3042\u3042\"");
}

// \levelnfc23 gives a bullet level, and \leveljc2 right alignment. \fs20 inside the level gives a
// font size of 10. \leveltext keeps its leading byte, and its double-byte pair becomes one
// character. The list name keeps its trailing ";". The paragraph's \ls2 is resolved to override
// index 0.
TEST(Tables, ListTableAndOverrides) {
  TQKRTFReader reader;
  auto s =
      StateAtX(R"({\fonttbl{\f0\fcharset128 Mincho;}}\f0)"
               R"({\*\listtable{\list\listid7\listsimple{\listlevel\levelnfc23\leveljc2\levelstartat3\fi-360\li720)"
               R"({\leveltext\'01\'82\'a0;}{\levelnumbers;}\fs20\b}{\listname Bullets;}}})"
               R"({\*\listoverridetable{\listoverride\listid7\listoverridecount1{\lfolevel\listoverridestartat)"
               R"(\levelstartat5}\ls2}})"
               R"(\ls2\ilvl0 X)",
               reader);
  ASSERT_EQ(reader.ListTable().Count(), 1);
  TQKRTFList97& list = const_cast<TQKRTFListTable97&>(reader.ListTable())[0];
  EXPECT_EQ(list.FId, 7);
  EXPECT_TRUE(list.FSimple);
  EXPECT_EQ(list.FName, "Bullets;");
  ASSERT_EQ(list.Count(), 1);
  TQKRTFListLevel97* lv = list.Get(0);
  EXPECT_EQ(lv->FListType, rtf_pn_Bullet);
  EXPECT_EQ(lv->FAlignment, rtf_al_Right);
  EXPECT_EQ(lv->FStart, 3);
  EXPECT_EQ(lv->FFirstIndentTw, -360);
  EXPECT_EQ(lv->FLeftIndentTw, 720);
  EXPECT_EQ(lv->FText, u"\x01\u3042");
  EXPECT_EQ(lv->FFontSize, 10);
  EXPECT_TRUE(lv->FFontStyle & FontStyleBit(fsBold));
  // Levels up to 8 are made on demand from the last one; 9 and beyond are not.
  TQKRTFListLevel97* lv3 = list.Get(3);
  ASSERT_NE(lv3, nullptr);
  // Level 3 is built from level 0 by adding 720 twips of indent per level: 720 + 3 * 720 = 2880.
  EXPECT_EQ(lv3->FLeftIndentTw, 720 + 3 * 720);
  EXPECT_EQ(list.Get(9), nullptr);
  ASSERT_EQ(reader.ListOverrideTable().Count(), 1);
  auto& lo = const_cast<TQKRTFListOverrideTable97&>(reader.ListOverrideTable())[0];
  // FListIndex 0 points at the list with \listid7 by its position in the list table, and FNumber
  // keeps the \ls number 2. The \levelstartat5 inside \lfolevel, after \listoverridestartat, sets
  // the override's own start.
  EXPECT_EQ(lo.FListIndex, 0);
  EXPECT_EQ(lo.FNumber, 2);
  EXPECT_EQ(lo.FOverrideCount, 1);
  ASSERT_NE(lo.GetLastLevel(), nullptr);
  EXPECT_TRUE(lo.GetLastLevel()->FUseStart);
  EXPECT_EQ(lo.GetLastLevel()->FStart, 5);
  EXPECT_EQ(s.state.FParaProps.FListOverrideIndex, 0);
}

// \pnlvlbody is stored as level 10. \b and \pnb inside \pn set the marker's bold, and \pnfs20
// gives a marker size of 10. \pncf1 gives red and marks the colour as fixed. \pntxtb and \pntxta
// give the text before and after the number.
TEST(Tables, OldStyleNumbering) {
  auto a = StateAtX(R"({\colortbl;\red255\green0\blue0;}{\pn\pnlvlbody\pndec\pnb\b\pncf1\pnfs20\pnstart4\pnindent360)"
                    R"({\pntxtb (}{\pntxta )}}X)");
  const TQKRTFMarkerProperties* m = a.state.FParaProps.GetMarkerProps();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->FLevel, 10);
  EXPECT_EQ(m->FListType, rtf_pn_Decimal);
  EXPECT_TRUE(m->FFontStyle & FontStyleBit(fsBold));
  EXPECT_EQ(m->FColor, 0x0000FF);
  EXPECT_TRUE(m->IsFixed(rtfmp_Color));
  EXPECT_EQ(m->FFontSize, 10);
  EXPECT_EQ(m->FStart, 4);
  EXPECT_EQ(m->FIndentTw, 360);
  EXPECT_EQ(m->FTextBefore, "(");
  EXPECT_EQ(m->FTextAfter, ")");
  // \b inside \pn changed the marker only; \pnb outside does nothing.
  EXPECT_FALSE(a.state.FCharProps.HasStyle(fsBold));
  // \pnb outside a \pn group changes nothing.
  EXPECT_FALSE(StateAtX(R"(\pnb X)").state.FCharProps.HasStyle(fsBold));
}

// The \pnseclvl3 group stores section defaults for level 3. The later \pn\pnlvl3 takes its
// lower-roman type, start 2 and centring from them. \pnseclvl99 is out of range, so no default
// list is made.
TEST(Tables, SectionNumberingDefaults) {
  auto a = StateAtX(R"({\pnseclvl3\pnlcrm\pnstart2\pnqc}{\pn\pnlvl3\pnb}X)");
  const TQKRTFMarkerProperties* m = a.state.FParaProps.GetMarkerProps();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->FListType, rtf_pn_LowerRoman);
  EXPECT_EQ(m->FStart, 2);
  EXPECT_EQ(m->FAlignment, rtf_al_Center);
  EXPECT_EQ(m->FLevel, 3);
  auto b = StateAtX(R"({\pnseclvl99\pnlcrm}X)");
  EXPECT_EQ(b.state.FSectProps.GetDefMarkerPropsList(), nullptr);
}

// OnStyleSheet fires once for the whole table. The first entry has no \s and reads as a paragraph
// style. The paragraph's \s1 and the character style \cs10 resolve to positions 1 and 2 in the
// sheet, not to their numbers. The \sbasedon0 parent is resolved to index 0.
TEST(Tables, StyleSheet) {
  TQKRTFReader reader;
  int sheets = 0;
  reader.OnStyleSheet = [&](TQKRTFReader&) { ++sheets; };
  auto s = StateAtX(R"({\stylesheet{\ql\fs20 Normal;}{\s1\sbasedon0\snext0\b\fs32 heading 1;})"
                    R"({\*\cs10\additive\i Emphasis;}}\s1\cs10 X)",
                    reader);
  EXPECT_EQ(sheets, 1);
  const auto& ss = reader.StyleSheet();
  ASSERT_EQ(ss.Count(), 3);
  EXPECT_EQ(ss[0].FName, u"Normal");
  EXPECT_EQ(ss[0].FStyleType, rtf_sst_Par);
  EXPECT_EQ(ss[0].FCharProps.FSizeDouble, 20);
  EXPECT_EQ(ss[1].FNumber, 1);
  EXPECT_EQ(ss[1].FName, u"heading 1");
  EXPECT_EQ(ss[1].FBasedOnIndex, 0);
  EXPECT_TRUE(ss[1].FCharProps.HasStyle(fsBold));
  EXPECT_EQ(ss[2].FStyleType, rtf_sst_Char);
  EXPECT_EQ(ss[2].FNumber, 10);
  EXPECT_TRUE(ss[2].FAdditive);
  EXPECT_EQ(s.state.FParaProps.FStyleSheetIndex, 1);
  EXPECT_EQ(s.state.FCharProps.FStyleSheetIndex, 2);
  // Formatting inside the style sheet does not leak into the text.
  EXPECT_FALSE(s.state.FCharProps.HasStyle(fsBold));
  EXPECT_EQ(s.state.FCharProps.FSizeDouble, 24);
}

TEST(Tables, PictureProperties) {
  TQKRTFReader reader;
  TQKRTFPicture got;
  // The picture is copied in the handler so its fields can be checked after the read. The second
  // read overwrites the copy.
  reader.OnNewPicture = [&](TQKRTFReader&, TQKRTFPicture* p, TQKRTFPosition, const std::u16string&, bool&) {
    got = *p;
  };
  ASSERT_EQ(
      reader.ReadFromBuffer(R"({\rtf1{\pict\wmetafile9\picw100\pich50\picwgoal1500\pichgoal750\picscalex80 00}})"),
      rtf_ec_OK);
  // The \wmetafile parameter is the map mode: 9 reads back as 1 while 8 is kept. \picwgoal and
  // \pichgoal give the suggested size in twips.
  EXPECT_EQ(got.FType, rtf_pict_WMF);
  EXPECT_EQ(got.FMetafileMapMode, 1);
  EXPECT_EQ(got.FPicW, 100);
  EXPECT_EQ(got.FPicScaleX, 80);
  EXPECT_EQ(got.SuggestedWidthTw, 1500);
  EXPECT_EQ(got.SuggestedHeightTw, 750);
  ASSERT_EQ(reader.ReadFromBuffer(R"({\rtf1{\pict\wmetafile8 00}})"), rtf_ec_OK);
  EXPECT_EQ(got.FMetafileMapMode, 8);
}

}  // namespace
