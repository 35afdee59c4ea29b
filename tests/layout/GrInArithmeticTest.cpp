// The justification arithmetic of the graphic interface: space expansion, distributed
// alignment, character extra and saturated extents.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/QKGrIn.h"

namespace {

// Gives every character a 10-pixel advance unless dx is passed, and returns the extra amount
// JustificationAmounts assigns to each character.
std::vector<int32_t> Amounts(const std::u16string& s, int32_t spaceCount, int32_t extra, int32_t left = -1,
                             int32_t right = -1, std::vector<int32_t> dx = {}) {
  if (dx.empty()) dx.assign(s.size(), 10);
  std::vector<int32_t> a(s.size());
  TQKGraphicInterface::JustificationAmounts(s, dx.data(), spaceCount, extra, left, right, true, a.data());
  return a;
}

}  // namespace

TEST(GrInJustification, SpacesGetTheRemainderLast) {
  struct Case {
    const char16_t* text;
    int32_t spaces, extra;
    std::vector<int32_t> expected;
  } cases[] = {
      {u"a b c d", 3, 7, {0, 2, 0, 2, 0, 3, 0}},
      {u"a b c d", 3, -7, {0, -2, 0, -2, 0, -3, 0}},
      {u"a b c d", 2, 7, {0, 3, 0, 4, 0, 0, 0}},  // more spaces than SpaceCount
      {u"a b", 3, 7, {0, 2, 0}},                  // fewer spaces than SpaceCount
      {u"abc", 2, 7, {0, 0, 0}},                  // no space at all
      {u"a b", 0, 7, {0, 0, 0}},                  // no justification
      {u"a b", -5, 7, {0, 0, 0}},
  };
  // Trace: 7 over 3 spaces gives 2 each with 1 left over, added to the last space; 7 over a
  // SpaceCount of 2 gives 3 and 4, with nothing for the third space; with one space and a
  // SpaceCount of 3, that space gets 2 and the remainder is dropped.
  for (const Case& c : cases) EXPECT_EQ(Amounts(c.text, c.spaces, c.extra), c.expected) << c.spaces << " " << c.extra;
}

TEST(GrInJustification, DistributionSpreadsWholeSharesThenSinglePixels) {
  const std::u16string ten = u"abcdefghij";
  struct Case {
    std::u16string text;
    int32_t extra, left, right;
    std::vector<int32_t> expected;
  } cases[] = {
      {ten, 5, -1, -1, {0, 1, 0, 1, 0, 1, 0, 1, 1, 0}},
      {u"abcd", 7, -1, -1, {2, 2, 2, 1}},
      {ten, -3, -1, -1, {0, 0, -1, 0, 0, -1, 0, -1, 0, 0}},
      {ten, 23, -1, -1, {2, 2, 3, 2, 2, 3, 2, 3, 2, 2}},
      {ten, 10, -1, -1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      // The outermost characters are never eligible: 8 remain.
      {ten, 8, 0, 9, {0, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      {ten, 0, -1, -1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {u"", 5, -1, -1, {}},
  };
  // Traces: 23 over 10 letters gives 2 each, plus 3 single pixels at indices 2, 5 and 7; 7 over 4
  // letters gives 1 each, with the 3 left over going to the first three.
  for (const Case& c : cases)
    EXPECT_EQ(Amounts(c.text, kQKDistributeSpacing, c.extra, c.left, c.right), c.expected) << c.extra;
  // Zero advances and combining marks are not eligible; with none eligible nothing changes.
  EXPECT_EQ(Amounts(u"ab\u0301c", kQKDistributeSpacing, 3, -1, -1, {10, 10, 0, 10}),
            (std::vector<int32_t>{1, 1, 0, 1}));
  EXPECT_EQ(Amounts(u"abc", kQKDistributeSpacing, 7, -1, -1, {0, 0, 0}), (std::vector<int32_t>{0, 0, 0}));
  // INT_MIN splits into two halves without overflowing.
  EXPECT_EQ(Amounts(u"ab", kQKDistributeSpacing, INT_MIN), (std::vector<int32_t>{INT_MIN / 2, INT_MIN / 2}));
}

TEST(GrInJustification, CoordinatesMoveRightOfTheWidenedCharacter) {
  std::u16string s = u"a b";
  std::vector<int32_t> pxl{0, 10, 20}, pxr{10, 20, 30}, pcp{0, 10, 20, 30};
  // One space widened by 5: every edge from the space's right edge onward moves 5 to the right.
  TQKGraphicInterface::ExpandSpacesInCoords(s, pxl.data(), pxr.data(), pcp.data(), 1, 5);
  EXPECT_EQ(pxl, (std::vector<int32_t>{0, 10, 25}));
  EXPECT_EQ(pxr, (std::vector<int32_t>{10, 25, 35}));
  EXPECT_EQ(pcp, (std::vector<int32_t>{0, 10, 25, 35}));
  std::vector<int32_t> dx{10, 10, 10};
  TQKGraphicInterface::ExpandSpacesInDX(s, dx.data(), 1, 5);
  EXPECT_EQ(dx, (std::vector<int32_t>{10, 15, 10}));
}

TEST(GrInJustification, CharacterExtraAndSaturatedExtents) {
  struct Case {
    int32_t w, e, expected;
  } cases[] = {{10, 3, 13},  {10, 0, 10}, {10, -5, 5}, {10, -9, 1},           {10, -10, 1},
               {10, -12, 1}, {0, 5, 0},   {0, -5, 0},  {INT_MAX, 5, INT_MAX}, {10, INT_MIN, 1}};
  // Any nonzero width stays at least 1 however negative the extra, a zero width stays 0, and
  // INT_MAX saturates instead of wrapping.
  for (const Case& c : cases) EXPECT_EQ(TQKGraphicInterface::WidthWithExtra(c.w, c.e), c.expected) << c.w << " " << c.e;
  EXPECT_EQ(TQKGraphicInterface::ExtentPlus(INT_MAX, 5), INT_MAX);
  EXPECT_EQ(TQKGraphicInterface::ExtentPlus(INT_MAX - 1, 5), INT_MAX);
  // A negative extent counts as zero before adding, so -10 plus 5 gives 5.
  EXPECT_EQ(TQKGraphicInterface::ExtentPlus(-10, 5), 5);
  EXPECT_EQ(TQKGraphicInterface::ExtentPlus(INT_MIN, 0), 0);
  EXPECT_EQ(TQKGraphicInterface::ExtentPlus(100, 7), 107);
}

TEST(GrInJustification, AdjustCoordArrayTakesSpecialCharactersOut) {
  std::u16string s = u"ab\u00ADc\u200Bd";
  std::vector<int32_t> coords{10, 20, 25, 35, 37, 47};
  TQKGraphicInterface::AdjustCoordArray(s, coords.data());
  // The soft hyphen's 5 pixels and the zero-width space's 2 pixels are removed: each takes the end
  // of the character before it, and every later coordinate shifts left by their total so far.
  EXPECT_EQ(coords, (std::vector<int32_t>{10, 20, 20, 30, 30, 40}));
}
