// Complex and right-to-left text: bidi levels, visual order, shaping, logical widths,
// clusters and caret positions.
#include <gtest/gtest.h>

#include "platform/Bidi.h"
#include "platform/CodePages.h"
#include "platform/FontService.h"
#include "platform/Shaper.h"

using namespace plat;

namespace {

std::shared_ptr<const TFontInstance> Font(const char16_t* name, int32_t em) {
  TLogFont lf;
  lf.lfFaceName = name;
  lf.lfHeight = -em;
  return TFontService::Default().Realize(lf);
}

std::vector<int32_t> Clusters(const TShapedText& s) {
  std::vector<int32_t> out;
  for (const auto& g : s.Glyphs) out.push_back(g.Cluster);
  return out;
}

}  // namespace

TEST(Bidi, LevelsAndVisualOrderOfMixedText) {
  TBidiAnalysis a;
  // "ab " + shin lamed vav final-mem + " cd"
  ASSERT_TRUE(AnalyzeBidi(u"ab \u05E9\u05DC\u05D5\u05DD cd", false, a));
  EXPECT_TRUE(a.HasRightToLeft);
  EXPECT_EQ(a.Levels, (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(a.VisualToLogical, (std::vector<int32_t>{0, 1, 2, 6, 5, 4, 3, 7, 8, 9}));
  ASSERT_EQ(a.Runs.size(), 3u);
  EXPECT_TRUE(a.Runs[1].RightToLeft);
  EXPECT_EQ(a.Runs[1].Start, 3);
  ASSERT_TRUE(AnalyzeBidi(u"abc", true, a));
  EXPECT_EQ(a.Levels, (std::vector<uint8_t>{2, 2, 2}));
  EXPECT_FALSE(NeedsBidi(u"plain latin \u00E9"));
  EXPECT_TRUE(NeedsBidi(u"x\u05D0"));
  // Only strong right-to-left letters count (Hebrew, Arabic, their supplementary blocks),
  // not private-use characters, emoji or a lone bidi control.
  struct Case {
    std::u16string text;
    bool rtl;
  } cases[] = {{u"x\u05D0", true},           {u"\u0645\u0631", true},    {u"\U00010900", true},
               {u"\uE000\U0001F600", false}, {u"abc \u00E9 123", false}, {u"\u202Babc", false}};
  for (const Case& c : cases) EXPECT_EQ(HasRightToLeftCharacter(c.text), c.rtl) << plat::Utf16ToUtf8(c.text);
  // A right-to-left letter (or a pair of surrogates holding one) is found at every place
  // of a long left-to-right text.
  for (const char16_t around : {u'a', u'\u0416', u'\u058F'}) {
    const std::u16string text(37, around);
    EXPECT_FALSE(NeedsBidi(text));
    EXPECT_FALSE(HasRightToLeftCharacter(text));
    for (size_t at = 0; at + 1 < text.size(); ++at) {
      for (const std::u16string rtl : {u"\u05D0", u"\u0627", u"\U00010900"}) {
        const std::u16string t = text.substr(0, at) + rtl + text.substr(at + rtl.size());
        EXPECT_TRUE(NeedsBidi(t)) << at << " " << static_cast<int>(around);
        EXPECT_TRUE(HasRightToLeftCharacter(t)) << at << " " << static_cast<int>(around);
      }
    }
  }
}

TEST(Shaper, HebrewInVisualOrderWithCaretPositions) {
  auto font = Font(u"Arial", 16);
  auto s = ShapeText(*font, u"\u05E9\u05DC\u05D5\u05DD", false);
  ASSERT_NE(s, nullptr);
  // Glyphs left to right: final mem, vav, lamed, shin (nominal glyphs of Liberation Sans).
  EXPECT_EQ(Clusters(*s), (std::vector<int32_t>{3, 2, 1, 0}));
  std::vector<uint32_t> glyphs;
  for (const auto& g : s->Glyphs) glyphs.push_back(g.Glyph);
  EXPECT_EQ(glyphs, (std::vector<uint32_t>{1293, 1285, 1292, 1305}));
  EXPECT_EQ(s->LogicalWidths, (std::vector<int32_t>{12, 8, 4, 11}));
  EXPECT_EQ(s->Width, 35);
  std::vector<int32_t> carets;
  for (size_t i = 0; i <= 4; ++i) carets.push_back(s->CaretX(i));
  EXPECT_EQ(carets, (std::vector<int32_t>{35, 23, 15, 11, 0}));
  EXPECT_EQ(s->LeftEdge[0], 23);
  EXPECT_EQ(s->RightEdge[3], 11);
}

TEST(Shaper, ArabicJoinsAndLigatesInVisualOrder) {
  auto font = Font(u"DejaVu Sans", 16);
  // seen lam alef meem: initial seen, the final lam-alef ligature, meem (its isolated
  // form is the nominal glyph).
  auto s = ShapeText(*font, u"\u0633\u0644\u0627\u0645", false);
  ASSERT_NE(s, nullptr);
  std::vector<uint32_t> glyphs;
  for (const auto& g : s->Glyphs) glyphs.push_back(g.Glyph);
  EXPECT_EQ(glyphs, (std::vector<uint32_t>{1390, 5366, 5293}));
  EXPECT_EQ(Clusters(*s), (std::vector<int32_t>{3, 1, 0}));
  // The ligature's 10 pixels are shared by lam and alef; a fit never ends between them.
  EXPECT_EQ(s->LogicalWidths, (std::vector<int32_t>{13, 5, 5, 10}));
  EXPECT_EQ(s->ClusterStart, (std::vector<uint8_t>{1, 1, 0, 1}));
  EXPECT_EQ(s->Width, 33);
  EXPECT_EQ(s->CaretX(0), 33);
  EXPECT_EQ(s->CaretX(4), 0);
  // Cached: the same text gives the same result object.
  EXPECT_EQ(ShapeText(*font, u"\u0633\u0644\u0627\u0645", false).get(), s.get());
}

TEST(Shaper, SimpleTextAndClusterStarts) {
  auto font = Font(u"Arial", 16);
  auto s = ShapeText(*font, u"He\u0301llo", false);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->HasRightToLeft);
  EXPECT_EQ(s->ClusterStart, (std::vector<uint8_t>{1, 1, 0, 1, 1, 1}));
  EXPECT_EQ(s->LogicalWidths[2], 0);
  EXPECT_TRUE(IsClusterStart(u"a\U0001D400", 1));
  EXPECT_FALSE(IsClusterStart(u"a\U0001D400", 2));
  EXPECT_FALSE(NeedsShaping(u"Hello, World \u00E9\u20AC"));
  EXPECT_TRUE(NeedsShaping(u"x\u0627"));
  // A character that needs shaping is found at every place of a long text, whether the
  // text around it is Latin, Cyrillic or other text that needs none.
  for (const char16_t around : {u'a', u'\u0416', u'\u04FF', u'\u058F', u'\u20AC'}) {
    std::u16string text(37, around);
    EXPECT_FALSE(NeedsShaping(text));
    for (size_t at = 0; at < text.size(); ++at) {
      for (const char16_t shaped : {u'\u0627', u'\u05D0', u'\u0915', u'\u200D', u'\uFEFF'}) {
        std::u16string t = text;
        t[at] = shaped;
        EXPECT_TRUE(NeedsShaping(t)) << at << " " << static_cast<int>(around) << " " << static_cast<int>(shaped);
      }
    }
  }
  EXPECT_EQ(ShapeText(*font, u"", false)->Width, 0);
}
