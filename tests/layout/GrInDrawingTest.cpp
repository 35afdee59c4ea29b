// Drawing slots of the graphic interface on the recording canvas: each call is read
// back from the EMF bytes and compared as a text dump of the records.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/EmfReader.h"
#include "platform/EmfRecorder.h"
#include "suite/layout/QKFakeGrIn.h"

namespace {

// Reads a 32-bit field at a byte offset in host byte order; offset 8 is the first field after a
// record's type and size words.
int32_t I32(plat::TBytes d, size_t off) {
  int32_t v;
  std::memcpy(&v, d.data() + off, 4);
  return v;
}

std::string RectText(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

// One line per record (header and EOF left out).
std::string Dump(plat::TEmfRecordingCanvas& c) {
  static std::vector<uint8_t> bytes;
  // Finish ends the recording, so Dump is called once, after every drawing call of a test.
  bytes = c.Finish();
  plat::TEmfReader reader;
  std::string error;
  EXPECT_TRUE(reader.Open(plat::TBytes(bytes.data(), bytes.size()), &error)) << error;
  std::ostringstream out;
  for (const auto& r : reader.Records()) {
    const plat::TBytes d = r.Data;
    switch (r.Type) {
      case plat::EMR_HEADER:
      case plat::EMR_EOF:
        continue;
      case plat::EMR_INTERSECTCLIPRECT:
        out << "INTERSECTCLIPRECT " << RectText(plat::ReadRectL(d, 8));
        break;
      case plat::EMR_EXTSELECTCLIPRGN: {
        plat::TEmfRegion rgn;
        EXPECT_TRUE(plat::ParseRegion(d, rgn));
        out << "EXTSELECTCLIPRGN";
        if (rgn.Empty) out << " none";
        for (const TRect& x : rgn.Rects) out << " " << RectText(x);
        break;
      }
      case plat::EMR_SETWINDOWEXTEX:
        out << "SETWINDOWEXTEX " << I32(d, 8) << "," << I32(d, 12);
        break;
      case plat::EMR_SETWINDOWORGEX:
        out << "SETWINDOWORGEX " << I32(d, 8) << "," << I32(d, 12);
        break;
      case plat::EMR_SETBRUSHORGEX:
        out << "SETBRUSHORGEX " << I32(d, 8) << "," << I32(d, 12);
        break;
      case plat::EMR_SETBKCOLOR:
        out << "SETBKCOLOR " << std::hex << I32(d, 8) << std::dec;
        break;
      case plat::EMR_SETBKMODE:
        out << "SETBKMODE " << I32(d, 8);
        break;
      case plat::EMR_SETWORLDTRANSFORM: {
        float m[6];
        std::memcpy(m, d.data() + 8, sizeof m);
        out << "SETWORLDTRANSFORM";
        for (float f : m) out << " " << f;
        break;
      }
      case plat::EMR_CREATEBRUSHINDIRECT: {
        plat::TEmfBrush b;
        EXPECT_TRUE(plat::ParseBrush(d, b));
        out << "CREATEBRUSH " << b.Handle << " style " << b.Style << " color " << std::hex << b.Color << std::dec
            << " hatch " << b.Hatch;
        break;
      }
      case plat::EMR_CREATEPEN:
      case plat::EMR_EXTCREATEPEN: {
        plat::TEmfPen p;
        EXPECT_TRUE(plat::ParsePen(d, p));
        out << (r.Type == plat::EMR_CREATEPEN ? "CREATEPEN " : "EXTCREATEPEN ") << p.Handle << " style " << std::hex
            << p.Style << " color " << p.Color << std::dec << " width " << p.Width;
        break;
      }
      case plat::EMR_SELECTOBJECT:
        out << "SELECTOBJECT " << std::hex << static_cast<uint32_t>(I32(d, 8)) << std::dec;
        break;
      case plat::EMR_DELETEOBJECT:
        out << "DELETEOBJECT " << I32(d, 8);
        break;
      case plat::EMR_BITBLT:
        // The destination position and size follow the record header and its 16-byte bounds
        // rectangle.
        out << "BITBLT " << I32(d, 24) << "," << I32(d, 28) << " " << I32(d, 32) << "x" << I32(d, 36);
        break;
      case plat::EMR_ALPHABLEND:
        out << "ALPHABLEND " << I32(d, 24) << "," << I32(d, 28) << " " << I32(d, 32) << "x" << I32(d, 36) << " alpha "
            << int{d[42]};
        break;
      case plat::EMR_STRETCHDIBITS:
        out << "STRETCHDIBITS " << I32(d, 24) << "," << I32(d, 28);
        break;
      case plat::EMR_MOVETOEX:
        out << "MOVETOEX " << I32(d, 8) << "," << I32(d, 12);
        break;
      case plat::EMR_LINETO:
        out << "LINETO " << I32(d, 8) << "," << I32(d, 12);
        break;
      // Any type not handled prints as its number, so records this switch does not name still
      // appear in the expected dumps.
      default:
        out << "record " << r.Type;
        break;
    }
    out << "\n";
  }
  return out.str();
}

// A picture that draws a fixed bitmap, standing in for the picture handler's graphics.
class TBitmapDrawable : public plat::TDrawable {
 public:
  // A non-positive size leaves the bitmap empty, so IsEmpty is true and DrawGraphic records
  // nothing for it.
  TBitmapDrawable(int32_t w, int32_t h) {
    if (w > 0 && h > 0) FBitmap.SetSize(w, h, plat::TPixelFormat::pf24bit);
  }
  bool IsEmpty() const override { return FBitmap.Empty(); }
  int32_t Width() const override { return FBitmap.Width(); }
  int32_t Height() const override { return FBitmap.Height(); }
  void Draw(plat::TCanvas& canvas, const TRect& dest) const override { canvas.StretchDraw(dest, FBitmap); }

 private:
  plat::TBitmap FBitmap;
};

class GrInDrawing : public ::testing::Test {
 protected:
  // The recording page receives the drawing calls; ref is passed alongside it to the text-range
  // calls.
  plat::TEmfRecordingCanvas page{TSize{400, 300}};
  plat::TCanvas ref;
  TQKFakeGraphicInterface gi;
};

TEST_F(GrInDrawing, TextRangeRegionClipsToTheCoveredRanges) {
  // Contiguous: one rectangle, extended to the left edge when the range starts the text.
  EXPECT_TRUE(gi.ApplyTextRangeRegion(page, ref, u"abcd", 0, 0, true, false, false, 1, 2, 90, 100, 5, 25, -1, -1));
  // Characters 0 and 1 span 100 to 120, and because the range starts the text the left side
  // extends to 90.
  EXPECT_TRUE(gi.ApplyTextRangeRegion(page, ref, u"abcd", 0, 0, true, false, false, 0, 1, 90, 100, 5, 25, -1, -1));
  // Mixed directions: "b" and the first Hebrew letter are apart on screen, so the clip is
  // their union (on a fresh clip, inside a saved state).
  const int state = gi.SaveCanvasState(page);
  page.SelectClipRegion({}, true);
  // Visually the Hebrew pair is reversed, so "b" covers 110 to 120 and the first Hebrew letter
  // covers 130 to 140, giving the two-rectangle region in the dump.
  EXPECT_TRUE(
      gi.ApplyTextRangeRegion(page, ref, u"ab\u05D0\u05D1cd", 0, 0, true, true, false, 1, 2, 90, 100, 5, 25, -1, -1));
  gi.RestoreCanvasState(page, state);
  // An end before the start returns false and records nothing.
  EXPECT_FALSE(gi.ApplyTextRangeRegion(page, ref, u"abcd", 0, 0, true, false, false, 2, 1, 90, 100, 5, 25, -1, -1));
  EXPECT_EQ(Dump(page),
            "INTERSECTCLIPRECT 110,5,130,25\n"
            "INTERSECTCLIPRECT 90,5,120,25\n"
            "record 33\n"
            "EXTSELECTCLIPRGN none\n"
            "EXTSELECTCLIPRGN 110,5,120,25 130,5,140,25\n"
            "record 34\n");
}

TEST_F(GrInDrawing, ClipRegionSaveAndRestoreStayBalanced) {
  TQKClipRgn outer, inner;
  bool outerValid = true, innerValid = true;
  // The previous clip is saved into outer; with no clip yet, outerValid comes back false.
  gi.IntersectClipRectEx(page, 10, 10, 100, 100, outer, outerValid);  // no clip before
  EXPECT_FALSE(outerValid);
  gi.IntersectClipRectEx(page, 50, 0, 200, 60, inner, innerValid);
  EXPECT_TRUE(innerValid);
  // inner keeps the clip as it was before this call, which is the first rectangle.
  EXPECT_EQ(inner.Rects, (std::vector<TRect>{{10, 10, 100, 100}}));
  // Cutting 60..70 by 20..30 out of 50..100 by 10..60 leaves four rectangles, the third dump line.
  gi.ExcludeClipRect(page, 60, 20, 70, 30);
  // Restoring selects the saved rectangle again, empties inner and marks it invalid.
  gi.RestoreClipRgn(page, inner, innerValid);
  EXPECT_TRUE(inner.Rects.empty());
  EXPECT_FALSE(innerValid);
  gi.UnionClipRgn(page, TQKClipRgn{{TRect{300, 0, 310, 10}}}, true);
  gi.IntersectClipRgn(page, TQKClipRgn{}, false);  // the unclipped plane: no change
  // outer was invalid, so restoring it removes the clip altogether, which the dump shows as
  // "none".
  gi.RestoreClipRgn(page, outer, outerValid);
  EXPECT_FALSE(page.State().HasClip);
  TQKClipRgn removed;
  bool removedValid = false;
  gi.IntersectClipRect(page, 0, 0, 5, 5);
  // RemoveClipRgn saves the current 0,0,5,5 clip into removed and clears the clip; intersecting
  // with it afterwards selects it again.
  gi.RemoveClipRgn(page, removed, removedValid);
  EXPECT_TRUE(removedValid);
  gi.IntersectClipRgn(page, removed, removedValid);
  gi.FreeClipRgn(removed, removedValid);
  EXPECT_EQ(Dump(page),
            "INTERSECTCLIPRECT 10,10,100,100\n"
            "INTERSECTCLIPRECT 50,0,200,60\n"
            "EXTSELECTCLIPRGN 50,10,100,20 50,30,100,60 50,20,60,30 70,20,100,30\n"
            "EXTSELECTCLIPRGN 10,10,100,100\n"
            "EXTSELECTCLIPRGN 10,10,100,100 300,0,310,10\n"
            "EXTSELECTCLIPRGN none\n"
            "INTERSECTCLIPRECT 0,0,5,5\n"
            "EXTSELECTCLIPRGN none\n"
            "EXTSELECTCLIPRGN 0,0,5,5\n");
}

TEST_F(GrInDrawing, ScaleTransformAndGraphicsMode) {
  TQKCanvasStoreTransformParams saved;
  page.SetWindowExt(TSize{100, 100});
  page.SetWindowOrg(TPoint{10, -20});
  // Scaling by 2.5 multiplies the window extent and origin: 100 becomes 250 and (10, -20) becomes
  // (25, -50); restoring writes the saved values back.
  gi.ScaleCanvasTransform(page, saved, 2.5);
  gi.RestoreCanvasTransform(page, saved);
  gi.ScaleCanvasTransform(page, saved, 0);  // no scale: nothing changes
  gi.RestoreCanvasTransform(page, saved);
  // SetGraphicsMode returns the mode in force before the call: false here, and true in both later
  // calls.
  EXPECT_FALSE(gi.SetGraphicsMode(page, true));
  EXPECT_TRUE(gi.IsAdvancedGraphicsMode(page));
  gi.SetWorldTransform(page, plat::TXForm{2, 0, 0, 4, 5, 6});
  // In advanced mode, scaling goes through the world transform instead: a scale of 2 halves the 2
  // and 4 factors and keeps the 5, 6 offset.
  gi.ScaleCanvasTransform(page, saved, 2);
  gi.RestoreCanvasTransform(page, saved);
  EXPECT_TRUE(gi.SetGraphicsMode(page, true));   // unchanged: nothing happens
  EXPECT_TRUE(gi.SetGraphicsMode(page, false));  // leaving resets the transform
  EXPECT_FALSE(gi.IsAdvancedGraphicsMode(page));
  EXPECT_TRUE(page.State().WorldTransform.IsIdentity());
  EXPECT_EQ(Dump(page),
            "SETWINDOWEXTEX 100,100\n"
            "SETWINDOWORGEX 10,-20\n"
            "SETWINDOWEXTEX 250,250\n"
            "SETWINDOWORGEX 25,-50\n"
            "SETWINDOWEXTEX 100,100\n"
            "SETWINDOWORGEX 10,-20\n"
            "SETWORLDTRANSFORM 2 0 0 4 5 6\n"
            "SETWORLDTRANSFORM 1 0 0 2 5 6\n"
            "SETWORLDTRANSFORM 2 0 0 4 5 6\n"
            "SETWORLDTRANSFORM 1 0 0 1 0 0\n");
}

TEST_F(GrInDrawing, FillsBrushesPensAndPictures) {
  // Alpha 0, clNone and an inverted rectangle produce no records; the first brush in the dump
  // comes from the opaque 255 fill drawn with BITBLT, and alpha 100 gives an ALPHABLEND.
  gi.FillRectAlpha(page, TRect{0, 0, 10, 10}, 0x0000FF, 0);
  gi.FillRectAlpha(page, TRect{0, 0, 10, 10}, clNone, 100);
  gi.FillRectAlpha(page, TRect{10, 10, 0, 0}, 0x0000FF, 100);
  gi.FillRectAlpha(page, TRect{0, 0, 10, 10}, 0x0000FF, 255);
  gi.FillRectAlpha(page, TRect{0, 0, 10, 10}, 0x0000FF, 100);
  // The hatched brush replaces the first, which is deleted once the new one is selected; FillRect
  // then paints with it.
  gi.SetDiagonalBrush(page, 0xFFFFFF, 0x00FF00, 4, 2);
  gi.FillRect(page, TRect{20, 20, 30, 30});
  page.Pen() = plat::TPen{0xFF0000, 2, plat::TPenStyle::psDot};
  gi.ConvertPenToGeometric(page);
  // The geometric pen is created only when the line is drawn, after the move, and it takes handle
  // 1, freed by the deleted brush.
  gi.Line(page, 0, 0, 5, 5);
  // Going back to cosmetic creates a plain pen with handle 3 and deletes the geometric one.
  gi.ConvertPenToCosmetic(page);
  gi.LineTo(page, 9, 9);
  gi.Pie(page, 0, 0, 10, 10, 0, 90);
  gi.Arc(page, 0, 0, 10, 10, 0, 90);
  gi.DrawFocusRect(page, TRect{0, 0, 10, 10});
  TBitmapDrawable picture(4, 3), empty(0, 0);
  gi.DrawGraphic(page, 50, 60, picture);
  // An empty picture and a destination with negative width record nothing; only the first
  // DrawGraphic shows as STRETCHDIBITS.
  gi.DrawGraphic(page, 50, 60, empty);
  gi.StretchDrawGraphic(page, TRect{0, 0, -5, 5}, picture);
  TQKImageList list;
  list.Images.resize(1);
  list.Images[0].SetSize(2, 2, plat::TPixelFormat::pf24bit);
  gi.DrawImageList(page, list, 0, 7, 8, clNone);
  // Indices outside the one-image list draw nothing; only index 0 records STRETCHDIBITS at 7,8.
  gi.DrawImageList(page, list, 1, 7, 8, clNone);
  gi.DrawImageList(page, list, -1, 7, 8, clNone);
  // After the last drawing call, the pen and brush still selected are swapped for other objects
  // and deleted.
  EXPECT_EQ(Dump(page),
            "CREATEBRUSH 1 style 0 color ff hatch 0\n"
            "SELECTOBJECT 1\n"
            "BITBLT 0,0 10x10\n"
            "ALPHABLEND 0,0 10x10 alpha 100\n"
            // White background and opaque mode are the defaults already: no records.
            "SETBRUSHORGEX 4,2\n"
            "CREATEBRUSH 2 style 2 color ff00 hatch 2\n"
            "SELECTOBJECT 2\n"
            "DELETEOBJECT 1\n"
            "BITBLT 20,20 10x10\n"
            "MOVETOEX 0,0\n"
            "EXTCREATEPEN 1 style 10102 color ff0000 width 2\n"
            "SELECTOBJECT 1\n"
            "LINETO 5,5\n"
            "CREATEPEN 3 style 0 color ff0000 width 2\n"
            "SELECTOBJECT 3\n"
            "DELETEOBJECT 1\n"
            "LINETO 9,9\n"
            "STRETCHDIBITS 50,60\n"
            "STRETCHDIBITS 7,8\n"
            "SELECTOBJECT 80000007\n"
            "DELETEOBJECT 3\n"
            "SELECTOBJECT 80000000\n"
            "DELETEOBJECT 2\n");
}

TEST_F(GrInDrawing, CreatedCanvases) {
  auto screen = gi.CreateScreenCanvas();
  EXPECT_EQ(gi.GetDeviceCaps(*screen, plat::LOGPIXELSY), 96);
  auto printer = gi.CreatePrinterCanvas();
  ASSERT_TRUE(printer);
  EXPECT_EQ(gi.GetDeviceCaps(*printer, plat::LOGPIXELSX), 300);
  EXPECT_EQ(gi.GetDeviceCaps(*printer, plat::LOGPIXELSY), 300);
  gi.SetGraphicsMode(*printer, true);
  gi.SetWorldTransform(*printer, plat::TXForm{2, 0, 0, 2, 0, 0});
  // A compatible canvas copies the printer's resolution, advanced mode and world transform; each
  // created canvas goes back through its matching Destroy call.
  auto compatible = gi.CreateCompatibleCanvas(*printer);
  EXPECT_EQ(gi.GetDeviceCaps(*compatible, plat::LOGPIXELSY), 300);
  EXPECT_TRUE(gi.IsAdvancedGraphicsMode(*compatible));
  EXPECT_EQ(compatible->State().WorldTransform, (plat::TXForm{2, 0, 0, 2, 0, 0}));
  gi.DestroyCompatibleCanvas(std::move(compatible));
  gi.DestroyScreenCanvas(std::move(screen));
}

}  // namespace
