// The RTF document builder: text and styles, paragraphs and breaks, bookmarks and
// hyperlinks, notes, lists, pictures and fields, checked through the document dump and
// the style sheet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/CodePages.h"
#include "platform/Numbers.h"
#include "suite/model/QKMarker.h"
#include "suite/model/QKRectItems.h"
#include "suite/rtf/QKRTFHyperlink.h"
#include "suite/rtf/QKRTFStyleMaker.h"
#include "tests/rtf/RTFBuilderTestUtil.h"

namespace {

using namespace rtfbuild;

// Loads the RTF and returns the item dump; a failing load is reported as a non-fatal expectation
// showing the source text, so the caller's comparison of the dump still runs and reports too.
std::string DumpOf(std::string_view rtf) {
  Loaded l = Load(rtf);
  EXPECT_EQ(l.Code, rtf_ec_OK) << rtf;
  return l.Dump();
}

// ---- text, styles, paragraphs ----

TEST(BuilderText, ParagraphsLinesAndPageBreaks) {
  // Each of \par, \line and \page starts the next item on a new line, so none of them is
  // SameAsPrev; \line marks the following item with BR, and \page marks it with PageBreakBefore.
  EXPECT_EQ(DumpOf(R"({\rtf1 one\par two\line three\page four\par})"),
            "0 text style=6 para=0 Unicode \"one\"\n"
            "1 text style=6 para=0 Unicode \"two\"\n"
            "2 text style=6 para=0 BR,Unicode \"three\"\n"
            "3 text style=6 para=0 PageBreakBefore,Unicode \"four\"\n");
}

TEST(BuilderText, LeadingLineBreakDoesNotMarkTheFirstItem) {
  // A \line with no item before it has nothing to separate, so item 0 must not carry BR.
  Loaded l = Load(R"({\rtf1 \line x\par})");
  ASSERT_GT(l.Data->GetItemCount(), 0);
  EXPECT_FALSE(l.Data->GetItem(0).ItemOptions.Has(qkioBR));
}

TEST(BuilderText, SameFormattingSharesOneStyle) {
  // Items are "a " (0), "b" (1), " c " (2), "d" (3) and "e" (4); \fs24 is in half-points, which is
  // why SizeDouble reads 24.
  Loaded l = Load(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}\f0\fs24 a {\b b} c {\b d}{\f1 e}\par})");
  const TQKStyle& s = *l.Style;
  // a, c share one style; b and d another; e a third.
  EXPECT_EQ(l.Data->GetItem(0).StyleNo, l.Data->GetItem(2).StyleNo);
  EXPECT_EQ(l.Data->GetItem(1).StyleNo, l.Data->GetItem(3).StyleNo);
  EXPECT_NE(l.Data->GetItem(0).StyleNo, l.Data->GetItem(1).StyleNo);
  const TFontInfo& bold = s.TextStyles[l.Data->GetItem(1).StyleNo];
  EXPECT_TRUE(bold.Style.Has(fsBold));
  EXPECT_EQ(bold.SizeDouble, 24);
  EXPECT_FALSE(bold.Standard);
  EXPECT_EQ(s.TextStyles[l.Data->GetItem(4).StyleNo].FontName, u"Courier New");
  // A second load into the same sheet adds nothing.
  int count = s.TextStyles.Count();
  // Both modes add a style only when no matching one exists, so loading already-seen formatting
  // into a second data object over the same sheet must leave the count unchanged.
  TQKRTFReaderProperties p;
  p.TextStyleMode = p.ParaStyleMode = qkrsAddIfNeeded;
  TCustomQKData again(*l.Style);
  p.ReadFromBuffer(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs24 a {\b b}\par})", again, false);
  EXPECT_EQ(s.TextStyles.Count(), count);
}

TEST(BuilderText, CodePagesAndUnicode) {
  EXPECT_EQ(
      DumpOf(
          R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 Arial Cyr;}{\f1\fcharset77 Mac;}}\f0 \'c0\'c1 {\f1 \'87}\u8364?\par})"),
      "0 text style=6 para=0 Unicode \"\xD0\x90\xD0\x91 \"\n"
      "1 text style=7 para=0 SameAsPrev,Unicode \"\xC3\xA1\"\n"
      "2 text style=6 para=0 SameAsPrev,Unicode \"\xE2\x82\xAC\"\n");
}

TEST(BuilderText, HiddenTextIsSkippedAndTabsBecomeTabItems) {
  // The \v group is dropped entirely, and \tab becomes a separate tab item with its own negative
  // style number and text style 6.
  EXPECT_EQ(DumpOf(R"({\rtf1 a{\v hidden}\tab b\par})"),
            "0 text style=6 para=0 Unicode \"a\"\n"
            "1 tab style=-12 para=0 SameAsPrev textstyle=6\n"
            "2 text style=6 para=0 SameAsPrev,Unicode \"b\"\n");
}

TEST(BuilderText, ParagraphStyles) {
  // A negative \sl with \slmult0 gives an exact line height. With \slmult1 the value is relative
  // to single spacing of 240 twips, so \sl480 gives 480 / 240 = 200 percent.
  Loaded l = Load(R"({\rtf1 \qc\li720\sb120 a\par\pard\sl-360\slmult0 b\par\pard\sl0 c\par\pard\sl480\slmult1 d\par})");
  const TQKStyle& s = *l.Style;
  const TParaInfo& a = s.ParaStyles[l.Data->GetItem(0).ParaNo];
  EXPECT_EQ(a.Alignment, qkaCenter);
  EXPECT_EQ(a.LeftIndent, s.TwipsToUnits(720));
  EXPECT_EQ(a.SpaceBefore(), s.TwipsToUnits(120));
  const TParaInfo& b = s.ParaStyles[l.Data->GetItem(1).ParaNo];
  EXPECT_EQ(b.LineSpacingType, qklsLineHeightExact);
  // \sl0: single spacing, as with no \sl at all.
  const TParaInfo& c = s.ParaStyles[l.Data->GetItem(2).ParaNo];
  EXPECT_EQ(c.LineSpacingType, qklsPercent);
  EXPECT_EQ(c.LineSpacing, 100);
  const TParaInfo& d = s.ParaStyles[l.Data->GetItem(3).ParaNo];
  EXPECT_EQ(d.LineSpacingType, qklsPercent);
  EXPECT_EQ(d.LineSpacing, 200);
}

TEST(BuilderText, DocumentParameters) {
  // The generator text is kept with its trailing semicolon, and \'e9 in the subject is decoded to
  // a Unicode character.
  Loaded l = Load(R"({\rtf1\paperw11906\paperh16838\margl1134\landscape{\*\generator Writer 7;})"
                  R"({\info{\title T}{\author A}{\subject S\'e9}{\keywords k1, k2}} x\par})",
                  [](TQKRTFReaderProperties& p) { p.ReadDocParameters = true; });
  // With ReadDocParameters set, the parameters object must exist; passing false asks for it
  // without creating one.
  TQKDocParameters* dp = l.Data->GetDocParameters(false);
  ASSERT_NE(dp, nullptr);
  // The page width and margin are stored in the document's own units and compared after converting
  // back to twips.
  EXPECT_EQ(dp->ToTwips(dp->PageWidth), 11906);
  EXPECT_EQ(dp->ToTwips(dp->LeftMargin), 1134);
  EXPECT_EQ(dp->Orientation, poLandscape);
  EXPECT_EQ(dp->Title, u"T");
  EXPECT_EQ(dp->Author, u"A");
  EXPECT_EQ(dp->Subject, u"S\u00e9");
  EXPECT_EQ(dp->Keywords, u"k1, k2");
  EXPECT_EQ(dp->Creator, u"Writer 7;");
}

TEST(BuilderText, NegativeStyleNumbersAreRefused) {
  TQKRTFReaderProperties p;
  // Negative numbers throw invalid_argument instead of being stored as style indexes.
  EXPECT_THROW(p.SetTextStyleNo(-1), std::invalid_argument);
  EXPECT_THROW(p.SetParaStyleNo(-1), std::invalid_argument);
}

TEST(BuilderText, NumberSimilarityNeverDividesByZero) {
  // Equal values give the maximum, including both zero; values of opposite sign give minus the
  // maximum. 10 and 30 fall in between at 0.
  EXPECT_EQ(QKRTFNumberSimilarity(0, 0, 100), 100);
  EXPECT_EQ(QKRTFNumberSimilarity(5, -5, 100), -100);
  EXPECT_EQ(QKRTFNumberSimilarity(10, 10, 100), 100);
  EXPECT_EQ(QKRTFNumberSimilarity(10, 30, 100), 0);
  // Operands whose difference does not fit in 32 bits still give minus the maximum without
  // overflowing.
  EXPECT_EQ(QKRTFNumberSimilarity(INT32_MAX, INT32_MIN + 1, INT32_MAX), -INT32_MAX);
}

// ---- bookmarks and hyperlinks ----

TEST(BuilderLinks, BookmarkMarksTheNextItem) {
  // The bookmark encloses no text, so its name becomes a checkpoint on the next item, "b".
  EXPECT_EQ(DumpOf(R"({\rtf1 a\par{\*\bkmkstart mark}{\*\bkmkend mark}b\par})"),
            "0 text style=6 para=0 Unicode \"a\"\n"
            "1 text style=6 para=0 Unicode \"b\" cp=\"mark\"\n");
}

TEST(BuilderLinks, HyperlinkTextGetsTagHintAndJumpStyle) {
  // In the field instruction, %20 is percent-decoded into the item tag and the \o argument becomes
  // its hint. The result text keeps its own italic formatting and gains the jump flag.
  Loaded l = Load(R"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x.org/a%20b" \\o "tip"}{\fldrslt {\i go}}}\par})");
  ASSERT_EQ(l.Data->GetItemCount(), 1);
  const TCustomQKItemInfo& it = l.Data->GetItem(0);
  EXPECT_EQ(it.GetTag(), u"http://x.org/a b");
  EXPECT_EQ(it.GetHint(), u"tip");
  EXPECT_TRUE(l.Style->TextStyles[it.StyleNo].Jump);
  EXPECT_TRUE(l.Style->TextStyles[it.StyleNo].Style.Has(fsItalic));
}

// One instruction string together with the target and tooltip expected from parsing it.
struct LinkCase {
  const char16_t* Code;
  const char16_t* Target;
  const char16_t* Tooltip;
};

TEST(BuilderLinks, HyperlinkInstructions) {
  // The cases cover a leading backslash before the keyword, escaped quotes in a tooltip, the \l
  // bookmark switch alone and after a file, lowercase unquoted words, and doubled backslashes.
  // Each pair of doubled backslashes collapses to one, so four backslashes become two.
  const LinkCase cases[] = {
      {u"HYPERLINK \"http://a.b/\"", u"http://a.b/", u""},
      {u" \\HYPERLINK \"x.htm\" \\o \"a \\\"tip\\\"\"", u"x.htm", u"a \"tip\""},
      {u"HYPERLINK \\l \"mark\"", u"#mark", u""},
      {u"HYPERLINK \"doc.rtf\" \\l \"#sec\"", u"doc.rtf#sec", u""},
      {u"hyperlink http://plain.org \\o tip", u"http://plain.org", u"tip"},
      {u"HYPERLINK \"c:\\\\dir\\\\f.txt\"", u"c:\\dir\\f.txt", u""},
      {u"HYPERLINK \"a\\\\\\\\b\"", u"a\\\\b", u""},
  };
  for (const LinkCase& c : cases) {
    TQKRTFHyperlink link;
    ASSERT_TRUE(QKRTFParseHyperlink(c.Code, link)) << plat::Utf16ToUtf8(c.Code);
    EXPECT_EQ(link.Target, c.Target) << plat::Utf16ToUtf8(c.Code);
    EXPECT_EQ(link.Tooltip, c.Tooltip) << plat::Utf16ToUtf8(c.Code);
  }
  TQKRTFHyperlink none;
  // Field kinds other than HYPERLINK are rejected.
  EXPECT_FALSE(QKRTFParseHyperlink(u"PAGEREF x", none));
}

TEST(BuilderLinks, TargetsAgainstTheBasePath) {
  const std::u16string base = u"/docs/report/";
  // Only plain relative names are joined to the base. Anchors, URLs, UNC names and drive paths are
  // returned unchanged, and a root-relative path keeps just the scheme and host of a URL base.
  EXPECT_EQ(QKRTFResolveLinkTarget(u"a.htm", base), u"/docs/report/a.htm");
  EXPECT_EQ(QKRTFResolveLinkTarget(u"#m", base), u"#m");
  EXPECT_EQ(QKRTFResolveLinkTarget(u"http://x", base), u"http://x");
  EXPECT_EQ(QKRTFResolveLinkTarget(u"\\\\server\\share", base), u"\\\\server\\share");
  EXPECT_EQ(QKRTFResolveLinkTarget(u"c:\\x", base), u"c:\\x");
  EXPECT_EQ(QKRTFResolveLinkTarget(u"/top.htm", u"http://host.org/dir/"), u"http://host.org/top.htm");
  // "+" and valid escapes are decoded, with %C3%A9 read as UTF-8. The escaped CR LF, the malformed
  // %zz and the trailing "%" are all left as written.
  EXPECT_EQ(QKRTFPercentDecode(u"a%20b+c%C3%A9%0D%0A%zz%"), u"a b c\u00E9%0D%0A%zz%");
}

// ---- notes ----

TEST(BuilderNotes, FootnoteWithReferenceMark) {
  // The superscript \chftn before the note does not stay as text; it becomes the note item's mark
  // "1" with text style 7. The \chftn inside the note becomes a notereference item.
  std::string d = DumpOf(R"({\rtf1 Text{\super\chftn}{\footnote{\super\chftn} Note}\par})");
  EXPECT_EQ(d,
            "0 text style=6 para=0 Unicode \"Text\"\n"
            "1 footnote style=-203 para=0 SameAsPrev seq=\"@footnote@\" counter=1 numbertype=0 text=\"1\" textstyle=7\n"
            "  document:\n"
            "    0 notereference style=-205 para=0 - text=\"1\" textstyle=7\n"
            "    1 text style=6 para=0 SameAsPrev,Unicode \" Note\"\n");
}

TEST(BuilderNotes, CustomMarkIsCutWithoutSplittingASurrogatePair) {
  std::string d = DumpOf(R"({\rtf1 See\u55357?\u56832?{\footnote Note}\par})");
  EXPECT_NE(d.find("0 text style=6 para=0 Unicode \"See\"\n"), std::string::npos) << d;
  EXPECT_NE(d.find("format=\"\xF0\x9F\x98\x80\""), std::string::npos) << d;
}

TEST(BuilderNotes, EndnoteAndNoteAtTheStart) {
  // \ftnalt turns the note into an endnote with its own item kind, style and sequence name.
  std::string d = DumpOf(R"({\rtf1 x{\chftn}{\footnote\ftnalt {\chftn} End}\par})");
  EXPECT_NE(d.find("1 endnote style=-204"), std::string::npos) << d;
  EXPECT_NE(d.find("seq=\"@endnote@\""), std::string::npos) << d;
  // A note with nothing before it to take its mark from still loads.
  Loaded l = Load(R"({\rtf1{\footnote alone}\par})");
  EXPECT_EQ(l.Code, rtf_ec_OK);
}

// The document's footnote and endnote numbering gives the notes' marks and the marks
// repeated inside their texts.
TEST(BuilderNotes, NumberingFormats) {
  // Each case gives the extra document-level control words, the mark expected on the second
  // footnote, and the mark expected on the endnote.
  struct Case {
    const char* words;
    const char* footnote;
    const char* endnote;
  } cases[] = {
      {"", "text=\"2\"", "text=\"i\""},
      {"\\ftnnalc\\aftnnar", "text=\"b\"", "text=\"1\""},
      {"\\ftnnruc\\aftnnauc", "text=\"II\"", "text=\"A\""},
  };
  for (const Case& c : cases) {
    const std::string rtf = std::string("{\\rtf1") + c.words +
                            R"( a{\chftn}{\footnote{\chftn} One}b{\chftn}{\footnote{\chftn} Two})"
                            R"(c{\chftn}{\footnote\ftnalt{\chftn} End}\par})";
    const std::string d = DumpOf(rtf);
    // Searching from counter=2 checks the second footnote's mark and not the first one's "1". With
    // no words, footnotes use "2" and endnotes use "i".
    const size_t two = d.find("counter=2");
    ASSERT_NE(two, std::string::npos) << d;
    EXPECT_NE(d.find(c.footnote, two), std::string::npos) << c.words << "\n" << d;
    EXPECT_NE(d.find(c.endnote, d.find("@endnote@")), std::string::npos) << c.words << "\n" << d;
    // The reference inside the second footnote repeats its mark.
    EXPECT_NE(d.find(std::string("notereference style=-205 para=0 - ") + c.footnote, two), std::string::npos)
        << c.words << "\n"
        << d;
  }
}

// ---- lists ----

constexpr const char* kListTable =
    R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}{\listlevel\levelnfc4{\leveltext\'02\'01%;}\fi-360\li1440}\listid7}}
{\*\listoverridetable{\listoverride\listid7\listoverridecount1{\lfolevel\listoverridestartat\levelstartat5}\ls1}{\listoverride\listid7\listoverridecount0\ls2}{\listoverride\listid99\ls3}})";

TEST(BuilderLists, SharedOverrideRestartsOnce) {
  // Override 1 sets a start of 5 for level 0. Override 2 uses the same list without overrides, and
  // "c" sits on level 1.
  std::string rtf =
      std::string(R"({\rtf1)") + kListTable +
      R"(\pard\ls1\ilvl0\fi-360\li720 a\par\pard\ls1\ilvl0\fi-360\li720 b\par\pard\ls1\ilvl1 c\par\pard\ls2\ilvl0 d\par})";
  Loaded l = Load(rtf);
  ASSERT_EQ(l.Code, rtf_ec_OK);
  std::string d = l.Dump();
  // The first marker of override 1 restarts at 5; the next ones (also of override 2,
  // which shares the list) go on counting.
  EXPECT_NE(d.find("0 marker style=-11 para=2 - list=0 level=0 start=5 reset=1 counter=5 display=\"5.\""),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("2 marker style=-11 para=2 - list=0 level=0 start=1 reset=0 counter=6 display=\"6.\""),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("list=0 level=0 start=1 reset=0 counter=7"), std::string::npos) << d;
  EXPECT_NE(d.find("level=1"), std::string::npos) << d;
  // Both overrides refer to list 7, and the override to list 99 adds nothing, so exactly one list
  // style is created.
  ASSERT_EQ(l.Style->ListStyles.Count(), 1);
  const TQKListInfo& list = l.Style->ListStyles.ItemAt(0);
  ASSERT_EQ(list.Levels.size(), 2u);
  EXPECT_EQ(list.Levels[0].FormatString, u"%s.");
  EXPECT_EQ(list.Levels[1].FormatString, u"%1:s%%");  // a "%" of the level text is escaped
  // The level's \li720 is converted from twips like paragraph indents.
  EXPECT_EQ(list.Levels[0].LeftIndent, l.Style->TwipsToUnits(720));
}

TEST(BuilderLists, DamagedListReferencesAreHarmless) {
  // The bodies refer to an override whose list is missing, an undefined override, a level past the
  // two defined, a negative level and an out-of-range old-style level. Each must still load and
  // produce items.
  for (const char* body : {R"(\pard\ls3 no list\par)", R"(\pard\ls9 unknown\par)", R"(\pard\ls1\ilvl40 deep\par)",
                           R"(\pard\ls1\ilvl-3 negative\par)", R"({\pn\pnlvl99\pndec} old\par)"}) {
    Loaded l = Load(std::string(R"({\rtf1)") + kListTable + body + "}");
    EXPECT_EQ(l.Code, rtf_ec_OK) << body;
    EXPECT_GT(l.Data->GetItemCount(), 0) << body;
  }
}

TEST(BuilderLists, OldStyleNumbering) {
  // The second paragraph repeats the \pn group without \pnstart and continues counting to 2.
  std::string d = DumpOf(
      R"({\rtf1{\fonttbl{\f0 Arial;}}{\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1\pnf0{\pntxta .}}\fi-360\li720 one\par{\*\pn\pnlvlbody\pndec\pnf0{\pntxta .}}\fi-360\li720 two\par})");
  EXPECT_NE(d.find("display=\"1.\""), std::string::npos) << d;
  EXPECT_NE(d.find("display=\"2.\""), std::string::npos) << d;
}

// ---- pictures ----

TEST(BuilderPictures, BitmapScaledAndPlaceholder) {
  // \picscalex50 halves only the width: 1440 twips are converted and then divided by 2. The height
  // has no scale and stays at 720 twips. The two-byte PNG cannot be decoded.
  Loaded l = Load(std::string(R"({\rtf1 {\pict\dibitmap0\picw2\pich2\picwgoal1440\pichgoal720\picscalex50 )") +
                  TinyDib() + R"(}{\pict\pngblip 0102}\par})");
  ASSERT_EQ(l.Code, rtf_ec_OK);
  ASSERT_EQ(l.Data->GetItemCount(), 2);
  auto* pic = dynamic_cast<TQKGraphicItemInfo*>(&l.Data->GetItem(0));
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(pic->Image, nullptr);
  EXPECT_EQ(pic->Image->Width(), 2);
  EXPECT_EQ(pic->ImageWidth, plat::Round(l.Style->TwipsToUnits(1440) / 2.0));
  EXPECT_EQ(pic->ImageHeight, l.Style->TwipsToUnits(720));
  // Undecodable data: the built-in placeholder stands in.
  auto* bad = dynamic_cast<TQKGraphicItemInfo*>(&l.Data->GetItem(1));
  ASSERT_NE(bad, nullptr);
  ASSERT_NE(bad->Image, nullptr);
  // The placeholder is recognised by its width of 16, which differs from both real images.
  EXPECT_EQ(bad->Image->Width(), 16);
}

TEST(BuilderPictures, FailedShapePictureFallsBackToItsCopy) {
  // The shape picture fails to decode, so the \nonshppict copy supplies the image, and only one
  // item results, with no placeholder next to it.
  Loaded l = Load(std::string(R"({\rtf1 {\*\shppict{\pict\pngblip 00}}{\nonshppict{\pict\dibitmap0 )") + TinyDib() +
                  R"(}}\par})");
  ASSERT_EQ(l.Data->GetItemCount(), 1) << l.Dump();
  auto* pic = dynamic_cast<TQKGraphicItemInfo*>(&l.Data->GetItem(0));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Image->Width(), 2);
}

TEST(BuilderPictures, DeviceDependentBitmapSizeIsChecked) {
  // 8 x 2 one-bit rows of 2 bytes need 4 bytes; 2 are given: the placeholder is used.
  Loaded l = Load(R"({\rtf1 {\pict\wbitmap0\picw8\pich2\wbmbitspixel1\wbmplanes1\wbmwidthbytes2 ff00}\par})");
  ASSERT_EQ(l.Data->GetItemCount(), 1);
  auto* pic = dynamic_cast<TQKGraphicItemInfo*>(&l.Data->GetItem(0));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Image->Width(), 16);
  // With four bytes, two rows of two, the data is long enough and the real 8-pixel-wide image
  // loads.
  Loaded ok = Load(R"({\rtf1 {\pict\wbitmap0\picw8\pich2\wbmbitspixel1\wbmplanes1\wbmwidthbytes2 ff000f00}\par})");
  auto* good = dynamic_cast<TQKGraphicItemInfo*>(&ok.Data->GetItem(0));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->Image->Width(), 8);
}

// ---- fields ----

TEST(BuilderFields, SequencesAndPageFields) {
  // A SEQ field naming the internal footnote sequence gets a leading underscore, keeping it apart
  // from note numbering. PAGE and NUMPAGES become page-number and page-count items.
  std::string d = DumpOf(
      R"({\rtf1 {\field{\*\fldinst SEQ @footnote@ \\* ROMAN}{\fldrslt I}} p{\field{\*\fldinst PAGE \\* roman}{\fldrslt 1}}/{\field{\*\fldinst NUMPAGES}{\fldrslt 2}}\par})");
  EXPECT_NE(d.find("seq=\"_@footnote@\""), std::string::npos) << d;
  EXPECT_NE(d.find("pagenumber"), std::string::npos) << d;
  EXPECT_NE(d.find("pagecount"), std::string::npos) << d;
  EXPECT_EQ(d.find("Unicode \"I\""), std::string::npos) << d;  // the results are replaced
}

TEST(BuilderFields, HiddenFieldsAreAbsent) {
  // A field inside a \v group is skipped along with the hidden text.
  std::string d = DumpOf(R"({\rtf1 a{\v{\field{\*\fldinst PAGE}{\fldrslt 1}}}\par})");
  EXPECT_EQ(d.find("pagenumber"), std::string::npos) << d;
}

}  // namespace

namespace {

using namespace rtfbuild;

TEST(BuilderFields, Symbol) {
  // \s 10 is in points, giving SizeDouble 20. The font comes from the quoted \f argument, and the
  // symbol item replaces the result "X".
  Loaded l = Load(R"({\rtf1 a{\field{\*\fldinst SYMBOL 183 \\f "Symbol" \\s 10}{\fldrslt X}}\par})");
  std::string d = l.Dump();
  ASSERT_EQ(l.Data->GetItemCount(), 2) << d;
  const TFontInfo& f = l.Style->TextStyles[l.Data->GetItem(1).StyleNo];
  EXPECT_EQ(f.FontName, u"Symbol");
  EXPECT_EQ(f.SizeDouble, 20);
  EXPECT_EQ(d.find("\"X\""), std::string::npos) << d;
  // Nothing to deliver (no quotes, not a number): the result is kept.
  for (const char* instr : {R"(SYMBOL 183 \\f Symbol)", "SYMBOL abc", "SYMBOL"}) {
    std::string rtf = std::string(R"({\rtf1 {\field{\*\fldinst )") + instr + R"(}{\fldrslt X}}\par})";
    std::string dd = DumpOf(rtf);
    EXPECT_NE(dd.find("\"X\""), std::string::npos) << instr << "\n" << dd;
  }
}

TEST(BuilderFields, IncludePictureStaysInTheDocumentFolder) {
  namespace fs = std::filesystem;
  // The process id keeps the folder name apart for concurrent runs.
  fs::path dir = fs::temp_directory_path() / ("qk_rtf_inc_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  {
    std::ofstream bmp(dir / "sub" / "p.bmp", std::ios::binary);
    // A small bitmap file in a subfolder, serving as the only file the field is allowed to load.
    const uint8_t file[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0,   0, 0, 1, 0,
                            0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0,   0, 0, 0, 0,
                            0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  255, 0, 0};
    bmp.write(reinterpret_cast<const char*>(file), sizeof file);
  }
  // A trailing separator is added so names are joined under the folder rather than beside it.
  std::u16string base = plat::Utf8ToUtf16(dir.string() + "/");
  auto load = [&](const char* name) {
    std::string rtf =
        std::string(R"({\rtf1 {\field{\*\fldinst INCLUDEPICTURE ")") + name + R"(" \\* MERGEFORMAT}{\fldrslt R}}\par})";
    return Load(rtf, [&](TQKRTFReaderProperties& p) { p.BasePath = base; });
  };
  // RTF escaping halves the backslashes once and the quoted field string halves them again,
  // leaving a backslash-separated path into "sub".
  Loaded ok = load(R"(sub\\\\p.bmp)");
  EXPECT_NE(ok.Dump().find("picture"), std::string::npos) << ok.Dump();
  // A parent escape, an absolute path, a folder, a missing file, a file URL and a drive path must
  // each fail to load a picture.
  for (const char* bad : {"../p.bmp", "/etc/hostname", "sub", "missing.bmp", "file:///tmp/p.bmp", "c:\\\\p.bmp"}) {
    Loaded l = load(bad);
    std::string d = l.Dump();
    EXPECT_EQ(d.find("picture"), std::string::npos) << bad << "\n" << d;
    EXPECT_NE(d.find("\"R\""), std::string::npos) << bad << "\n" << d;  // the result is read instead
  }
  fs::remove_all(dir);
}

}  // namespace
