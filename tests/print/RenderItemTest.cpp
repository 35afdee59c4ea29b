// The print operations of object items, rectangle frames, checkpoint marks and the
// composition bitmaps.
#include <gtest/gtest.h>

#include "DrawRecordDump.h"
#include "suite/layout/QKFakeGrIn.h"
#include "suite/model/QKGraphic.h"
#include "suite/model/QKLabelItem.h"
#include "suite/model/QKMetafile.h"
#include "suite/model/QKNonTextItems.h"
#include "suite/model/QKRectItems.h"
#include "suite/print/QKBitmapCompose.h"
#include "suite/print/QKItemPrint.h"

namespace {

// Every print call reaches the graphic interface, canvas and document through env, so the
// constructor wires all three before any test body runs.
struct ItemPrint : ::testing::Test {
  TQKStyle style;
  TCustomQKFormattedData doc{style};
  TQKFakeGraphicInterface gi;
  plat::TEmfRecordingCanvas canvas{TSize{800, 600}};
  TQKItemPrintEnv env;

  ItemPrint() {
    env.GI = &gi;
    env.Canvas = &canvas;
    env.Data = &doc;
  }
  // A draw line info of the given size only; each test passes the position to the print call
  // itself.
  static TQKDrawLineInfo Box(int32_t w, int32_t h) {
    TQKDrawLineInfo d;
    d.SetSize(w, h);
    return d;
  }
};

TEST_F(ItemPrint, TabLeadersKeepOneLeaderWidthFreeAtEachEnd) {
  // Leader "." 10 pixels wide (the fake font) in a tab 50 wide at 100: leaders at 110,
  // 120 and 130; one at 140 would end past 100 + 50 - 10.
  TQKTabItemInfo tab;
  tab.Leader = u".";
  QKPrintItem(env, tab, Box(50, 20), 0, 100, 40, 0, -1);
  std::vector<int32_t> xs;
  for (const auto& t : drawtest::Texts(canvas.Finish())) xs.push_back(t.At.X);
  EXPECT_EQ(xs, (std::vector<int32_t>{110, 120, 130}));
}

TEST_F(ItemPrint, MarkerOnAPlainDrawItemDrawsWithoutOffset) {
  TQKListInfo& list = style.ListStyles.Add();
  list.Levels.resize(1);
  list.Levels[0].ListType = qklstDecimal;
  TQKMarkerItemInfo marker(false, 1, 0, 0);
  marker.DisplayString = u"1.";
  TQKJustifyDrawLineInfo justify;
  justify.SetSize(30, 20);
  justify.SetMarkerOffset(7);
  // A plain draw line info carries no marker offset, so this marker draws at x 100. The justify
  // info then adds its offset 7, putting the second marker at 107.
  EXPECT_NO_THROW(QKPrintItem(env, marker, Box(30, 20), 0, 100, 40, 0, -1));
  QKPrintItem(env, marker, justify, 0, 100, 80, 0, -1);
  auto texts = drawtest::Texts(canvas.Finish());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].At, (TPoint{100, 40}));
  EXPECT_EQ(texts[1].At, (TPoint{107, 80}));
  EXPECT_EQ(texts[1].Text, u"1.");
}

TEST_F(ItemPrint, LabelWiderThanItsTextIsStretchedWithAdvances) {
  TQKLabelItemInfo label(&doc, u"abc", 0);
  QKPrintItem(env, label, Box(36, 20), 0, 100, 40, 0, -1);
  TQKLabelItemInfo exact(&doc, u"abc", 0);
  QKPrintItem(env, exact, Box(30, 20), 0, 200, 40, 0, -1);
  auto texts = drawtest::Texts(canvas.Finish());
  ASSERT_EQ(texts.size(), 2u);
  int32_t sum = 0;
  // The advances of the stretched label add up to the draw item width 36, not the text width 30.
  // The label of exact width draws at its given position.
  for (int32_t d : texts[0].Dx) sum += d;
  EXPECT_EQ(sum, 36);
  EXPECT_EQ(texts[1].At, (TPoint{200, 40}));
}

TEST_F(ItemPrint, HorizontalLines) {
  TQKBreakItemInfo line;
  line.Color = 0x0000FF;
  line.LineWidth = 2;
  line.Style = qkbsDashed;
  // The bars fill rows 103 and 104 of the item spanning y 100 to 109. The dash starting at 18 is
  // cut to 2 pixels by the right end at 20.
  QKPrintItem(env, line, Box(20, 10), 0, 0, 100, 20, -1);
  // Thickness 2: dashes of 4 every 6, centred on the draw item.
  EXPECT_EQ(drawtest::Fills(canvas.Finish()),
            (std::vector<TRect>{{0, 103, 4, 105}, {6, 103, 10, 105}, {12, 103, 16, 105}, {18, 103, 20, 105}}));
}

TEST_F(ItemPrint, LinesTablesTabsAndLabelsNeverGoThroughABitmap) {
  TQKBreakItemInfo line;
  TQKTabItemInfo tab;
  TQKLabelItemInfo label;
  TQKGraphicItemInfo picture;
  picture.Image = std::make_unique<TQKPngGraphic>();
  TQKGraphicItemInfo metafile;
  metafile.Image = std::make_unique<TQKMetafileGraphic>();
  EXPECT_FALSE(QKItemPrintsToBitmap(line, style, false));
  EXPECT_FALSE(QKItemPrintsToBitmap(tab, style, true));
  EXPECT_FALSE(QKItemPrintsToBitmap(label, style, false));
  EXPECT_TRUE(QKItemPrintsToBitmap(picture, style, false));
  // A metafile goes through a bitmap only when the last argument is true, while a tab stays false
  // even with it set. A PNG picture does so with it false.
  EXPECT_FALSE(QKItemPrintsToBitmap(metafile, style, false));
  EXPECT_TRUE(QKItemPrintsToBitmap(metafile, style, true));
}

TEST_F(ItemPrint, PictureIntoABitmapShowsTheAskedPart) {
  plat::TBitmap pixels;
  ASSERT_TRUE(pixels.SetSize(4, 4, plat::TPixelFormat::pf24bit));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels.SetPixelRGB(x, y, y < 2 ? 0x0000FF : 0xFF0000);
  auto png = std::make_unique<TQKPngGraphic>();
  png->AssignPixels(pixels);
  TQKGraphicItemInfo pic;
  pic.Image = std::move(png);
  plat::TBitmap bmp;
  // The bitmap is 4 by 2 and receives the item from offset (0, 2), so only picture rows 2 and 3
  // land in it. Both checked corners show the colour set on those rows.
  ASSERT_TRUE(QKMakeComposeBitmap(bmp, 4, 2));
  // The lower half of the picture: the blue rows.
  ASSERT_TRUE(QKPrintItemToBitmap(env, pic, Box(4, 4), -1, bmp, 0, 2));
  EXPECT_EQ(bmp.PixelRGB(0, 0), 0xFF0000u);
  EXPECT_EQ(bmp.PixelRGB(3, 1), 0xFF0000u);
  TQKTabItemInfo tab;
  // A tab item cannot print into a bitmap and reports false.
  EXPECT_FALSE(QKPrintItemToBitmap(env, tab, Box(4, 4), -1, bmp, 0, 0));
}

TEST_F(ItemPrint, RectangleFrameAndCheckpointMark) {
  TQKGraphicItemInfo pic;
  pic.BackgroundColor = 0x00FF00;
  pic.BorderColor = 0x0000FF;
  pic.SetBorderWidth(1);
  pic.SetOuterHSpacing(2);
  QKDrawRectItemFrame(env, pic, Box(20, 10), 100, 50);
  QKDrawCheckpointMark(gi, canvas, style, 30, 40, 0, 200, 3, true);
  // The frame is inset by the horizontal spacing 2 on both sides: 100+2 to 100+20−2 gives
  // (102,50,118,60). It is filled with the background colour first, then outlined with a 1-pixel
  // pen in the border colour. The mark follows as a circle of radius 2 around (30,40) and a
  // pen-style-2 line across y 40 from 0 to 200.
  EXPECT_EQ(drawtest::DumpRecords(canvas.Finish()),
            "brush style 0 colour 00FF00\nfill (102,50,118,60)\npen style 0 width 1 colour 0000FF\n"
            "rectangle (102,50,118,60)\npen style 0 width 1 colour 00FF00\nellipse (28,38,32,42)\n"
            "moveto 0,40\npen style 2 width 1 colour 00FF00\nlineto 200,40\n");
}

TEST(ComposeBitmap, EmptyOrNegativeSizesMakeNoBitmap) {
  plat::TBitmap bmp;
  // INT32_MAX by INT32_MAX is refused just like zero and negative sizes, and after each failure
  // the bitmap is empty.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 5}, {5, -1}, {INT32_MAX, INT32_MAX}}) {
    EXPECT_FALSE(QKMakeComposeBitmap(bmp, w, h)) << w << "x" << h;
    EXPECT_TRUE(bmp.Empty());
  }
  // Nothing goes on the page either.
  TQKFakeGraphicInterface gi;
  plat::TEmfRecordingCanvas canvas(TSize{100, 100});
  // An empty bitmap puts no stretch record on the page.
  QKPutBitmapOnPage(gi, canvas, 0, 0, bmp, TQKScreenAndDevice{}, false);
  EXPECT_EQ(drawtest::CountRecords(canvas.Finish(), plat::EMR_STRETCHDIBITS), 0);
}

TEST(ComposeBitmap, AlphaBlendsOverWhatLiesBehind) {
  plat::TBitmap bmp;
  ASSERT_TRUE(QKMakeComposeBitmap(bmp, 4, 4));
  // The bitmap starts white. Blending 0x0000FF at alpha 128 turns each zero channel into 255 − 128
  // = 127 (0x7F) and keeps the FF channel, giving 0x7F7FFF. Pixels at x 2 and beyond stay white.
  QKComposeFillAlpha(bmp, TRect{0, 0, 2, 4}, 0x0000FF, 128);
  EXPECT_EQ(bmp.PixelRGB(0, 0), 0x7F7FFFu);
  EXPECT_EQ(bmp.PixelRGB(3, 3), 0xFFFFFFu);
  plat::TBitmap src;
  ASSERT_TRUE(src.SetSize(1, 1, plat::TPixelFormat::pf32bit));
  src.SetPixelRGB(0, 0, 0x000000, 0);  // fully transparent
  // Stretching a fully transparent pixel over a rectangle that overhangs every edge leaves the
  // bitmap unchanged.
  QKComposeStretch(bmp, TRect{-10, -10, 10, 10}, src);
  EXPECT_EQ(bmp.PixelRGB(3, 3), 0xFFFFFFu);
}

}  // namespace
