/*
 * Translates an EMF recording into PDF drawing on a TPdfCanvas. PdfRenderMetaFile opens a saved
 * graphics state and builds a TPdfEnum, whose constructor starts the device state at the page's
 * pixel size. Play then walks the records in order, checks their framing and hands each one to
 * Record. Record dispatches to the state, object, drawing, bitmap, text and comment handlers,
 * which all share the device context, object table and mapping held in FCtx; FPath, FText and
 * FBitmap draw through that same context. GDI comments built by PdfGdiCommentData and
 * PdfGdiLinkComment carry outlines, bookmarks, links and bitmap hints into the document.
 */
#include "pdf/PdfEmfEnumerator.h"

#include <algorithm>

#include "pdf/PdfPage.h"

namespace {

using namespace plat;

// A text or background colour record holding exactly this value sets the colour to 0 instead.
constexpr uint32_t kNoColor = 0x1FFFFFFF;
// A brush whose style equals this value is created hollow (see EMR_CREATEBRUSHINDIRECT).
constexpr uint32_t kHollowBrush = 1;

// Two consecutive 32-bit signed values at off and off + 4.
TPoint PointAt(TBytes rec, size_t off) { return TPoint{ReadI32(rec, off), ReadI32(rec, off + 4)}; }

// Six consecutive 32-bit floats starting at off, taken in the order of TXForm's members.
TXForm XFormAt(TBytes rec, size_t off) {
  return TXForm{ReadF32(rec, off),      ReadF32(rec, off + 4),  ReadF32(rec, off + 8),
                ReadF32(rec, off + 12), ReadF32(rec, off + 16), ReadF32(rec, off + 20)};
}

// Inclusive bounds (header, region) as a rectangle with exclusive edges.
TRect Inclusive(const TRect& r) {
  // Reversed bounds give an empty rectangle. Otherwise {0, 0, 99, 49} becomes {0, 0, 100, 50}; the
  // sum is done in 64 bits and saturated, so a right edge of INT32_MAX stays INT32_MAX instead of
  // wrapping.
  if (r.Right < r.Left || r.Bottom < r.Top) return TRect{};
  return TRect{r.Left, r.Top, plat::SaturateToInt32(int64_t{r.Right} + 1),
               plat::SaturateToInt32(int64_t{r.Bottom} + 1)};
}

// Depends on the EMR constants being numbered consecutively within each of the two ranges.
bool IsPolyRecord(uint32_t t) {
  return (t >= EMR_POLYBEZIER && t <= EMR_POLYPOLYGON) || (t >= EMR_POLYBEZIER16 && t <= EMR_POLYPOLYGON16);
}

// Records whose full parse in Record already rejects malformed input, so Play skips ValidateRecord
// for them.
bool ParsedWhereDrawn(uint32_t t) { return IsPolyRecord(t) || t == EMR_EXTTEXTOUTA || t == EMR_EXTTEXTOUTW; }

}  // namespace

// The kind takes the first byte and the payload follows. Record splits this back into data[0] and
// the rest, and drops a comment of one byte or less unless that byte is pgcAlphaBitmap.
std::string PdfGdiCommentData(TPdfGDIComment kind, std::string_view payload) {
  std::string s(1, static_cast<char>(kind));
  s.append(payload);
  return s;
}

// Lays out 16 bytes of Left, Top, Right, Bottom as 32-bit values, then the name. HandleComment
// drops a link with an empty name because it needs more than 16 bytes.
std::string PdfGdiLinkComment(TPdfGDIComment kind, const TRect& r, std::string_view name) {
  TByteWriter w;
  for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom}) w.I32(v);
  return PdfGdiCommentData(kind, std::string(w.Data().begin(), w.Data().end()) + std::string(name));
}

// Window and viewport both start at the pixel size, so the mapping starts one to one. The whole
// page, mapped to PDF, becomes both the meta region and InitMetaBox, and the state stack restarts
// from this state before the mapping is computed from it.
TPdfEnum::TPdfEnum(TPdfCanvas& canvas, plat::TFontService& fonts, const TPdfRenderOptions& options, TSize pixelSize)
    : FCtx(canvas, fonts, options), FPath(FCtx), FText(FCtx), FBitmap(FCtx) {
  TPdfEnumState initial;
  initial.WinSize = pixelSize;
  initial.ViewSize = pixelSize;
  initial.MetaRgn = FCtx.Map().RectToPdfBox(TRect{0, 0, pixelSize.cx, pixelSize.cy});
  FCtx.InitMetaBox = initial.MetaRgn;
  FCtx.States().Reset(initial);
  FCtx.Map().ScaleMatrix(FCtx.DC(), nullptr, MWT_SET);
}

void TPdfEnum::Play(plat::TBytes emf) {
  size_t pos = 0;
  bool first = true;
  while (Fits(emf.size(), pos, 8)) {
    const uint32_t type = ReadU32(emf, pos), size = ReadU32(emf, pos + 4);
    // Bad framing ends playback altogether, because the start of the next record can no longer be
    // trusted.
    if (size < 8 || size % 4 != 0 || !Fits(emf.size(), pos, size)) return;
    const TBytes rec = emf.subspan(pos, size);
    pos += size;
    if (first) {
      // Only a metafile that starts with its header is played.
      TEmfHeader h;
      if (type != EMR_HEADER || !ParseHeader(rec, h)) return;
      first = false;
    } else if (type == EMR_HEADER) {
      // Only the first header counts; any later header is skipped.
      continue;
    }
    // Bytes after EOF are never read.
    if (type == EMR_EOF) return;
    // Text and poly records are parsed in full where they are drawn and dropped there when
    // malformed, as the check would drop them: checking them first parsed them twice.
    if (!ParsedWhereDrawn(type) && !ValidateRecord(type, rec)) continue;
    // The first header also goes through Record, where Header resets the state from it.
    Record(type, rec);
  }
}

// Resets the object table to the header's handle count, zeroes both origins, gives the modes fixed
// starting values, makes the world transform identity and clips to the header's inclusive bounds.
// A header that fails to parse changes nothing.
void TPdfEnum::Header(plat::TBytes rec) {
  TEmfHeader h;
  if (!ParseHeader(rec, h)) return;
  FCtx.Objects().Reset(h.Handles);
  TPdfEnumState& s = FCtx.DC();
  s.WinOrg = TPoint{};
  s.ViewOrg = TPoint{};
  s.MapMode = 1;
  s.PolyFillMode = 1;
  s.StretchBltMode = 3;
  s.ArcDirection = 1;
  FCtx.InitTransform = TXForm{};
  const TXForm identity;
  FCtx.ScaleMatrix(&identity, MWT_SET);
  FCtx.InitMetaRgn(Inclusive(h.Bounds));
}

void TPdfEnum::CreateObject(uint32_t handle, const TPdfGdiObject& obj) {
  // A handle outside the table is ignored.
  if (TPdfGdiObject* e = FCtx.Objects().Entry(handle)) *e = obj;
}

void TPdfEnum::Record(uint32_t type, plat::TBytes rec) {
  // A malformed poly record is dropped here without drawing anything.
  if (IsPolyRecord(type)) {
    TEmfPoly poly;
    if (ParsePoly(rec, poly)) FPath.Poly(type, poly);
    return;
  }
  switch (type) {
    case EMR_HEADER:
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SETMAPMODE:
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_SETMETARGN:
    case EMR_INTERSECTCLIPRECT:
    case EMR_SAVEDC:
    case EMR_RESTOREDC:
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM:
    case EMR_SETARCDIRECTION:
    case EMR_SETMITERLIMIT:
    case EMR_EXTSELECTCLIPRGN:
      StateRecord(type, rec);
      break;
    case EMR_SELECTOBJECT:
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_DELETEOBJECT:
    case EMR_EXTCREATEFONTINDIRECTW:
      ObjectRecord(type, rec);
      break;
    case EMR_SETPIXELV:
    case EMR_MOVETOEX:
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT:
    case EMR_LINETO:
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16:
    case EMR_BEGINPATH:
    case EMR_ENDPATH:
    case EMR_CLOSEFIGURE:
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH:
    case EMR_ABORTPATH:
    case EMR_FILLRGN:
      DrawRecord(type, rec);
      break;
    case EMR_GDICOMMENT: {
      TBytes data;
      // The alpha hint is a comment of exactly one byte and applies to the next bitmap drawn.
      if (ParseComment(rec, data) && data.size() == 1 && data[0] == pgcAlphaBitmap) FBitmap.NextHasAlpha();
      if (ParseComment(rec, data) && data.size() > 1) HandleComment(data[0], data.subspan(1));
      break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
    case EMR_TRANSPARENTBLT:
      Bitmap(type, rec);
      break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
      TEmfText t;
      if (ParseText(rec, t)) FText.TextOut(type, std::move(t));
      break;
    }
    case EMR_GRADIENTFILL:
      FPath.GradientFill(rec);
      break;
    // Record types not listed are ignored.
    default:
      break;
  }
}

// The device context: mapping, modes, colours, clipping, saved states, transforms.
void TPdfEnum::StateRecord(uint32_t type, plat::TBytes rec) {
  TPdfEnumState& s = FCtx.DC();
  switch (type) {
    case EMR_HEADER:
      Header(rec);
      break;
    case EMR_SETWINDOWEXTEX:
      s.WinSize = TSize{ReadI32(rec, 8), ReadI32(rec, 12)};
      // Each change to an extent, an origin or the map mode recomputes the mapping from the
      // updated state.
      FCtx.ScaleMatrix(nullptr, MWT_SET);
      break;
    case EMR_SETWINDOWORGEX:
      s.WinOrg = PointAt(rec, 8);
      FCtx.ScaleMatrix(nullptr, MWT_SET);
      break;
    case EMR_SETVIEWPORTEXTEX:
      s.ViewSize = TSize{ReadI32(rec, 8), ReadI32(rec, 12)};
      FCtx.ScaleMatrix(nullptr, MWT_SET);
      break;
    case EMR_SETVIEWPORTORGEX:
      s.ViewOrg = PointAt(rec, 8);
      FCtx.ScaleMatrix(nullptr, MWT_SET);
      break;
    case EMR_SETMAPMODE:
      s.MapMode = ReadI32(rec, 8);
      FCtx.ScaleMatrix(nullptr, MWT_SET);
      break;
    case EMR_SETBKMODE:
      s.BkMode = ReadI32(rec, 8);
      break;
    case EMR_SETPOLYFILLMODE:
      s.PolyFillMode = ReadI32(rec, 8);
      break;
    case EMR_SETSTRETCHBLTMODE:
      s.StretchBltMode = ReadI32(rec, 8);
      break;
    case EMR_SETTEXTALIGN:
      s.TextAlign = ReadU32(rec, 8);
      break;
    case EMR_SETTEXTCOLOR: {
      const uint32_t c = ReadU32(rec, 8);
      s.TextColor = c == kNoColor ? 0 : c;
      break;
    }
    case EMR_SETBKCOLOR: {
      const uint32_t c = ReadU32(rec, 8);
      s.BkColor = c == kNoColor ? 0 : c;
      break;
    }
    case EMR_SETMETARGN:
      FCtx.SetMetaRgn();
      break;
    case EMR_INTERSECTCLIPRECT:
      // The rectangle is mapped to PDF space before it is intersected with the current clip.
      s.ClipRgn = FCtx.IntersectClipRect(FCtx.Map().RectToPdfBox(ReadRectL(rec, 8)), s.ClipRgn);
      break;
    case EMR_SAVEDC:
      FCtx.SaveDC();
      break;
    case EMR_RESTOREDC: {
      // A relative count restores that many levels, a positive one the state saved by
      // that numbered save; anything else one level.
      const int32_t which = ReadI32(rec, 8);
      // With three saves open, which = -2 restores 2 levels, which = 2 restores 3 - 2 + 1 = 2, and
      // which = 5 or 0 restores 1. The negation is done in 64 bits so INT32_MIN cannot overflow.
      const int open = FCtx.States().Index();
      int levels = 1;
      if (which < 0 && -int64_t{which} <= open) levels = -which;
      if (which > 0 && which <= open) levels = open - which + 1;
      for (int i = 0; i < levels; ++i) FCtx.RestoreDC();
      break;
    }
    case EMR_SETWORLDTRANSFORM: {
      const TXForm x = XFormAt(rec, 8);
      FCtx.ScaleMatrix(&x, MWT_SET);
      break;
    }
    case EMR_MODIFYWORLDTRANSFORM: {
      const TXForm x = XFormAt(rec, 8);
      // The modify mode follows the 24-byte form, at offset 32.
      FCtx.ScaleMatrix(&x, ReadI32(rec, 32));
      break;
    }
    case EMR_SETARCDIRECTION:
      s.ArcDirection = ReadI32(rec, 8);
      break;
    case EMR_SETMITERLIMIT: {
      const float limit = ReadF32(rec, 8);
      // A limit outside (0.1, 1e6) is ignored and the canvas keeps its current limit.
      if (limit > 0.1f && limit < 1e6f) FCtx.Canvas().SetMiterLimit(limit);
      break;
    }
    case EMR_EXTSELECTCLIPRGN: {
      TEmfRegion rgn;
      if (!ParseRegion(rec, rgn)) break;
      // An empty region is passed as null; any other region is passed as its list of rectangles.
      FCtx.ExtSelectClipRgn(rgn.Empty ? nullptr : &rgn.Rects);
      break;
    }
    default:
      break;
  }
}

// Pens, brushes and fonts of the object table.
void TPdfEnum::ObjectRecord(uint32_t type, plat::TBytes rec) {
  switch (type) {
    case EMR_SELECTOBJECT:
      FCtx.SelectObjectFromIndex(ReadU32(rec, 8));
      break;
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: {
      TEmfPen p;
      if (!ParsePen(rec, p)) break;
      TPdfGdiObject obj;
      obj.Kind = TPdfGdiObjectKind::Pen;
      // For an extended pen the style is masked and the width is read as unsigned before it
      // becomes a float.
      if (type == EMR_CREATEPEN)
        obj.Pen = TPdfGdiPen{false, p.Color, p.Style, static_cast<float>(p.Width)};
      else
        obj.Pen = TPdfGdiPen{false, p.Color, p.Style & 0xF0F, static_cast<float>(static_cast<uint32_t>(p.Width))};
      CreateObject(p.Handle, obj);
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      TEmfBrush b;
      if (!ParseBrush(rec, b)) break;
      TPdfGdiObject obj;
      obj.Kind = TPdfGdiObjectKind::Brush;
      // The hollow flag is set only when the style equals kHollowBrush.
      obj.Brush = TPdfGdiBrush{b.Style == kHollowBrush, b.Color, b.Style};
      CreateObject(b.Handle, obj);
      break;
    }
    case EMR_DELETEOBJECT:
      // Deleting resets the entry to a default object; a handle outside the table is ignored.
      if (TPdfGdiObject* e = FCtx.Objects().Entry(ReadU32(rec, 8))) *e = TPdfGdiObject{};
      break;
    case EMR_EXTCREATEFONTINDIRECTW: {
      TEmfFont f;
      // A font is built only for a handle the table holds, so no font is made just to be dropped.
      if (ParseFont(rec, f) && FCtx.Objects().Entry(f.Handle)) CreateObject(f.Handle, FText.CreateFont(f.Font));
      break;
    }
    default:
      break;
  }
}

// Lines, shapes, paths and filled regions.
void TPdfEnum::DrawRecord(uint32_t type, plat::TBytes rec) {
  TPdfEnumState& s = FCtx.DC();
  switch (type) {
    case EMR_SETPIXELV:
      FPath.SetPixel(PointAt(rec, 8), ReadU32(rec, 16));
      break;
    case EMR_MOVETOEX:
      FPath.MoveTo(PointAt(rec, 8));
      break;
    case EMR_ELLIPSE:
      FPath.Ellipse(ReadRectL(rec, 8));
      break;
    case EMR_RECTANGLE:
      FPath.Rectangle(ReadRectL(rec, 8));
      break;
    case EMR_ROUNDRECT:
      FPath.RoundRect(ReadRectL(rec, 8), TSize{ReadI32(rec, 24), ReadI32(rec, 28)});
      break;
    case EMR_LINETO:
      FPath.LineTo(PointAt(rec, 8));
      break;
    case EMR_POLYDRAW:
    case EMR_POLYDRAW16:
      FPath.PolyDraw(rec);
      break;
    case EMR_BEGINPATH:
      FPath.BeginPath();
      break;
    case EMR_ENDPATH:
      FPath.EndPath();
      break;
    case EMR_CLOSEFIGURE:
      FPath.CloseFigure();
      break;
    case EMR_FILLPATH:
      FPath.FillPath();
      break;
    case EMR_STROKEANDFILLPATH:
      FPath.StrokeAndFillPath();
      break;
    case EMR_STROKEPATH:
      FPath.StrokePath();
      break;
    case EMR_ABORTPATH:
      FPath.AbortPath();
      break;
    case EMR_FILLRGN: {
      TEmfRegion rgn;
      uint32_t brush = 0;
      if (!ParseRegion(rec, rgn, &brush)) break;
      // The region is filled with its own brush; the selected brush stays selected.
      const TPdfGdiBrush selected = s.Brush;
      FCtx.SelectObjectFromIndex(brush);
      FCtx.NeedBrushAndPen();
      FCtx.FillRectangle(Inclusive(rgn.Bounds), true);
      FCtx.DC().Brush = selected;
      break;
    }
    default:
      break;
  }
}

void TPdfEnum::Bitmap(uint32_t type, plat::TBytes rec) {
  TEmfBitmapRecord b;
  // A bitmap record that fails to parse draws nothing.
  if (!ParseBitmap(rec, b)) return;
  switch (type) {
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
      if (b.HasBitmap()) {
        FBitmap.Draw(b, true, false, -1);
      } else if (b.Rop == PATCOPY) {
        // A pattern fill covers its whole width and height (a one-pixel bar stays one
        // pixel high); the rectangle mapping takes one unit off the far edges, for
        // outlines, so they are given one further out.
        int64_t x0 = b.XDest, x1 = int64_t{b.XDest} + b.CxDest, y0 = b.YDest, y1 = int64_t{b.YDest} + b.CyDest;
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        if (x1 > x0 && y1 > y0)
          FCtx.FillRectangle(TRect{plat::SaturateToInt32(x0), plat::SaturateToInt32(y0), plat::SaturateToInt32(x1 + 1),
                                   plat::SaturateToInt32(y1 + 1)},
                             true);
      }
      break;
    case EMR_STRETCHDIBITS:
      // The third argument is true when the world transform flips the y axis (eM22 < 0).
      // TRANSPARENTBLT passes b.Rop where the other records pass -1.
      if (b.HasBitmap()) FBitmap.Draw(b, false, FCtx.DC().WorldTransform.eM22 < 0, -1);
      break;
    case EMR_TRANSPARENTBLT:
      if (b.HasBitmap()) FBitmap.Draw(b, true, false, b.Rop);
      break;
    default:
      break;
  }
}

void TPdfEnum::HandleComment(uint8_t kind, plat::TBytes data) {
  // A comment is a hint for the document structure: whatever goes wrong with one never
  // stops the page.
  try {
    TPdfDocument& doc = FCtx.Doc();
    const TPdfEnumState& s = FCtx.DC();
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    switch (kind) {
      case pgcOutline: {
        // The first byte goes to CreateOutline as its second argument. The rest, trimmed of bytes
        // up to 32 at both ends, is the title, placed at the current position's Y.
        if (data.size() <= 1) break;
        std::string_view title = text.substr(1);
        while (!title.empty() && static_cast<uint8_t>(title.front()) <= 32) title.remove_prefix(1);
        while (!title.empty() && static_cast<uint8_t>(title.back()) <= 32) title.remove_suffix(1);
        doc.CreateOutline(title, data[0], FCtx.Y(s.Position.Y));
        break;
      }
      case pgcBookmark:
        // The whole payload names the bookmark, placed at the current position's Y.
        doc.CreateBookMark(FCtx.Y(s.Position.Y), text);
        break;
      case pgcLink:
      case pgcLinkNoBorder: {
        // The link is kept only with a non-empty target after its 16-byte rectangle. The corners
        // are sorted first, so {50, 40, 10, 20} becomes {10, 20, 50, 40}. The last argument is 1
        // for pgcLink and 0 for pgcLinkNoBorder.
        if (data.size() <= 16) break;
        const TRect r{ReadI32(data, 0), ReadI32(data, 4), ReadI32(data, 8), ReadI32(data, 12)};
        const TRect n{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                      std::max(r.Top, r.Bottom)};
        doc.CreateLink(FCtx.Map().RectToPdfRect(n, true), text.substr(16), abSolid, kind == pgcLink ? 1 : 0);
        break;
      }
      case pgcJpegBitmap:
        // The whole payload goes to FBitmap for the next bitmap drawn.
        FBitmap.NextIsJpeg(data);
        break;
      default:
        break;
    }
  } catch (...) {
  }
}

void PdfRenderMetaFile(TPdfCanvas& canvas, plat::TBytes emf, TSize pixelSize, const TPdfRenderOptions& options,
                       plat::TFontService& fonts) {
  // A canvas without a content stream gets nothing.
  if (!canvas.Contents()) return;
  const int depth = canvas.SaveDepth();
  // Ends whatever the translation left open and closes every q it opened.
  auto close = [&] {
    // PDF allows no graphics-state restore inside a text object, so an open text object is ended
    // first. The restores then return the nesting to the depth it had on entry, whether playback
    // ended normally or threw.
    if (canvas.InTextObject()) canvas.EndText();
    while (canvas.SaveDepth() > depth) canvas.GRestore();
  };
  canvas.GSave();
  try {
    TPdfEnum e(canvas, fonts, options, pixelSize);
    e.Play(emf);
  } catch (...) {
    close();
    throw;
  }
  close();
}
