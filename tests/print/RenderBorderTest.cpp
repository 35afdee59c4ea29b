// Paragraph borders and backgrounds.
#include <gtest/gtest.h>

#include "DrawRecordDump.h"
#include "suite/layout/QKFakeGrIn.h"
#include "suite/print/QKBorderRender.h"

namespace {

// Each test gets a fresh style, fake graphic interface, default screen-and-device scaling and a
// 400 by 400 recording canvas; canvas.Finish() hands the recorded records to the drawtest readers.
struct BorderRender : ::testing::Test {
  TQKStyle style;
  TQKFakeGraphicInterface gi;
  TQKScreenAndDevice sad;
  plat::TEmfRecordingCanvas canvas{TSize{400, 400}};
};

TEST_F(BorderRender, SingleBorderSitsOnThePixelsOutsideTheBlock) {
  // The block covers (10,10)...(49,29) inclusive.
  TQKBorder b;
  b.Style = qkbSingle;
  b.Color = clBlack;
  QKDrawBorder(gi, canvas, style, b, TRect{10, 10, 49, 29}, sad, qkcmColor);
  // Fills are half-open, so {9,9,51,10} is row 9 from x 9 to 50. Each side is one pixel just
  // outside the block, recorded in the order top, bottom, right, left.
  EXPECT_EQ(drawtest::Fills(canvas.Finish()),
            (std::vector<TRect>{{9, 9, 51, 10}, {9, 30, 51, 31}, {50, 9, 51, 31}, {9, 9, 10, 31}}));
}

TEST_F(BorderRender, InvisibleSidesOffsetsAndDoubleLines) {
  TQKBorder b;
  b.Style = qkbDouble;
  b.Color = 0x0000FF;
  b.Width = 2;
  b.InternalWidth = 1;
  b.BorderOffsets = TQKRect{3, -4, 0, 0};  // a negative offset counts as 0
  b.VisibleBorders = TQKBooleanRect{true, false, false, false};
  // With the top and bottom offsets at 0 (the −4 clamped), the inner line runs from y 8 to 31,
  // which is the width 2 past each end of the block.
  QKDrawBorder(gi, canvas, style, b, TRect{10, 10, 49, 29}, sad, qkcmBlackAndWhite);
  auto emf = canvas.Finish();
  // Left sides only: the inner line at x 5..6, the outer one 3 pixels further out.
  EXPECT_EQ(drawtest::Fills(emf), (std::vector<TRect>{{5, 8, 7, 32}, {2, 5, 4, 35}}));
  // In black-and-white mode the red border colour comes out as a black brush.
  EXPECT_NE(drawtest::DumpRecords(emf).find("brush style 0 colour 000000"), std::string::npos);
}

TEST_F(BorderRender, ThickOutsideDoublesTheOuterLine) {
  TQKBorder b;
  b.Style = qkbThickOutside;
  b.Color = clBlack;
  b.VisibleBorders = TQKBooleanRect{false, true, false, false};
  QKDrawBorder(gi, canvas, style, b, TRect{10, 10, 49, 29}, sad, qkcmColor);
  // Only the top side is visible. The inner line is the single row 9; the outer line is two rows
  // thick at 6 and 7 and is widened by 3 pixels at each end.
  EXPECT_EQ(drawtest::Fills(canvas.Finish()), (std::vector<TRect>{{9, 9, 51, 10}, {6, 6, 54, 8}}));
}

TEST_F(BorderRender, ParagraphBackgrounds) {
  TQKBackgroundRect back;
  back.Color = 0x00FF00;
  QKDrawParaBack(gi, canvas, back, TRect{0, 0, 9, 9}, qkcmColor, false);
  back.Opacity = 50000;
  QKDrawParaBack(gi, canvas, back, TRect{20, 0, 29, 9}, qkcmColor, true);   // alpha blend
  // With the last argument false, half opacity still gives a plain fill rather than an alpha
  // blend.
  QKDrawParaBack(gi, canvas, back, TRect{40, 0, 49, 9}, qkcmColor, false);  // opaque
  // Black on white leaves no record for the background at all.
  QKDrawParaBack(gi, canvas, back, TRect{60, 0, 69, 9}, qkcmBlackOnWhite, false);
  back.Opacity = 0;
  // Opacity 0 draws nothing, even with blending allowed.
  QKDrawParaBack(gi, canvas, back, TRect{80, 0, 89, 9}, qkcmColor, true);
  // The brush is left clear after the backgrounds are drawn.
  EXPECT_EQ(canvas.Brush().Style, plat::TBrushStyle::bsClear);
  auto dump = drawtest::DumpRecords(canvas.Finish());
  EXPECT_EQ(dump, "brush style 0 colour 00FF00\nfill (0,0,10,10)\nalphablend (20,0,30,10)\nfill (40,0,50,10)\n");
}

}  // namespace
