/*
 * Turns the drawing records of a metafile into path operators on the canvas, with each point
 * mapped through the context's X and Y. A drawing record sets the pen (and brush) through the
 * context, builds its figure, and paints it at once unless a BEGINPATH bracket is open; inside a
 * bracket the path operators paint it at the end. The current position and the Moved flag in the
 * state tie MoveTo, LineTo and the "to" records together: a figure continues from the position
 * unless a move already started it. PolyDraw and GradientFill read raw record bytes only after
 * checking the lengths.
 */
#include "pdf/PdfGdiPath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6;

// Orders the corners so that Left <= Right and Top <= Bottom. For example, (10,5,2,1) becomes
// (2,1,10,5).
TRect Normalized(const TRect& r) {
  return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
}

}  // namespace

// Each point is mapped when the call is made, so a later ScaleMatrix does not move points already
// written.
void TPdfGdiPath::M(TPoint p) { C.Canvas().MoveTo(C.X(p.X), C.Y(p.Y)); }
void TPdfGdiPath::L(TPoint p) { C.Canvas().LineTo(C.X(p.X), C.Y(p.Y)); }
void TPdfGdiPath::Curve(const TPoint& a, const TPoint& b, const TPoint& c) {
  C.Canvas().CurveToC(C.X(a.X), C.Y(a.Y), C.X(b.X), C.Y(b.Y), C.X(c.X), C.Y(c.Y));
}

void TPdfGdiPath::Poly(uint32_t type, const plat::TEmfPoly& poly) {
  using namespace plat;
  // Every handler reads Points[0] or Points.back(), so an empty point list is dropped here.
  // Unknown record types do nothing.
  if (poly.Points.empty()) return;
  switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16:
      PolyBezier(poly.Points, false);
      break;
    case EMR_POLYGON:
    case EMR_POLYGON16:
      Polygon(poly.Points);
      break;
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
      Polyline(poly.Points);
      break;
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
      PolyBezier(poly.Points, true);
      break;
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
      PolylineTo(poly.Points);
      break;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16:
      PolyPoly(poly, false);
      break;
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
      PolyPoly(poly, true);
      break;
    default:
      break;
  }
}

void TPdfGdiPath::PolyBezier(const std::vector<TPoint>& pts, bool to) {
  TPdfEnumState& s = C.DC();
  if (!s.Pen.Null) C.NeedPen();
  size_t i = 0;
  // The plain form starts at its first point. The "to" form continues from the current position
  // and moves there only when neither a path nor a move has already placed the pen.
  if (!to) {
    M(pts[0]);
    i = 1;
  } else if (!C.InPath && !s.Moved) {
    M(s.Position);
  }
  // Points come in threes: two control points and an end point. One or two leftover points draw no
  // curve; for example, 7 points in the "to" form draw two curves.
  for (; i + 3 <= pts.size(); i += 3) Curve(pts[i], pts[i + 1], pts[i + 2]);
  s.Position = pts.back();
  C.FinishFigure();
}

void TPdfGdiPath::Polygon(const std::vector<TPoint>& pts) {
  TPdfEnumState& s = C.DC();
  // With both a null pen and a null brush there is nothing to paint, so no path is built.
  if (s.Brush.Null && s.Pen.Null) return;
  C.NeedBrushAndPen();
  M(pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) L(pts[i]);
  s.Position = pts.back();
  s.Moved = false;
  // Closing before painting makes the stroke join the last point back to the first.
  C.Canvas().Closepath();
  C.FlushPenBrush();
}

void TPdfGdiPath::Polyline(const std::vector<TPoint>& pts) {
  TPdfEnumState& s = C.DC();
  if (s.Brush.Null && s.Pen.Null) return;
  C.NeedPen();
  M(pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) L(pts[i]);
  s.Position = pts.back();
  s.Moved = false;
  if (s.Pen.Null)
    C.Canvas().NewPath();
  else
    C.Canvas().Stroke();
}

void TPdfGdiPath::PolylineTo(const std::vector<TPoint>& pts) {
  TPdfEnumState& s = C.DC();
  if (!s.Pen.Null) C.NeedPen();
  // Outside a path a fresh path is started, beginning at the current position unless a move
  // already placed the pen.
  if (!C.InPath) {
    C.Canvas().NewPath();
    if (!s.Moved) M(s.Position);
  }
  for (const TPoint& p : pts) L(p);
  s.Position = pts.back();
  C.FinishFigure();
}

void TPdfGdiPath::PolyPoly(const plat::TEmfPoly& poly, bool closed) {
  TPdfEnumState& s = C.DC();
  C.NeedBrushAndPen();
  if (!C.InPath) C.Canvas().NewPath();
  size_t at = 0;
  // Counts split Points into figures laid end to end, and zero counts are skipped. Closed figures
  // get an explicit line back to their first point rather than a Closepath.
  for (uint32_t count : poly.Counts) {
    if (count == 0) continue;
    const TPoint first = poly.Points[at];
    M(first);
    s.Position = first;
    for (uint32_t i = 1; i < count; ++i) {
      L(poly.Points[at + i]);
      s.Position = poly.Points[at + i];
    }
    if (closed) L(first);
    at += count;
  }
  s.Moved = false;
  // Open figures, or figures with a null brush, are only stroked, or discarded when the pen is
  // null too. Closed, filled figures take their fill rule from the state.
  if (!closed || s.Brush.Null) {
    if (s.Pen.Null)
      C.Canvas().NewPath();
    else
      C.Canvas().Stroke();
    return;
  }
  FillMode(!s.Pen.Null);
}

// Fills the path by the polygon fill mode (1: alternate, even-odd), stroking too when
// asked.
void TPdfGdiPath::FillMode(bool stroke) {
  // Any value other than 1 is filled with the nonzero rule.
  const bool alternate = C.DC().PolyFillMode == 1;
  if (stroke) {
    if (alternate)
      C.Canvas().EofillStroke();
    else
      C.Canvas().FillStroke();
  } else if (alternate) {
    C.Canvas().EoFill();
  } else {
    C.Canvas().Fill();
  }
}

// Each point goes by its type byte; bit 0 closes the figure back to the point where
// it started.
void TPdfGdiPath::PolyDraw(plat::TBytes rec) {
  using namespace plat;
  // The first word is the record type. The point count sits at byte 24 and the points start at
  // byte 28, 4 bytes each in the 16-bit form and 8 otherwise, followed by one type byte per point.
  const bool small = ReadU32(rec, 0) == EMR_POLYDRAW16;
  const uint32_t n = ReadU32(rec, 24);
  const size_t ptSize = small ? 4 : 8;
  // For example, n 3 in the 16-bit form needs 3*5 = 15 bytes after offset 28. A zero count or a
  // shorter record draws nothing.
  if (n == 0 || !Fits(rec.size(), 28, uint64_t{n} * (ptSize + 1))) return;
  auto point = [&](uint32_t i) {
    const size_t o = 28 + i * ptSize;
    return small ? TPoint{ReadI16(rec, o), ReadI16(rec, o + 2)} : TPoint{ReadI32(rec, o), ReadI32(rec, o + 4)};
  };
  auto type = [&](uint32_t i) { return rec[28 + n * ptSize + i]; };
  TPdfEnumState& s = C.DC();
  if (!s.Pen.Null) C.NeedPen();
  TPoint last = s.Position;
  // open tells whether the figure already has a start point; a line or curve without one moves to
  // the current position first.
  bool open = C.InPath || s.Moved;
  for (uint32_t i = 0; i < n;) {
    const uint8_t t = type(i) & ~PT_CLOSEFIGURE;
    const TPoint p = point(i);
    if (t == PT_MOVETO) {
      M(p);
      s.Position = p;
      last = p;
      open = true;
      ++i;
    } else if (t == PT_LINETO) {
      if (!open) M(s.Position);
      open = true;
      L(p);
      last = p;
      // The closing flag draws back to s.Position, which still holds the figure's start (the last
      // move or close point). The closing point then becomes the new position.
      if (type(i) & PT_CLOSEFIGURE) {
        L(s.Position);
        s.Position = p;
      }
      ++i;
    } else if (t == PT_BEZIERTO && i + 3 <= n) {
      if (!open) M(s.Position);
      open = true;
      Curve(p, point(i + 1), point(i + 2));
      last = point(i + 2);
      if (type(i + 2) & PT_CLOSEFIGURE) {
        L(s.Position);
        s.Position = last;
      }
      i += 3;
    } else {
      break;
    }
  }
  s.Position = last;
  // When nothing was drawn, no figure is finished and only Moved is cleared.
  if (open)
    C.FinishFigure();
  else
    s.Moved = false;
}

void TPdfGdiPath::MoveTo(TPoint p) {
  TPdfEnumState& s = C.DC();
  s.Position = p;
  // Inside a path the move is written at once. Outside, only the position is kept, and the next
  // line writes its own move.
  if (C.InPath) {
    M(p);
    s.Moved = true;
  } else {
    s.Moved = false;
  }
}

// Outside a path bracket a line is painted at once ("S", or "n" with a null pen), so
// the next line starts its own figure at the current position.
void TPdfGdiPath::LineTo(TPoint p) {
  TPdfEnumState& s = C.DC();
  C.NeedPen();
  if (!C.InPath && !s.Moved) M(s.Position);
  L(p);
  s.Position = p;
  s.Moved = false;
  if (!C.InPath) C.FinishFigure();
}

void TPdfGdiPath::SetPixel(TPoint p, uint32_t color) {
  TPdfEnumState& s = C.DC();
  TPdfCanvas& cv = C.Canvas();
  // One logical unit wide in the pixel's colour, inside its own q/Q so that the pen's
  // width and colour come back by themselves.
  cv.GSave();
  // The dot is drawn one logical unit wide; for example, WorldFactorX 1, DevScaleX 0.75 and
  // FactorX 4 give 3 points. These writes bypass the context caches, which is why the
  // GSave/GRestore pair must enclose them.
  if (s.Pen.Width != 1) cv.SetLineWidth(std::abs(C.Map().WorldFactorX * C.Map().DevScaleX * C.Map().FactorX));
  if ((color & 0xFFFFFF) != (s.Pen.Color & 0xFFFFFF)) cv.SetRGBStrokeColor(static_cast<TColor>(color & 0xFFFFFF));
  s.Position = p;
  cv.Rectangle(C.X(p.X), C.Y(p.Y), 0, 0);
  cv.Stroke();
  cv.GRestore();
  s.Moved = false;
}

void TPdfGdiPath::Ellipse(const TRect& r) {
  C.NeedBrushAndPen();
  const TPdfBox b = C.Map().RectToPdfBox(r);
  C.Canvas().Ellipse(b.Left, b.Top, b.Width, b.Height);
  C.FlushPenBrush();
}

void TPdfGdiPath::Rectangle(const TRect& r) {
  C.NeedBrushAndPen();
  const TPdfBox b = C.Map().RectToPdfBox(r);
  C.Canvas().Rectangle(b.Left, b.Top, b.Width, b.Height);
  C.FlushPenBrush();
}

void TPdfGdiPath::RoundRect(const TRect& r, TSize corner) {
  const TRect n = Normalized(r);
  C.NeedBrushAndPen();
  // The logical rectangle is normalised but not normalised again after mapping. The vertical
  // corner extent is negated like PDF heights; for example, corner cy 10 with factors 1 and 0.75
  // gives -7.5.
  const TPdfRect p = C.Map().RectToPdfRect(n, false);
  const TPdfGdiMapping& m = C.Map();
  C.Canvas().RoundRect(p.Left, p.Top, p.Right, p.Bottom, corner.cx * m.WorldFactorX * m.DevScaleX,
                       corner.cy * -(m.WorldFactorY * m.DevScaleY));
  C.FlushPenBrush();
}

void TPdfGdiPath::BeginPath() {
  TPdfEnumState& s = C.DC();
  C.Canvas().NewPath();
  C.InPath = true;
  // A path opens at the current position unless a move already placed the pen, and Moved then
  // records that this start is written.
  if (!s.Moved) {
    M(s.Position);
    s.Moved = true;
  }
}

void TPdfGdiPath::EndPath() { C.InPath = false; }

void TPdfGdiPath::CloseFigure() { C.Canvas().Closepath(); }

void TPdfGdiPath::FillPath() {
  TPdfEnumState& s = C.DC();
  // Only the brush colour is written before filling, and a null brush discards the path. Either
  // way the bracket ends.
  if (!s.Brush.Null) {
    C.SetFillColor(s.Brush.Color);
    C.Canvas().Fill();
  } else {
    C.Canvas().NewPath();
  }
  C.InPath = false;
}

void TPdfGdiPath::StrokeAndFillPath() {
  TPdfEnumState& s = C.DC();
  // A brush fills by the polygon fill mode and also strokes when the pen is not null. A pen alone
  // strokes, and with neither the path is discarded.
  if (!s.Brush.Null) {
    C.NeedPen();
    C.SetFillColor(s.Brush.Color);
    FillMode(!s.Pen.Null);
  } else if (!s.Pen.Null) {
    C.NeedPen();
    C.Canvas().Stroke();
  } else {
    C.Canvas().NewPath();
  }
  C.InPath = false;
}

void TPdfGdiPath::StrokePath() {
  TPdfEnumState& s = C.DC();
  if (!s.Pen.Null) {
    C.NeedPen();
    C.Canvas().Stroke();
  } else {
    C.Canvas().NewPath();
  }
  C.InPath = false;
}

void TPdfGdiPath::AbortPath() {
  C.Canvas().NewPath();
  C.InPath = false;
}

// No shading is produced: rectangles are filled with their first vertex's colour,
// triangles with their first vertex's colour (each 16-bit channel's high byte).
void TPdfGdiPath::GradientFill(plat::TBytes rec) {
  using namespace plat;
  // Vertices start at byte 36, 16 bytes each: x and y, then 16-bit channels from byte 8. They are
  // followed by nShapes index groups, three indices for mode 2 and two otherwise.
  const uint32_t nVer = ReadU32(rec, 24), nShapes = ReadU32(rec, 28), mode = ReadU32(rec, 32);
  const uint64_t per = mode == 2 ? 12 : 8;
  // Both tables must fit in the record. A mode above 2 skips every shape.
  if (nVer == 0 || !Fits(rec.size(), 36, uint64_t{nVer} * 16) ||
      !Fits(rec.size(), 36 + uint64_t{nVer} * 16, nShapes * per))
    return;
  auto vertex = [&](uint32_t i) { return TPoint{ReadI32(rec, 36 + i * 16u), ReadI32(rec, 40 + i * 16u)}; };
  auto color = [&](uint32_t i) {
    const size_t o = 44 + i * 16u;
    // Each channel keeps its high byte; for example, 0xFF00 gives 0xFF and 0x80FF gives 0x80.
    return RGB(ReadU16(rec, o) >> 8, ReadU16(rec, o + 2) >> 8, ReadU16(rec, o + 4) >> 8);
  };
  const size_t shapes = 36 + static_cast<size_t>(nVer) * 16;
  C.Canvas().NewPath();
  for (uint32_t k = 0; k < nShapes; ++k) {
    const size_t o = shapes + k * per;
    if (mode == 2) {
      const uint32_t a = ReadU32(rec, o), b = ReadU32(rec, o + 4), c = ReadU32(rec, o + 8);
      // An out-of-range index skips that shape alone.
      if (a >= nVer || b >= nVer || c >= nVer) continue;
      C.SetFillColor(color(a));
      M(vertex(a));
      L(vertex(b));
      L(vertex(c));
      L(vertex(a));
    } else if (mode <= 1) {
      const uint32_t a = ReadU32(rec, o), b = ReadU32(rec, o + 4);
      if (a >= nVer || b >= nVer) continue;
      // The two vertices are opposite corners; for example, (0,0) and (10,5) trace (0,0), (0,5),
      // (10,5), (10,0).
      const TPoint ul = vertex(a), lr = vertex(b);
      C.SetFillColor(color(a));
      M(ul);
      L(TPoint{ul.X, lr.Y});
      L(lr);
      L(TPoint{lr.X, ul.Y});
    } else {
      continue;
    }
    // Each shape is closed and filled on its own, so it gets its own colour.
    C.Canvas().Closepath();
    C.Canvas().Fill();
  }
}
