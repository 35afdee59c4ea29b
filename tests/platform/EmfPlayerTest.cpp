/*
 * Tests PlayEmf, which replays a recorded picture into a page canvas inside a target box. The main
 * test records a picture that has its own objects, an open save, a comment, a clip removal and
 * text. It plays that picture into a page whose window origin is shifted, reads the page back and
 * checks it record by record. The checks cover one header and one EOF, no copied comments,
 * balanced saves, each created object deleted without reuse of a live handle, the clip to the box
 * and the world transform onto it. Two further tests check that a picture's own mapping is folded
 * into the world transform, and that an empty box adds nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/EmfPlayer.h"

namespace {

using namespace plat;

// A 100 x 50 pixel picture drawing a red rectangle over its whole frame, with its own
// objects, a save, a comment and a clip removal.
std::vector<uint8_t> Picture() {
  // The 100 x 50 device matches the rectangle drawn over it. The SaveDC before any drawing leaves
  // one level open, which the player must balance.
  TEmfRecordingCanvas c(TSize{100, 50});
  c.Brush().Color = clRed;
  c.SaveDC();
  c.Rectangle(TRect{0, 0, 100, 50});
  const uint8_t comment[] = {2, 'n', 'a', 'm', 'e'};  // would be a bookmark on a page
  c.GdiComment(comment);
  // Removing the clip inside the picture must not free its drawing from the target box; the region
  // check below tests this.
  c.SelectClipRect(nullptr);
  TLogFont f;
  f.lfHeight = -10;
  c.SetFont(f);
  const int32_t dx[] = {5, 5};
  c.ExtTextOut(TPoint{1, 1}, 0, nullptr, u"ab", dx);
  // The picture leaves its save open on purpose.
  return c.Finish();
}

TEST(EmfPlayer, PlaysAPictureIntoAPageBalancedClippedAndRemapped) {
  std::vector<uint8_t> pic = Picture();
  TEmfReader picture;
  ASSERT_TRUE(picture.Open(pic));

  TEmfRecordingCanvas page(TSize{800, 600});
  page.SetWindowOrg(TPoint{-50, -50});  // as page drawing does for the text area
  page.Pen().Color = clBlue;
  page.Rectangle(TRect{0, 0, 10, 10});  // the page's own pen and brush, handles 1 and 2
  // A 200 x 100 box for a 100 x 50 picture means scale 2 on both axes and offset (200, 100).
  PlayEmf(page, picture, TRect{200, 100, 400, 200});
  page.Rectangle(TRect{0, 0, 20, 20});  // page objects still selected: no new ones
  std::vector<uint8_t> out = page.Finish();

  TEmfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(out, &error)) << error;
  int headers = 0, eofs = 0, saves = 0, restores = 0, comments = 0, pens = 0, brushes = 0;
  std::set<uint32_t> created, deleted;
  bool sawClip = false, sawTransform = false;
  TEmfText text;
  for (const auto& rec : r.Records()) {
    headers += rec.Type == EMR_HEADER;
    eofs += rec.Type == EMR_EOF;
    comments += rec.Type == EMR_GDICOMMENT;
    pens += rec.Type == EMR_CREATEPEN;
    brushes += rec.Type == EMR_CREATEBRUSHINDIRECT;
    if (rec.Type == EMR_SAVEDC) ++saves;
    // The restore level at offset 8 is negative and relative, so -1 counts as one popped save.
    if (rec.Type == EMR_RESTOREDC) restores += -ReadI32(rec.Data, 8);
    if (rec.Type == EMR_CREATEPEN || rec.Type == EMR_CREATEBRUSHINDIRECT || rec.Type == EMR_EXTCREATEFONTINDIRECTW) {
      uint32_t h = ReadU32(rec.Data, 8);
      EXPECT_LT(h, r.Header().Handles);
      // A handle may be created again only after it has been deleted.
      EXPECT_FALSE(created.count(h) && !deleted.count(h)) << "handle " << h << " created while alive";
      created.insert(h);
      deleted.erase(h);
    }
    if (rec.Type == EMR_DELETEOBJECT) deleted.insert(ReadU32(rec.Data, 8));
    if (rec.Type == EMR_INTERSECTCLIPRECT && ReadRectL(rec.Data, 8) == (TRect{200, 100, 400, 200})) sawClip = true;
    if (rec.Type == EMR_SETWORLDTRANSFORM) {
      // Picture pixels onto the box: x 2, y 2, offset (200, 100).
      if (std::abs(ReadF32(rec.Data, 8) - 2.0f) < 0.001f && std::abs(ReadF32(rec.Data, 20) - 2.0f) < 0.001f &&
          ReadF32(rec.Data, 24) == 200.0f && ReadF32(rec.Data, 28) == 100.0f)
        sawTransform = true;
    }
    if (rec.Type == EMR_EXTSELECTCLIPRGN) {
      TEmfRegion rgn;
      ASSERT_TRUE(ParseRegion(rec.Data, rgn));
      ASSERT_EQ(rgn.Rects.size(), 1u);
      // The window origin of -50 shifts the logical box (200, 100, 400, 200) by 50, giving device
      // (250, 150, 450, 250).
      EXPECT_EQ(rgn.Rects[0], (TRect{250, 150, 450, 250}))
          << "removing the picture's clip keeps the box (device units)";
    }
    if (rec.Type == EMR_EXTTEXTOUTW) {
      ASSERT_TRUE(ParseText(rec.Data, text));
    }
  }
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(eofs, 1);
  EXPECT_EQ(comments, 0) << "a picture's comments never reach the page";
  EXPECT_EQ(saves, restores) << "saves and restores balance";
  EXPECT_EQ(pens, 2) << "the page's pen and the picture's; the page's survives the picture";
  EXPECT_EQ(brushes, 2) << "the page's brush and the picture's";
  EXPECT_TRUE(sawClip);
  EXPECT_TRUE(sawTransform);
  EXPECT_EQ(created, deleted) << "every object is deleted";
  // text holds the last text record read. The test expects empty bounds on the played text and the
  // picture's advances unchanged.
  EXPECT_TRUE(text.Bounds.IsEmpty());
  EXPECT_EQ(text.Dx, (std::vector<int32_t>{5, 5}));
}

TEST(EmfPlayer, FoldsThePicturesMappingIntoTheWorldTransform) {
  // A picture in MM_ANISOTROPIC: window 1000 x 500 units onto 100 x 50 pixels.
  TEmfWriter w;
  // Window 1000 x 500 onto viewport 100 x 50 gives 0.1 pixel per unit. The box equals the
  // picture's 100 x 50 pixels and adds a scale of 1, so the world transform's first entry must be
  // 0.1.
  w.Fields(EMR_SETMAPMODE, {MM_ANISOTROPIC});
  w.Point(EMR_SETWINDOWEXTEX, TPoint{1000, 500});
  w.Point(EMR_SETVIEWPORTEXTEX, TPoint{100, 50});
  w.Rect(EMR_RECTANGLE, TRect{0, 0, 1000, 500});
  std::vector<uint8_t> pic =
      w.Finish(TRect{0, 0, 99, 49}, TRect{0, 0, 2645, 1322}, 1, TSize{100, 50}, TSize{26, 13}, TSize{26458, 13229});
  TEmfReader picture;
  ASSERT_TRUE(picture.Open(pic));
  TEmfRecordingCanvas page(TSize{800, 600});
  PlayEmf(page, picture, TRect{0, 0, 100, 50});
  std::vector<uint8_t> out = page.Finish();
  TEmfReader r;
  ASSERT_TRUE(r.Open(out));
  float lastScale = 0;
  for (const auto& rec : r.Records()) {
    EXPECT_NE(rec.Type, EMR_SETMAPMODE) << "mapping records are folded, not copied";
    EXPECT_NE(rec.Type, EMR_SETWINDOWEXTEX);
    // Keeps the first entry of the last world transform written.
    if (rec.Type == EMR_SETWORLDTRANSFORM) lastScale = ReadF32(rec.Data, 8);
  }
  EXPECT_NEAR(lastScale, 0.1f, 0.001f);
}

TEST(EmfPlayer, NothingForAnEmptyBoxOrAFinishedPage) {
  std::vector<uint8_t> pic = Picture();
  TEmfReader picture;
  ASSERT_TRUE(picture.Open(pic));
  TEmfRecordingCanvas page(TSize{800, 600});
  // A zero-width box, with left and right both at 10.
  PlayEmf(page, picture, TRect{10, 10, 10, 50});
  std::vector<uint8_t> out = page.Finish();
  TEmfReader r;
  ASSERT_TRUE(r.Open(out));
  // Only a header and an EOF: the player wrote nothing.
  EXPECT_EQ(r.Records().size(), 2u);
  PlayEmf(page, picture, TRect{0, 0, 10, 10});  // after Finish: ignored
}

}  // namespace
