/*
 * Checks that TQKItemString reads as an empty std::u16string while unset, compares and sizes like
 * the text it holds, and that copies, moves and self-assignment neither share text nor lose it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "suite/model/QKItemString.h"

namespace {

TEST(ItemString, HoldsTextOnlyWhenThereIsSome) {
  TQKItemString s;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.Get(), u"");
  s = u"#target";
  EXPECT_FALSE(s.empty());
  EXPECT_EQ(s, u"#target");
  EXPECT_EQ(s.size(), 7u);
  s = std::u16string();  // setting the empty string frees the text
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s, TQKItemString());
  const std::u16string& read = TQKItemString();
  EXPECT_TRUE(read.empty()) << "an unset string reads as an empty one";
}

TEST(ItemString, CopiesAreIndependent) {
  TQKItemString a = u"tip";
  TQKItemString b = a;
  b = u"other";
  EXPECT_EQ(a, u"tip");
  EXPECT_EQ(b, u"other");
  TQKItemString c;
  c = a;
  a = u"";
  EXPECT_EQ(c, u"tip");
  // a was emptied after c copied it, so the two now differ, which also shows the copy took its own
  // text.
  EXPECT_FALSE(a == c);
  TQKItemString moved = std::move(c);
  EXPECT_EQ(moved, u"tip");
  a = moved;
  a = a;  // self-assignment keeps the text
  EXPECT_EQ(a, u"tip");
}

}  // namespace
