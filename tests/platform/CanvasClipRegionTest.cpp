// Clip regions of the device context and the recording canvas: intersection with a
// union of rectangles, exclusion, union, selection, and how each is recorded (one
// EXTSELECTCLIPRGN with the resulting device rectangles). Also the hatched brush,
// geometric pen and constant-alpha fill records.
#include <gtest/gtest.h>

#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"

namespace {

using plat::TDeviceContext;

std::vector<plat::TEmfRecordView> Records(plat::TEmfRecordingCanvas& c, plat::TEmfReader& reader) {
  std::string error;
  static std::vector<uint8_t> bytes;
  bytes = c.Finish();
  EXPECT_TRUE(reader.Open(plat::TBytes(bytes.data(), bytes.size()), &error)) << error;
  std::vector<plat::TEmfRecordView> out;
  for (const auto& r : reader.Records())
    if (r.Type != plat::EMR_HEADER && r.Type != plat::EMR_EOF) out.push_back(r);
  return out;
}

TEST(DeviceContextClipRegion, IntersectExcludeAndUnion) {
  TDeviceContext dc;
  dc.IntersectClipRegion({TRect{0, 0, 10, 10}, TRect{20, 0, 30, 10}});
  EXPECT_EQ(dc.State().Clip, (std::vector<TRect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
  dc.IntersectClipRegion({TRect{5, 5, 25, 20}});
  EXPECT_EQ(dc.State().Clip, (std::vector<TRect>{{5, 5, 10, 10}, {20, 5, 25, 10}}));
  dc.ExcludeClipRect(TRect{6, 6, 8, 8}, TRect{});
  // Bands above and below, then the parts left and right.
  EXPECT_EQ(dc.State().Clip,
            (std::vector<TRect>{{5, 5, 10, 6}, {5, 8, 10, 10}, {5, 6, 6, 8}, {8, 6, 10, 8}, {20, 5, 25, 10}}));
  dc.UnionClipRegion({TRect{100, 100, 110, 110}, TRect{1, 1, 1, 5}});
  EXPECT_EQ(dc.State().Clip.size(), 6u);  // the empty rectangle is dropped
  EXPECT_EQ(dc.ClipBox(TRect{0, 0, 500, 500}), (TRect{5, 5, 110, 110}));
}

TEST(DeviceContextClipRegion, EdgeCases) {
  TDeviceContext dc;
  dc.UnionClipRegion({TRect{0, 0, 5, 5}});  // no clip stays no clip
  EXPECT_FALSE(dc.State().HasClip);
  dc.ExcludeClipRect(TRect{10, 10, 20, 20}, TRect{0, 0, 100, 50});  // from the surface
  EXPECT_EQ(dc.State().Clip.size(), 4u);
  dc.IntersectClipRegion({});  // nothing visible
  EXPECT_TRUE(dc.State().HasClip);
  EXPECT_TRUE(dc.State().Clip.empty());
  EXPECT_EQ(dc.ClipBox(TRect{0, 0, 100, 50}), TRect{});

  // Negative, inverted and huge rectangles neither crash nor grow the clip without bound.
  TDeviceContext big;
  big.IntersectClipRegion({TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, TRect{10, 10, -10, -10}});
  for (int i = 0; i < 3000; ++i) big.ExcludeClipRect(TRect{i * 3, 0, i * 3 + 1, 1}, TRect{});
  EXPECT_LE(big.State().Clip.size(), TDeviceContext::kMaxClipRects);
  EXPECT_FALSE(big.State().Clip.empty());
}

TEST(RecordingCanvasClipRegion, EachOperationRecordsItsResult) {
  plat::TEmfRecordingCanvas c(TSize{200, 100});
  c.SetWindowOrg(TPoint{10, 0});  // logical x 10 is device x 0
  c.IntersectClipRegion({TRect{10, 0, 20, 10}, TRect{40, 0, 50, 10}});
  c.ExcludeClipRect(TRect{10, 0, 15, 10});
  c.UnionClipRegion({TRect{100, 50, 110, 60}});
  c.IntersectClipRegion({TRect{0, 0, 1, 1}});  // nothing left visible
  c.SelectClipRegion({}, true);
  plat::TEmfReader reader;
  auto recs = Records(c, reader);
  std::vector<std::vector<TRect>> regions;
  std::vector<bool> empty;
  for (const auto& r : recs) {
    if (r.Type == plat::EMR_SETWINDOWORGEX) continue;
    ASSERT_EQ(r.Type, plat::EMR_EXTSELECTCLIPRGN);
    plat::TEmfRegion rgn;
    ASSERT_TRUE(plat::ParseRegion(r.Data, rgn));
    EXPECT_EQ(rgn.Mode, plat::RGN_COPY);
    regions.push_back(rgn.Rects);
    empty.push_back(rgn.Empty);
  }
  ASSERT_EQ(regions.size(), 5u);
  EXPECT_EQ(regions[0], (std::vector<TRect>{{0, 0, 10, 10}, {30, 0, 40, 10}}));
  EXPECT_EQ(regions[1], (std::vector<TRect>{{5, 0, 10, 10}, {30, 0, 40, 10}}));
  EXPECT_EQ(regions[2], (std::vector<TRect>{{5, 0, 10, 10}, {30, 0, 40, 10}, {100, 50, 110, 60}}));
  // A clip that hides everything is one empty rectangle, not "no region" (which would
  // remove the clip for a reader).
  ASSERT_EQ(regions[3].size(), 1u);
  EXPECT_TRUE(regions[3][0].IsEmpty());
  EXPECT_FALSE(empty[3]);
  EXPECT_TRUE(empty[4]);
}

TEST(RecordingCanvasObjects, HatchedBrushGeometricPenAndAlphaFill) {
  plat::TEmfRecordingCanvas c(TSize{200, 100});
  c.Brush() = plat::TBrush{0x0000FF, plat::TBrushStyle::bsFDiagonal};
  c.SetBrushOrg(TPoint{3, 4});
  c.SetBrushOrg(TPoint{3, 4});  // unchanged: no record
  c.FillRect(TRect{0, 0, 10, 10});
  c.Pen() = plat::TPen{0x00FF00, 3, plat::TPenStyle::psDash, true};
  c.LineTo(TPoint{5, 5});
  c.AlphaFill(TRect{10, 10, 60000, 60000}, 0x123456, 128);  // huge: still one small record
  c.AlphaFill(TRect{10, 10, 5, 5}, 0x123456, 128);          // empty: nothing
  plat::TEmfReader reader;
  auto recs = Records(c, reader);
  int brushOrgs = 0, alpha = 0;
  for (const auto& r : recs) {
    if (r.Type == plat::EMR_SETBRUSHORGEX) ++brushOrgs;
    if (r.Type == plat::EMR_CREATEBRUSHINDIRECT) {
      plat::TEmfBrush b;
      ASSERT_TRUE(plat::ParseBrush(r.Data, b));
      EXPECT_EQ(b.Style, plat::BS_HATCHED);
      EXPECT_EQ(b.Hatch, 2u);  // HS_FDIAGONAL
      EXPECT_EQ(b.Color, 0x0000FFu);
    }
    if (r.Type == plat::EMR_EXTCREATEPEN) {
      plat::TEmfPen p;
      ASSERT_TRUE(plat::ParsePen(r.Data, p));
      EXPECT_EQ(p.Style & 0xF0F, 0x101u);  // square end caps, dashed
      EXPECT_EQ(p.Width, 3);
      EXPECT_EQ(p.Color, 0x00FF00u);
    }
    if (r.Type == plat::EMR_ALPHABLEND) {
      ++alpha;
      ASSERT_EQ(r.Data.size(), 152u);
      EXPECT_EQ(r.Data[42], 128);  // constant alpha
      EXPECT_EQ(r.Data[148] | r.Data[149] << 8 | r.Data[150] << 16,
                0x563412);  // the blue, green, red bytes of 0x00BBGGRR 0x123456
    }
  }
  EXPECT_EQ(brushOrgs, 1);
  EXPECT_EQ(alpha, 1);
}

}  // namespace
