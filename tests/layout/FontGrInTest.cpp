// The simple-script and complex-script graphic interfaces on installed fonts.
#include <gtest/gtest.h>

#include "suite/layout/QKFakeGrIn.h"
#include "suite/layout/QKUniscribeGrIn.h"
#include "suite/model/QKErrors.h"

namespace {

// Both interfaces measure against the one fake canvas, so each test selects its font through
// UseFont before it calls either interface.
struct FontGrIn : ::testing::Test {
  TQKFakeCanvas canvas;
  TQKWinGraphicInterface win;
  TQKUniscribeGraphicInterface uni;

  void UseFont(const char16_t* name, int32_t em) {
    TLogFont lf;
    lf.lfFaceName = name;
    // Negated, following the logical-font convention in which a negative height asks for the
    // character (em) height rather than the cell height.
    lf.lfHeight = -em;
    canvas.SetFont(lf);
  }
};

}  // namespace

TEST_F(FontGrIn, SimpleScriptsMeasureTheSameInBothInterfaces) {
  UseFont(u"Arial", 16);
  // The same expectations run through a base-class pointer for each interface, so both must agree
  // on every simple-script result.
  for (TQKGraphicInterface* gi : {static_cast<TQKGraphicInterface*>(&win), static_cast<TQKGraphicInterface*>(&uni)}) {
    EXPECT_EQ(gi->TextSize(canvas, u"Hello", true, false, false), (TSize{38, 17}));
    int32_t fit = 0;
    TSize size;
    // The cumulative extents 12, 21, 25, 29 and 38 put the end of the fourth letter at exactly 29,
    // so four letters fit and size.cx is 29.
    gi->MaxFit(canvas, u"Hello", 29, true, false, false, fit, size);
    EXPECT_EQ(fit, 4);
    EXPECT_EQ(size.cx, 29);
    // The soft hyphen's own width is taken out.
    EXPECT_EQ(gi->TextSize(canvas, u"Hel\u00ADlo", true, false, false).cx, 38);
    // The soft hyphen counts as a character but adds no width, so H, e, l, soft hyphen and l make
    // five characters within the same 29 pixels.
    gi->MaxFit(canvas, u"Hel\u00ADlo", 29, true, false, false, fit, size);
    EXPECT_EQ(fit, 5);
    EXPECT_EQ(size.cx, 29);
    auto data = gi->GetGlyphDX(canvas, u"He llo", 1, 3, true, false, false, true, false, -1, -1);
    // Only the space's advance grows, written 4 + 3, so all three extra pixels go to the single
    // space.
    EXPECT_EQ(data->PDX, (std::vector<int32_t>{12, 9, 4 + 3, 4, 4, 9}));
  }
  int32_t coords[5];
  int32_t fit = 0;
  TSize size;
  win.GetTextExtentExPoint(canvas, u"Hello", 25, true, false, false, coords, fit, size);
  EXPECT_EQ(std::vector<int32_t>(coords, coords + 5), (std::vector<int32_t>{12, 21, 25, 29, 38}));
  // A 25-pixel limit ends exactly after "Hel", so three characters fit.
  EXPECT_EQ(fit, 3);
  // The complex-script interface does not provide this call and throws instead.
  EXPECT_THROW(uni.GetTextExtentExPoint(canvas, u"Hello", 25, true, false, false, coords, fit, size), EQuilletError);
}

TEST_F(FontGrIn, RightToLeftCaretPositions) {
  UseFont(u"Arial", 16);
  int32_t pcp[5];
  ASSERT_TRUE(uni.GetCaretPositions(canvas, u"\u05E9\u05DC\u05D5\u05DD", 0, 0, true, true, false, pcp, -1, -1));
  // Logical index 0 is the rightmost caret; the advances 12, 8, 4 and 11 add up to the 35-pixel
  // width.
  EXPECT_EQ(std::vector<int32_t>(pcp, pcp + 5), (std::vector<int32_t>{35, 23, 15, 11, 0}));
  // The simple interface places the same advances in the same visual order.
  ASSERT_TRUE(win.GetCaretPositions(canvas, u"\u05E9\u05DC\u05D5\u05DD", 0, 0, true, true, false, pcp, -1, -1));
  EXPECT_EQ(std::vector<int32_t>(pcp, pcp + 5), (std::vector<int32_t>{35, 23, 15, 11, 0}));
  // Distributing 4 pixels: each letter gets one; carets move with the letters to their right.
  ASSERT_TRUE(uni.GetCaretPositions(canvas, u"\u05E9\u05DC\u05D5\u05DD", kQKDistributeSpacing, 4, true, true, false,
                                    pcp, -1, -1));
  // Each advance gains one pixel, giving 13, 9, 5 and 12, so the carets become 39, 26, 17, 12 and
  // 0.
  EXPECT_EQ(std::vector<int32_t>(pcp, pcp + 5), (std::vector<int32_t>{39, 26, 17, 12, 0}));
  int32_t left = 0, right = 0;
  uni.GetOutermostNonExpandableCharacters(canvas, u"\u05E9\u05DC\u05D5\u05DD", true, true, false, true, true, left,
                                          right);
  // These are logical indices: the last letter sits at the left edge and the first letter at the
  // right edge.
  EXPECT_EQ(left, 3);
  EXPECT_EQ(right, 0);
}

TEST_F(FontGrIn, ComplexClustersAreNeverSplit) {
  UseFont(u"DejaVu Sans", 16);
  // seen 13, lam+alef ligature 5+5, meem 10 (logical order)
  const char16_t* salam = u"\u0633\u0644\u0627\u0645";
  struct Case {
    int32_t width, fit, cx;
  } cases[] = {{12, 0, 0}, {13, 1, 13}, {18, 1, 13}, {22, 1, 13}, {23, 3, 23}, {32, 3, 23}, {33, 4, 33}};
  for (const Case& c : cases) {
    int32_t fit = -1;
    TSize size;
    uni.MaxFit(canvas, salam, c.width, true, true, false, fit, size);
    EXPECT_EQ(fit, c.fit) << c.width;
    EXPECT_EQ(size.cx, c.cx) << c.width;
  }
  auto data = uni.GetGlyphDX(canvas, salam, 0, 0, true, true, false, true, true, -1, -1);
  EXPECT_EQ(data->PDX, (std::vector<int32_t>{13, 5, 5, 10}));
  // Left edges run right to left: meem at 0, alef at 10, lam at 15 and seen at 20.
  EXPECT_EQ(data->PXL, (std::vector<int32_t>{20, 15, 10, 0}));
  // Three clusters start here: seen, the lam-alef ligature and meem.
  EXPECT_EQ(uni.GetExpandableCharCount(canvas, salam, true, true, false), 3);
  // Character extra widens cluster starts only.
  canvas.SetTextCharacterExtra(2);
  EXPECT_EQ(uni.TextSize(canvas, salam, true, true, false).cx, 33 + 3 * 2);
  canvas.SetTextCharacterExtra(0);
  // Text output writes the characters in logical order with their advances.
  uni.TextOutWithDX(canvas, 0, 0, salam, true, true, *data);
  ASSERT_EQ(canvas.Records().size(), 1u);
  EXPECT_EQ(canvas.Records()[0].Text, salam);
  EXPECT_EQ(canvas.Records()[0].DX, data->PDX);
}
