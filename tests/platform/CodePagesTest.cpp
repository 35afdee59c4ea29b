/*
 * Exercises conversion between code pages and UTF-16, and between UTF-8 and UTF-16. Pseudo-pages
 * 0, 1 and 2 decode as 1252, 437 and 10000, and an unknown page decodes as 1252. Encoding writes
 * '?' for each character it cannot map and reports that through a flag. Every single-byte page
 * round-trips all 256 bytes. GDI charset numbers map to code pages, and invalid UTF-8 yields
 * U+FFFD.
 */
#include <gtest/gtest.h>

#include "platform/CodePages.h"

namespace {

struct DecodeCase {
  const char* name;
  int codePage;
  std::string bytes;
  std::u16string text;
};

// In 932 a lead byte takes the next byte as its trail. An invalid trail (0x81 then 0x20) gives a
// single '?' that swallows the space, 0x5C after lead 0x83 is part of the pair rather than a
// backslash, and a lone lead at the end gives '?'.
TEST(CodePages, DecodeTable) {
  const DecodeCase cases[] = {
      {"1252 euro", 1252, "\x80", u"\u20AC"},
      {"1252 unassigned 81", 1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
      {"system ansi is 1252", 0, "A\xE9", u"A\u00E9"},
      {"1251 cyrillic", 1251, "\xC0\xE1\xA8", u"\u0410\u0431\u0401"},
      {"1250 central european", 1250, "\x8A\xB9", u"\u0160\u0105"},
      {"1253 greek", 1253, "\xC1\xE2", u"\u0391\u03B2"},
      {"1255 hebrew", 1255, "\xE0", u"\u05D0"},
      {"874 thai", 874, "\xA1", u"\u0E01"},
      {"437 box drawing", 437, "\xC4\xB3", u"\u2500\u2502"},
      {"oem is 437", 1, "\x82", u"\u00E9"},
      {"850 western european", 850, "\x9D\xB5\xD0", u"\u00D8\u00C1\u00F0"},
      {"mac roman", 10000, "\x8E\xA5\xD2", u"\u00E9\u2022\u201C"},
      {"mac is 10000", 2, "\x80", u"\u00C4"},
      {"932 double-byte", 932, "\x82\xA0\x93\xFA", u"\u3042\u65E5"},
      {"932 half-width katakana", 932, "\xB1", u"\uFF71"},
      {"932 invalid trail byte", 932, "A\x81\x20Z", u"A?Z"},
      {"932 trail byte in the ASCII range amid ASCII text", 932, "ab\x83\x5C\\cd", u"ab\u30BD\\cd"},
      {"932 lead byte at the end", 932, "A\x82", u"A?"},
      {"936 gbk", 936, "\xD6\xD0", u"\u4E2D"},
      {"949 korean", 949, "\xC7\xD1", u"\uD55C"},
      {"950 big5", 950, "\xA4\xA4", u"\u4E2D"},
      {"unknown page falls back to 1252", 12345, "\x80", u"\u20AC"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::AnsiToUnicode(c.bytes, c.codePage), c.text) << c.name;
}

// Each unmappable character, even a surrogate pair, becomes exactly one '?' and sets the flag.
// With discardNonSpacing the combining acute accent after 'e' is dropped instead.
TEST(CodePages, EncodeTableWithQuestionMarkForEachUnmappable) {
  struct Case {
    const char* name;
    int codePage;
    std::u16string text;
    std::string bytes;
    bool usedDefault;
  } cases[] = {
      {"1252", 1252, u"A\u00E9\u20AC", "A\xE9\x80", false},
      {"1252 unassigned round trip", 1252, u"\u0081", "\x81", false},
      {"1252 cyrillic unmappable", 1252, u"A\u0416B", "A?B", true},
      {"1251", 1251, u"\u0416", "\xC6", false},
      {"932", 932, u"\u65E5x", "\x93\xFAx", false},
      {"932 unmappable", 932, u"\u0E01", "?", true},
      {"surrogate pair is one character", 1252, u"\U0001F600", "?", true},
  };
  for (const auto& c : cases) {
    bool used = false;
    EXPECT_EQ(plat::UnicodeToAnsi(c.text, c.codePage, &used), c.bytes) << c.name;
    EXPECT_EQ(used, c.usedDefault) << c.name;
  }
  plat::UnicodeToAnsiOptions discard;
  discard.discardNonSpacing = true;
  EXPECT_EQ(plat::UnicodeToAnsi(u"e\u0301", 1252, nullptr, discard), "e");
}

// This holds only because unassigned bytes such as 0x81 in 1252 decode to the matching C1 control
// and encode back to the same byte.
TEST(CodePages, EverySingleBytePageRoundTrips) {
  for (int cp : {437, 850, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000}) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(plat::UnicodeToAnsi(plat::AnsiToUnicode(all, cp), cp), all) << cp;
  }
}

TEST(CodePages, CharsetTable) {
  struct Case {
    int charset, codePage;
  } cases[] = {
      {0, 1252},   {254, 1252}, {2, 0},      {77, 2},     {128, 932},  {129, 949},  {130, 1361},
      {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
      {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 1},    {1, 0},      {99, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::CharsetToCodePage(c.charset), c.codePage) << c.charset;
  EXPECT_EQ(plat::CharsetToCodePage(1, 1251), 1251);  // DEFAULT_CHARSET takes the caller's default
}

TEST(CodePages, Utf8) {
  EXPECT_EQ(plat::Utf8ToUtf16("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"A\u00E9\u20AC\U0001F600");
  EXPECT_EQ(plat::Utf16ToUtf8(u"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A bad lead byte and a sequence cut off at the end each yield one U+FFFD.
  EXPECT_EQ(plat::Utf8ToUtf16("a\xFF"
                              "b\xE2\x82"),
            u"a\uFFFDb\uFFFD");
  // An overlong sequence is rejected byte by byte, giving two replacements rather than a '/'.
  EXPECT_EQ(plat::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form
  EXPECT_EQ(plat::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
