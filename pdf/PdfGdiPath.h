// Lines, polygons, Bézier curves, shapes, path brackets and gradient fills of a
// metafile written as PDF path operators through the shared translation context.
//
// Every figure ends with a painting operator ("S", "f", "B", ... or "n") unless a
// path bracket (BEGINPATH ... ENDPATH) is open, so no text or image operator ever
// follows an unfinished path.
#pragma once

#include "pdf/PdfGdiContext.h"
#include "platform/EmfRecords.h"

class TPdfGdiPath {
 public:
  explicit TPdfGdiPath(TPdfGdiContext& ctx) : C(ctx) {}

  // The poly records (POLYBEZIER ... POLYPOLYGON16) by their record type.
  void Poly(uint32_t type, const plat::TEmfPoly& poly);
  void PolyDraw(plat::TBytes rec);
  void MoveTo(TPoint p);
  void LineTo(TPoint p);
  void SetPixel(TPoint p, uint32_t color);
  void Ellipse(const TRect& r);
  void Rectangle(const TRect& r);
  void RoundRect(const TRect& r, TSize corner);
  void BeginPath();
  void EndPath();
  void CloseFigure();
  void FillPath();
  void StrokeAndFillPath();
  void StrokePath();
  void AbortPath();
  void GradientFill(plat::TBytes rec);

 private:
  void M(TPoint p);
  void L(TPoint p);
  void Curve(const TPoint& a, const TPoint& b, const TPoint& c);
  void Polygon(const std::vector<TPoint>& pts);
  void Polyline(const std::vector<TPoint>& pts);
  void PolyBezier(const std::vector<TPoint>& pts, bool to);
  void PolylineTo(const std::vector<TPoint>& pts);
  void PolyPoly(const plat::TEmfPoly& poly, bool closed);
  void FillMode(bool stroke);

  TPdfGdiContext& C;
};
