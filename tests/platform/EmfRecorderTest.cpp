/*
 * Tests TEmfRecordingCanvas by drawing on it, finishing it and reading the result back with
 * TEmfReader. One test checks the small page record by record: record order, header fields, text,
 * font, fill, brush, clip and bitmap contents. Other tests check that pens and brushes are created
 * only when their state changes, and that objects of saved states survive until their restore.
 * Further tests cover the text advances and aligned bounds, and the mapping, clip and comment
 * records. CheckObjectLifetimes replays the object records of each result and fails on any handle
 * misuse or imbalance.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/DibCodec.h"
#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"

namespace {

using namespace plat;

// Record types in file order, for comparing against an expected sequence.
std::vector<uint32_t> Types(const TEmfReader& r) {
  std::vector<uint32_t> t;
  for (const auto& rec : r.Records()) t.push_back(rec.Type);
  return t;
}

// Replays object records and fails on any misuse a GDI player would trip over: a
// create on a live handle, a select or delete of a dead one, a delete of an object
// that the current or a saved state still has selected, or objects left at the end.
void CheckObjectLifetimes(const TEmfReader& r) {
  std::set<uint32_t> live;
  struct Sel {
    uint32_t pen = 0, brush = 0, font = 0;
  } cur;
  std::vector<Sel> saved;
  std::map<uint32_t, uint32_t> kind;  // handle -> record type that made it
  for (size_t i = 0; i < r.Records().size(); ++i) {
    const auto& rec = r.Records()[i];
    // Offset 8 holds the handle for object records and the signed level for EMR_RESTOREDC. Other
    // record types ignore it.
    uint32_t h = ReadU32(rec.Data, 8);
    switch (rec.Type) {
      case EMR_CREATEPEN:
      case EMR_CREATEBRUSHINDIRECT:
      case EMR_EXTCREATEFONTINDIRECTW:
        ASSERT_FALSE(live.count(h)) << "record " << i << " reuses live handle " << h;
        ASSERT_GT(h, 0u);
        ASSERT_LT(h, r.Header().Handles);
        live.insert(h);
        kind[h] = rec.Type;
        break;
      case EMR_SELECTOBJECT: {
        uint32_t* slot;
        // Stock handles carry ENHMETA_STOCK_OBJECT in the top bit. Stock numbering puts brushes up
        // to NULL_BRUSH, pens up to NULL_PEN and fonts after them, which picks the slot.
        if (h & ENHMETA_STOCK_OBJECT) {
          uint32_t s = h & 0x7FFFFFFF;
          slot = s <= NULL_BRUSH ? &cur.brush : s <= NULL_PEN ? &cur.pen : &cur.font;
        } else {
          ASSERT_TRUE(live.count(h)) << "record " << i << " selects dead handle " << h;
          // A created object goes to the slot of the record type that made it. Anything that is
          // not a pen or brush counts as a font.
          slot = kind[h] == EMR_CREATEPEN ? &cur.pen : kind[h] == EMR_CREATEBRUSHINDIRECT ? &cur.brush : &cur.font;
        }
        *slot = h;
        break;
      }
      case EMR_DELETEOBJECT:
        ASSERT_TRUE(live.count(h)) << "record " << i << " deletes dead handle " << h;
        ASSERT_TRUE(cur.pen != h && cur.brush != h && cur.font != h) << "record " << i << " deletes a selected object";
        // Saved states still hold their selections, so deleting one of those objects before its
        // restore would break playback.
        for (const Sel& s : saved) ASSERT_TRUE(s.pen != h && s.brush != h && s.font != h) << "record " << i;
        live.erase(h);
        break;
      case EMR_SAVEDC:
        saved.push_back(cur);
        break;
      case EMR_RESTOREDC: {
        // The level is negative and relative. For example, -2 pops two saved states, and cur ends
        // as the older of the two.
        int levels = -static_cast<int32_t>(h);
        ASSERT_GE(levels, 1);
        ASSERT_LE(static_cast<size_t>(levels), saved.size());
        for (int k = 0; k < levels; ++k) {
          cur = saved.back();
          saved.pop_back();
        }
        break;
      }
      default:
        break;
    }
  }
  EXPECT_TRUE(live.empty()) << live.size() << " objects never deleted";
  EXPECT_TRUE(saved.empty()) << "unbalanced SaveDC";
}

// (0, 0) is blue and (1, 0) is red, since the colour follows the parity of x + y.
TBitmap Checker(int w, int h) {
  TBitmap b;
  b.SetSize(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelRGB(x, y, ((x + y) & 1) ? RGB(255, 0, 0) : RGB(0, 0, 255));
  return b;
}

// The small page of the acceptance check: text with advances, a filled rectangle and a
// clipped bitmap.
std::vector<uint8_t> RecordSmallPage() {
  TEmfRecordingCanvas c(TSize{400, 300});
  TLogFont f;
  f.lfHeight = -16;
  f.lfFaceName = u"Arial";
  c.SetFont(f);
  c.SetTextColor(clNavy);
  c.SetBkMode(TRANSPARENT);
  // These advances sum to 84, the width the bounds check expects.
  const int32_t dx[] = {11, 9, 4, 4, 9, 5, 14, 9, 6, 4, 9};
  c.ExtTextOut(TPoint{20, 20}, 0, nullptr, u"Hello world", dx);
  c.Brush().Color = clYellow;
  c.FillRect(TRect{20, 60, 220, 100});
  {
    // The guard brackets the clip and the bitmap with SAVEDC and RESTOREDC, as the expected record
    // list shows.
    TCanvasStateGuard g(c);
    c.IntersectClipRect(TRect{20, 120, 80, 160});
    c.StretchDraw(TRect{20, 120, 120, 220}, Checker(4, 4));
  }
  return c.Finish();
}

TEST(EmfRecorder, SmallPageReadsBackRecordByRecord) {
  std::vector<uint8_t> emf = RecordSmallPage();
  TEmfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(emf, &error)) << error;
  // FillRect appears as EMR_BITBLT. The list ends with a select and a delete for each created
  // object. The record indexes used below point into this list.
  EXPECT_EQ(Types(r),
            (std::vector<uint32_t>{EMR_HEADER, EMR_SETTEXTCOLOR, EMR_SETBKMODE, EMR_EXTCREATEFONTINDIRECTW,
                                   EMR_SELECTOBJECT, EMR_EXTTEXTOUTW, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT,
                                   EMR_BITBLT, EMR_SAVEDC, EMR_INTERSECTCLIPRECT, EMR_STRETCHDIBITS, EMR_RESTOREDC,
                                   EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_EOF}))
      << DumpEmf(r);
  const TEmfHeader& h = r.Header();
  EXPECT_EQ(h.Bytes, emf.size());
  EXPECT_EQ(h.Records, r.Records().size());
  EXPECT_EQ(h.Handles, 3) << "two object slots plus the reserved 0";
  EXPECT_EQ(h.Device, (TSize{400, 300}));
  EXPECT_EQ(h.Frame, (TRect{0, 0, 10582, 7937}));
  // Bounds are inclusive. Left and top come from the text at (20, 20), right 219 from the fill
  // ending at 220, and bottom 219 from the bitmap box ending at 220, although that box is clipped
  // at 160.
  EXPECT_EQ(h.Bounds, (TRect{20, 20, 219, 219}));

  TEmfText t;
  ASSERT_TRUE(ParseText(r.Records()[5].Data, t));
  EXPECT_EQ(t.Text, u"Hello world");
  EXPECT_EQ(t.Reference, (TPoint{20, 20}));
  EXPECT_EQ(t.Dx, (std::vector<int32_t>{11, 9, 4, 4, 9, 5, 14, 9, 6, 4, 9}));
  EXPECT_EQ(t.Bounds.Left, 20);
  EXPECT_EQ(t.Bounds.Right - t.Bounds.Left + 1, 84) << "bounds exactly as wide as the advances";

  TEmfFont font;
  ASSERT_TRUE(ParseFont(r.Records()[3].Data, font));
  EXPECT_EQ(font.Font.lfHeight, -16);
  EXPECT_EQ(font.Font.lfFaceName, u"Arial");

  TEmfBitmapRecord fill;
  ASSERT_TRUE(ParseBitmap(r.Records()[8].Data, fill));
  // The fill record carries no bitmap and paints the brush pattern with PATCOPY.
  EXPECT_FALSE(fill.HasBitmap());
  EXPECT_EQ(fill.Rop, PATCOPY);
  EXPECT_EQ((TRect{fill.XDest, fill.YDest, fill.XDest + fill.CxDest, fill.YDest + fill.CyDest}),
            (TRect{20, 60, 220, 100}));
  TEmfBrush brush;
  ASSERT_TRUE(ParseBrush(r.Records()[6].Data, brush));
  EXPECT_EQ(brush.Color, static_cast<uint32_t>(clYellow));

  EXPECT_EQ(ReadRectL(r.Records()[10].Data, 8), (TRect{20, 120, 80, 160}));
  TEmfBitmapRecord pic;
  ASSERT_TRUE(ParseBitmap(r.Records()[11].Data, pic));
  ASSERT_TRUE(pic.HasBitmap());
  EXPECT_EQ(pic.CxDest, 100);
  // CxSrc is the checker's width of 4, stretched to 100 destination pixels.
  EXPECT_EQ(pic.CxSrc, 4);
  TBitmap back;
  ASSERT_TRUE(ReadDib(pic.Bmi, pic.Bits, back));
  EXPECT_EQ(back.PixelRGB(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(back.PixelRGB(1, 0), RGB(255, 0, 0));
  CheckObjectLifetimes(r);

  // Written out for inspection with other EMF readers.
  std::string path = std::string(QK_BINARY_DIR) + "/small-page.emf";
  EXPECT_TRUE(WriteBytesToFile(path, emf, &error)) << error;
}

TEST(EmfRecorder, ObjectsAreCreatedOnlyWhenTheStateChanges) {
  TEmfRecordingCanvas c(TSize{100, 100});
  c.Pen().Color = clRed;
  c.Rectangle(TRect{0, 0, 10, 10});
  c.Rectangle(TRect{5, 5, 20, 20});
  c.SetTextColor(clBlack);  // unchanged: no record
  c.Brush().Color = clGreen;
  c.Rectangle(TRect{0, 0, 30, 30});
  c.Brush().Style = TBrushStyle::bsClear;
  c.Pen().Style = TPenStyle::psClear;
  c.Ellipse(TRect{0, 0, 30, 30});
  c.FillRect(TRect{0, 0, 5, 5});  // clear brush: nothing
  auto emf = c.Finish();
  TEmfReader r;
  ASSERT_TRUE(r.Open(emf));
  int pens = 0, brushes = 0, rects = 0, blits = 0;
  std::vector<uint32_t> stock;
  for (const auto& rec : r.Records()) {
    pens += rec.Type == EMR_CREATEPEN;
    brushes += rec.Type == EMR_CREATEBRUSHINDIRECT;
    rects += rec.Type == EMR_RECTANGLE;
    blits += rec.Type == EMR_BITBLT;
    if (rec.Type == EMR_SELECTOBJECT && (ReadU32(rec.Data, 8) & ENHMETA_STOCK_OBJECT))
      stock.push_back(ReadU32(rec.Data, 8) & 0xFF);
    EXPECT_NE(rec.Type, EMR_SETTEXTCOLOR);
  }
  // One pen, because the second rectangle reuses the red one. Two brushes: the one the first
  // rectangle drew with and the green one. The clear styles use stock objects, so the ellipse and
  // the cleared FillRect create none.
  EXPECT_EQ(pens, 1);
  EXPECT_EQ(brushes, 2);
  EXPECT_EQ(rects, 3);
  EXPECT_EQ(blits, 0);
  // NULL_PEN and NULL_BRUSH come from the clear styles. The test expects BLACK_PEN and WHITE_BRUSH
  // to be selected after them.
  EXPECT_EQ(stock, (std::vector<uint32_t>{NULL_PEN, NULL_BRUSH, BLACK_PEN, WHITE_BRUSH}));
  CheckObjectLifetimes(r);
}

TEST(EmfRecorder, ObjectsOfSavedStatesLiveUntilTheirRestore) {
  TEmfRecordingCanvas c(TSize{100, 100});
  c.Brush().Color = clRed;
  c.FillRect(TRect{0, 0, 10, 10});
  c.SaveDC();
  c.SaveDC();
  c.Brush().Color = clBlue;
  c.FillRect(TRect{0, 0, 10, 10});
  c.Brush().Color = clGreen;
  c.FillRect(TRect{0, 0, 10, 10});
  // Level 1 is absolute. It undoes both saves and brings back the state from before them, with red
  // selected.
  c.RestoreDC(1);                   // both levels at once
  c.FillRect(TRect{0, 0, 10, 10});  // the green brush must be selected again
  c.SaveDC();                       // left open: Finish balances it
  auto emf = c.Finish();
  TEmfReader r;
  ASSERT_TRUE(r.Open(emf));
  CheckObjectLifetimes(r);
  int brushes = 0;
  for (const auto& rec : r.Records()) brushes += rec.Type == EMR_CREATEBRUSHINDIRECT;
  // The four are red, blue, green, then green again after the restore. The canvas still wants
  // green, so a new green brush is created.
  EXPECT_EQ(brushes, 4);
}

TEST(EmfRecorder, TextWithoutAdvancesGetsTheFontsAdvancesAndAlignmentMovesTheBounds) {
  TEmfRecordingCanvas c(TSize{400, 100});
  TLogFont f;
  f.lfHeight = -20;
  f.lfFaceName = u"Times New Roman";
  c.SetFont(f);
  // TextAdvances is read after this call, so the expected advances are taken with the extra
  // spacing in force.
  c.SetTextCharacterExtra(1);
  c.SetTextAlign(TA_RIGHT | TA_BASELINE);
  c.TextOut(TPoint{300, 50}, u"Text");
  std::vector<int32_t> expected = c.TextAdvances(u"Text");
  TTextMetric tm;
  ASSERT_TRUE(c.GetTextMetrics(tm));
  auto emf = c.Finish();
  TEmfReader r;
  ASSERT_TRUE(r.Open(emf));
  for (const auto& rec : r.Records()) {
    if (rec.Type != EMR_EXTTEXTOUTW) continue;
    TEmfText t;
    ASSERT_TRUE(ParseText(rec.Data, t));
    EXPECT_EQ(t.Dx, expected);
    int32_t w = 0;
    for (int32_t d : expected) w += d;
    // TA_RIGHT puts the reference at the right edge, so right is 299 and left is 300 minus the
    // advance sum. TA_BASELINE puts y 50 on the baseline, so the top is 50 - ascent. With advances
    // summing to 40, the left edge would be 260.
    EXPECT_EQ(t.Bounds, (TRect{300 - w, 50 - tm.tmAscent, 299, 50 - tm.tmAscent + tm.tmHeight - 1}));
  }
}

TEST(EmfRecorder, StateRecordsMappingClipAndComments) {
  TEmfRecordingCanvas c(TSize{100, 100});
  // Logical x maps to device (x + 5 + 10) / 2. The world transform adds 5, the window origin of
  // -10 adds 10, and the 200-to-100 extents halve the sum.
  c.SetWindowOrg(TPoint{-10, -10});
  c.SetMapMode(MM_ANISOTROPIC);
  c.SetWindowExt(TSize{200, 200});
  c.SetViewportExt(TSize{100, 100});
  c.SetWorldTransform(TXForm{1, 0, 0, 1, 5, 5});
  TRect clip{0, 0, 40, 40};
  c.SelectClipRect(&clip);
  c.SelectClipRect(nullptr);
  const uint8_t note[] = {2, 'a', 'b'};
  c.GdiComment(note);
  c.Pen().Width = 3;
  // 100000 does not fit in 16 bits, so this polyline needs 32-bit points. The polygon's small
  // points fit POLYGON16.
  c.Polyline({{0, 0}, {10, 10}, {100000, 0}});
  c.Polygon({{0, 0}, {10, 10}, {0, 10}});
  auto emf = c.Finish();
  TEmfReader r;
  ASSERT_TRUE(r.Open(emf));
  std::vector<uint32_t> t = Types(r);
  // Takes records 1 to 8, right after the header, so records 6 and 7 below are the two clip
  // records and record 8 is the comment.
  std::vector<uint32_t> head(t.begin() + 1, t.begin() + 9);
  EXPECT_EQ(head,
            (std::vector<uint32_t>{EMR_SETWINDOWORGEX, EMR_SETMAPMODE, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX,
                                   EMR_SETWORLDTRANSFORM, EMR_EXTSELECTCLIPRGN, EMR_EXTSELECTCLIPRGN, EMR_GDICOMMENT}));
  TEmfRegion rgn;
  ASSERT_TRUE(ParseRegion(r.Records()[6].Data, rgn));
  ASSERT_EQ(rgn.Rects.size(), 1u);
  EXPECT_EQ(rgn.Rects[0], (TRect{8, 8, 28, 28})) << "device units: (x + 5 + 10) / 2, halves to even";
  ASSERT_TRUE(ParseRegion(r.Records()[7].Data, rgn));
  EXPECT_TRUE(rgn.Empty);
  TBytes data;
  ASSERT_TRUE(ParseComment(r.Records()[8].Data, data));
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), (std::vector<uint8_t>{2, 'a', 'b'}));
  EXPECT_NE(std::find(t.begin(), t.end(), EMR_POLYLINE), t.end()) << "a point beyond 16 bits needs 32-bit points";
  EXPECT_NE(std::find(t.begin(), t.end(), EMR_POLYGON16), t.end());
}

}  // namespace
