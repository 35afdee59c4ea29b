// Number texts and numbering templates.
#include <gtest/gtest.h>

#include "suite/model/QKNumbering.h"

namespace {

struct NumberCase {
  int64_t n;
  const char16_t* lowerAlpha;
  const char16_t* upperAlpha;
  const char16_t* upperRoman;
};

// Letters count on after z as "aa"; for example 1994 = 2*676 + 24*26 + 18, which gives "bxr".
// Roman numerals write 4000 as "MMMM". Zero and negative numbers show "?".
TEST(QKNumbering, LettersAndRomanNumerals) {
  const NumberCase cases[] = {
      {1, u"a", u"A", u"I"},
      {4, u"d", u"D", u"IV"},
      {26, u"z", u"Z", u"XXVI"},
      {27, u"aa", u"AA", u"XXVII"},
      {52, u"az", u"AZ", u"LII"},
      {53, u"ba", u"BA", u"LIII"},
      {702, u"zz", u"ZZ", u"DCCII"},
      {703, u"aaa", u"AAA", u"DCCIII"},
      {1994, u"bxr", u"BXR", u"MCMXCIV"},
      {4000, u"ewv", u"EWV", u"MMMM"},
      {0, u"?", u"?", u"?"},
      {-1, u"?", u"?", u"?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(LetterNumeralText(c.n, false), c.lowerAlpha);
    EXPECT_EQ(LetterNumeralText(c.n, true), c.upperAlpha);
    EXPECT_EQ(RomanNumeralText(c.n, true), c.upperRoman);
  }
  EXPECT_EQ(RomanNumeralText(1994, false), u"mcmxciv");
}

TEST(QKNumbering, HugeNumbersStayBounded) {
  // Roman numerals above the bound fall back to digits; letters of the largest
  // counter are short.
  EXPECT_EQ(RomanNumeralText(kQKMaxRomanNumeral, true), std::u16string(100, u'M'));
  EXPECT_EQ(RomanNumeralText(kQKMaxRomanNumeral + 1, true), u"100001");
  EXPECT_EQ(RomanNumeralText(INT32_MAX, false), u"2147483647");
  EXPECT_EQ(LetterNumeralText(INT32_MAX, true), u"FXSHRXW");
}

TEST(QKNumbering, SequenceAndPageNumberTypes) {
  // Decimal keeps the minus sign. Sequence type 9 and page number type 7 produce empty text.
  EXPECT_EQ(SeqNumberText(qkseqDecimal, -3), u"-3");
  EXPECT_EQ(SeqNumberText(qkseqLowerRoman, 4), u"iv");
  EXPECT_EQ(SeqNumberText(static_cast<TQKSeqType>(9), 4), u"");
  struct {
    TQKPageNumberType type;
    const char16_t* page7;
    const char16_t* page14;
  } const cases[] = {
      {qkpntDefault, u"7", u"14"},
      {qkpntDecimal, u"7", u"14"},
      {qkpntDecimalDash, u"- 7 -", u"- 14 -"},
      {qkpntLowerAlpha, u"g", u"n"},
      {qkpntUpperAlpha, u"G", u"N"},
      {qkpntLowerRoman, u"vii", u"xiv"},
      {qkpntUpperRoman, u"VII", u"XIV"},
      {static_cast<TQKPageNumberType>(7), u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(PageNumberText(c.type, 7), c.page7);
    EXPECT_EQ(PageNumberText(c.type, 14), c.page14);
  }
}

// Only %s and %0:s are replaced; "%s%s" replaces just the first, while "%0:s-%0:s" replaces both.
// "%%" becomes "%", other % sequences stay as written, and an empty format shows the number alone.
TEST(QKNumbering, FormatStringsNeverFail) {
  const struct {
    const char16_t* format;
    const char16_t* shown;
  } cases[] = {
      {u"", u"3"},       {u"(%s)", u"(3)"},      {u"*", u"*"},       {u"%%", u"%"},
      {u"%", u"%"},      {u"%d", u"%d"},         {u"[%d]", u"[%d]"}, {u"%0:d", u"%0:d"},
      {u"%s%s", u"3%s"}, {u"%0:s-%0:s", u"3-3"}, {u"%5:s", u"%5:s"}, {u"50%", u"50%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)));
    EXPECT_EQ(QKApplyNumberFormat(c.format, u"3"), c.shown);
  }
}

TEST(QKNumbering, SequenceNamesIgnoreCase) {
  // Case is ignored beyond ASCII too, as É against é shows.
  EXPECT_TRUE(SameSeqName(u"Figure", u"FIGURE"));
  EXPECT_TRUE(SameSeqName(u"\u00C9tape", u"\u00E9TAPE"));
  EXPECT_FALSE(SameSeqName(u"Figure", u"Figures"));
}

}  // namespace
