/*
 * Exercises TCanvas and its device context. The save stack numbers its depths and is bounded. The
 * clip is stored as device rectangles but reported in logical units. It also covers mapping modes
 * combined with the world transform, device caps and text measurement from the selected font, and
 * the guard that restores state at scope end.
 */
#include <gtest/gtest.h>

#include "platform/Canvas.h"

namespace {

using namespace plat;

// SaveDC returns the new depth. RestoreDC(-1) pops one save, and a positive depth returns to that
// save, discarding later ones. Both fail when no such save exists.
TEST(DeviceContext, SaveAndRestoreBringBackEveryField) {
  TCanvas c(TSize{200, 100});
  c.SetTextColor(clRed);
  c.SetTextAlign(TA_BASELINE);
  int depth = c.SaveDC();
  EXPECT_EQ(depth, 1);
  c.SetTextColor(clBlue);
  c.SetBkMode(TRANSPARENT);
  c.SetWindowOrg(TPoint{-10, -20});
  c.IntersectClipRect(TRect{0, 0, 50, 50});
  EXPECT_EQ(c.SaveDC(), 2);
  c.SetTextCharacterExtra(3);
  ASSERT_TRUE(c.RestoreDC(-1));
  // The second save already held clBlue and CharExtra 0, so these survive its restore.
  EXPECT_EQ(c.State().CharExtra, 0);
  EXPECT_EQ(c.State().TextColor, static_cast<uint32_t>(clBlue));
  ASSERT_TRUE(c.RestoreDC(depth));
  EXPECT_EQ(c.State().TextColor, static_cast<uint32_t>(clRed));
  EXPECT_EQ(c.State().BkMode, OPAQUE);
  EXPECT_EQ(c.State().TextAlign, TA_BASELINE);
  EXPECT_FALSE(c.State().HasClip);
  EXPECT_FALSE(c.RestoreDC(-1)) << "no save open";
  EXPECT_FALSE(c.RestoreDC(5));
}

TEST(DeviceContext, SaveStackIsBounded) {
  TCanvas c;
  // Once kMaxSaveDepth saves are open, a further save returns 0; restoring to depth 1 then leaves
  // nothing saved.
  for (int i = 1; i <= TDeviceContext::kMaxSaveDepth; ++i) ASSERT_EQ(c.SaveDC(), i);
  EXPECT_EQ(c.SaveDC(), 0);
  EXPECT_TRUE(c.RestoreDC(1));
  EXPECT_EQ(c.DC().Depth(), 0);
}

TEST(DeviceContext, ClipIsKeptAsRectanglesInDeviceUnits) {
  TCanvas c(TSize{300, 200});
  EXPECT_EQ(c.ClipBox(), (TRect{0, 0, 300, 200})) << "no clip: the whole surface";
  c.SetWindowOrg(TPoint{-100, 0});  // logical 0 is device 100
  c.IntersectClipRect(TRect{0, 0, 50, 50});
  // With window origin -100, logical x 0 is device x 100, so the stored clip is shifted while
  // ClipBox converts it back.
  EXPECT_EQ(c.State().Clip, (std::vector<TRect>{{100, 0, 150, 50}}));
  EXPECT_EQ(c.ClipBox(), (TRect{0, 0, 50, 50}));
  c.IntersectClipRect(TRect{25, 25, 500, 500});
  EXPECT_EQ(c.ClipBox(), (TRect{25, 25, 50, 50}));
  c.IntersectClipRect(TRect{60, 60, 70, 70});
  EXPECT_TRUE(c.ClipBox().IsEmpty()) << "disjoint intersection clips everything";
  TRect r{10, 10, 20, 20};
  c.SelectClipRect(&r);
  EXPECT_EQ(c.ClipBox(), r);
  // SelectClipRect replaces the clip outright, and a null rectangle removes it.
  c.SelectClipRect(nullptr);
  EXPECT_FALSE(c.State().HasClip);
}

TEST(DeviceContext, MappingModesAndWorldTransform) {
  TCanvas c(TSize{0, 0}, 96);
  struct Case {
    int mode;
    TPoint in, out;
  } cases[] = {
      {MM_TEXT, {10, 20}, {10, 20}},          {MM_TWIPS, {1440, 1440}, {96, -96}}, {MM_LOMETRIC, {254, 0}, {96, 0}},
      {MM_HIMETRIC, {2540, -2540}, {96, 96}}, {MM_LOENGLISH, {100, 0}, {96, 0}},
  };
  for (const Case& k : cases) {
    c.SetMapMode(k.mode);
    EXPECT_EQ(c.DC().LPtoDP(k.in), k.out) << k.mode;
    EXPECT_EQ(c.DC().DPtoLP(k.out), k.in) << k.mode;
  }
  c.SetMapMode(MM_ANISOTROPIC);
  c.SetWindowExt(TSize{100, 100});
  c.SetViewportExt(TSize{200, 50});
  c.SetViewportOrg(TPoint{5, 5});
  // Window extent 100 against viewport 200 × 50 scales x by 2 and y by 0.5, giving (20, 5); the
  // viewport origin (5, 5) then gives (25, 10).
  EXPECT_EQ(c.DC().LPtoDP(TPoint{10, 10}), (TPoint{25, 10}));
  c.SetMapMode(MM_TEXT);
  c.SetWorldTransform(TXForm{2, 0, 0, 2, 3, 4});
  // The viewport origin (5,5) is still in effect after MM_TEXT: 10 × 2 + 3 + 5 = 28 and 10 × 2 + 4
  // + 5 = 29.
  EXPECT_EQ(c.DC().LPtoDP(TPoint{10, 10}), (TPoint{28, 29}));
  c.ModifyWorldTransform(TXForm{1, 0, 0, 1, 1, 1}, MWT_LEFTMULTIPLY);  // translate first
  // Left-multiplying applies the translation before the scale: (10 + 1) × 2 + 3 + 5 = 30.
  EXPECT_EQ(c.DC().LPtoDP(TPoint{10, 10}), (TPoint{30, 31}));
  c.ModifyWorldTransform(TXForm{}, MWT_IDENTITY);
  EXPECT_TRUE(c.State().WorldTransform.IsIdentity());
}

TEST(Canvas, AnswersDeviceCapsAndMeasuresThroughTheFontService) {
  TCanvas c(TSize{794, 1123}, 96);
  EXPECT_EQ(c.GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(c.GetDeviceCaps(LOGPIXELSY), 96);
  EXPECT_EQ(c.GetDeviceCaps(HORZRES), 794);
  // HORZSIZE is millimetres: 794 / 96 × 25.4 ≈ 210.
  EXPECT_EQ(c.GetDeviceCaps(HORZSIZE), 210);
  TLogFont f;
  f.lfHeight = -16;
  f.lfFaceName = u"Arial";
  c.SetFont(f);
  TTextMetric tm;
  ASSERT_TRUE(c.GetTextMetrics(tm));
  EXPECT_GT(tm.tmHeight, 16);
  auto dx = c.TextAdvances(u"Hello");
  ASSERT_EQ(dx.size(), 5u);
  int32_t sum = 0;
  for (int32_t d : dx) sum += d;
  EXPECT_EQ(c.TextExtent(u"Hello"), (TSize{sum, tm.tmHeight}));
  c.SetTextCharacterExtra(2);
  // Five characters each gain 2 units, which adds 10.
  EXPECT_EQ(c.TextExtent(u"Hello").cx, sum + 10) << "character extra is added per character";
}

TEST(Canvas, StateGuardRestoresOnEveryPath) {
  TCanvas c;
  c.SetTextColor(clGreen);
  {
    TCanvasStateGuard g(c);
    c.SetTextColor(clBlue);
  }
  EXPECT_EQ(c.State().TextColor, static_cast<uint32_t>(clGreen));
}

}  // namespace
