// Logical metafile coordinates to PDF points: the scale and offset parts of the world
// transform, then window-to-viewport scaling by map mode, the device scale (72 / screen
// resolution) and the page flip (PDF y grows upwards).
//
//   X(x) = W2V(WorldFactorX * x + WorldOffsetX) * DevScaleX + OffsetXDef
//   Y(y) = PageHeight - OffsetYDef - W2V(WorldFactorY * y + WorldOffsetY) * DevScaleY
//   W2V(x) = (x - WinOrg.x) * ViewSize.cx / WinSize.cx + ViewOrg.x
//
// A zero window extent divides nothing: that axis is then mapped without scaling.
#pragma once

#include "pdf/PdfDocument.h"
#include "pdf/PdfGdiState.h"

class TPdfGdiMapping {
 public:
  double Factor = 0.75;  // 72 / ScreenLogPixels
  double FactorX = 1, FactorY = 1;
  double OffsetXDef = 0, OffsetYDef = 0;
  double WorldFactorX = 1, WorldFactorY = 1, WorldOffsetX = 0, WorldOffsetY = 0;
  double DevScaleX = 0.75, DevScaleY = 0.75;
  TSize WinSize{1, 1}, ViewSize{1, 1};
  TPoint WinOrg, ViewOrg;
  int32_t MappingMode = 1;
  TPoint PrinterPxPerInch{300, 300};
  double PageHeight = 0;

  // Recomputes the window and viewport part from a state (map-mode table) and, with a
  // transform, updates the state's world transform by `mode` (1 identity, 2 transform
  // x current, 3 current x transform, 4 replace) before taking its factors.
  void ScaleMatrix(TPdfEnumState& state, const plat::TXForm* transform, int mode);

  double WindowToViewportX(double x) const;
  double WindowToViewportY(double y) const;
  double LogicalToPdfX(double x) const;
  double LogicalToPdfY(double y) const;
  // Right and bottom edges are exclusive; with `normalize` left <= right and
  // top <= bottom (top is then the lower PDF ordinate).
  TPdfRect RectToPdfRect(const TRect& r, bool normalize) const;
  // The normalised rectangle as a box (left, lower edge, width, height).
  TPdfBox RectToPdfBox(const TRect& r) const;
};
