// ASCII case folding: only A-Z fold; other bytes and characters must match exactly.
#include <gtest/gtest.h>

#include "platform/TextCase.h"

namespace {

TEST(TextCase, FoldsOnlyAsciiLetters) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Symbol", "sYMBOL", true}, {"", "", true},
      {"a", "ab", false},         {"\xC9t\xE9", "\xC9T\xE9", true},  // Latin-1 bytes compare as they are
      {"\xC9", "\xE9", false},                                       // ... and are not folded (no locale)
      {"@", "`", false},                                             // the neighbours of the letters stay apart
      {"[", "{", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
  EXPECT_TRUE(plat::EqualsNoCase(u"WingDings", "wingdings"));
  EXPECT_FALSE(plat::EqualsNoCase(u"\u0130", "i"));  // a capital I with dot is not ASCII
  EXPECT_TRUE(plat::StartsWithNoCase(u"Hyperlink \"x\"", u"HYPERLINK"));
  EXPECT_FALSE(plat::StartsWithNoCase(u"HYPER", u"HYPERLINK"));
  EXPECT_TRUE(plat::EndsWithNoCase(u"Arial CYR", u" cyr"));
  EXPECT_EQ(plat::AsciiLowerCopy(".JPEG"), ".jpeg");
}

TEST(TextCase, CompareOrdersLikeFoldedBytes) {
  EXPECT_EQ(plat::CompareTextAscii("Arial", "arial"), 0);
  EXPECT_LT(plat::CompareTextAscii("Arial", "arial black"), 0);  // a prefix first
  EXPECT_LT(plat::CompareTextAscii("Zapf", "\xC9lan"), 0);       // bytes of 0x80 and above sort last
  EXPECT_GT(plat::CompareTextAscii("b", "A"), 0);
}

}  // namespace
