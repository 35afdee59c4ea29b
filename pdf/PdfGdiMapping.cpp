#include "pdf/PdfGdiMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Numbers.h"

namespace {

int32_t Times(int32_t v, int32_t k) { return plat::SaturateToInt32(int64_t{v} * k); }

// The isotropic rule: the larger of the two absolute ratios view / window is reduced to
// the smaller one by recomputing that view extent, never 0.
void MakeIsotropic(TSize& view, const TSize& win) {
  if (win.cx == 0 || win.cy == 0) return;
  const double rx = std::abs(static_cast<double>(view.cx) / win.cx);
  const double ry = std::abs(static_cast<double>(view.cy) / win.cy);
  auto fit = [](double ratio, int32_t other, int32_t old) {
    int32_t v = plat::SaturateToInt32(static_cast<int64_t>(std::trunc(ratio * other + 0.5)));
    if (v == 0) v = old < 0 ? -1 : 1;
    return v;
  };
  if (rx > ry) {
    view.cx = fit(ry, win.cx, view.cx);
  } else if (ry > rx) {
    view.cy = fit(rx, win.cy, view.cy);
  }
}

}  // namespace

void TPdfGdiMapping::ScaleMatrix(TPdfEnumState& s, const plat::TXForm* transform, int mode) {
  WinSize = s.WinSize;
  ViewSize = s.ViewSize;
  WinOrg = s.WinOrg;
  ViewOrg = s.ViewOrg;
  MappingMode = s.MapMode;
  const TSize printer{PrinterPxPerInch.X, -PrinterPxPerInch.Y};
  switch (s.MapMode) {
    case 1:
      ViewSize = TSize{1, 1};
      WinSize = TSize{1, 1};
      break;
    case 2:
      ViewSize = printer;
      WinSize = TSize{Times(s.WinSize.cx, 10), Times(s.WinSize.cy, 10)};
      break;
    case 3:
      ViewSize = printer;
      WinSize = TSize{Times(s.WinSize.cx, 100), Times(s.WinSize.cy, 100)};
      break;
    case 4:
    case 5:
    case 6: {
      const int32_t k = s.MapMode == 4 ? 1000 : s.MapMode == 5 ? 10000 : 14400;
      ViewSize = printer;
      WinSize = TSize{plat::MulDiv(k, s.WinSize.cx, 254), plat::MulDiv(k, s.WinSize.cy, 254)};
      break;
    }
    case 7:
      ViewSize = printer;
      WinSize = TSize{Times(s.WinSize.cx, 10), Times(s.WinSize.cy, 10)};
      MakeIsotropic(ViewSize, WinSize);
      break;
    default:
      break;
  }
  FactorX = WinSize.cx == 0 ? 1 : std::abs(static_cast<double>(ViewSize.cx) / WinSize.cx);
  FactorY = WinSize.cy == 0 ? 1 : std::abs(static_cast<double>(ViewSize.cy) / WinSize.cy);
  if (transform) {
    switch (mode) {
      case plat::MWT_IDENTITY:
        s.WorldTransform = plat::TXForm{};
        break;
      case plat::MWT_LEFTMULTIPLY:
        s.WorldTransform = plat::Combine(*transform, s.WorldTransform);
        break;
      case plat::MWT_RIGHTMULTIPLY:
        s.WorldTransform = plat::Combine(s.WorldTransform, *transform);
        break;
      case plat::MWT_SET:
        s.WorldTransform = *transform;
        break;
      default:
        break;
    }
  }
  auto finite = [](float v, double fallback) { return std::isfinite(v) ? static_cast<double>(v) : fallback; };
  WorldFactorX = finite(s.WorldTransform.eM11, 1);
  WorldFactorY = finite(s.WorldTransform.eM22, 1);
  WorldOffsetX = finite(s.WorldTransform.eDx, 0);
  WorldOffsetY = finite(s.WorldTransform.eDy, 0);
}

double TPdfGdiMapping::WindowToViewportX(double x) const {
  const double d = x - WinOrg.X;
  return (WinSize.cx == 0 ? d : d * ViewSize.cx / WinSize.cx) + ViewOrg.X;
}

double TPdfGdiMapping::WindowToViewportY(double y) const {
  const double d = y - WinOrg.Y;
  return (WinSize.cy == 0 ? d : d * ViewSize.cy / WinSize.cy) + ViewOrg.Y;
}

// The world transform maps logical (world) space to page space; the window and viewport
// then map page space to the device, as the recording device context does. Applying the
// window origin first would scale it by the world factors: a picture played at another
// size than its frame would move by the page's window origin times that factor.
double TPdfGdiMapping::LogicalToPdfX(double x) const {
  return WindowToViewportX(WorldFactorX * x + WorldOffsetX) * DevScaleX + OffsetXDef;
}

double TPdfGdiMapping::LogicalToPdfY(double y) const {
  return PageHeight - OffsetYDef - WindowToViewportY(WorldFactorY * y + WorldOffsetY) * DevScaleY;
}

TPdfRect TPdfGdiMapping::RectToPdfRect(const TRect& r, bool normalize) const {
  TPdfRect p;
  p.Left = LogicalToPdfX(r.Left);
  p.Right = LogicalToPdfX(static_cast<double>(r.Right) - 1);
  p.Top = LogicalToPdfY(r.Top);
  p.Bottom = LogicalToPdfY(static_cast<double>(r.Bottom) - 1);
  if (normalize) {
    if (p.Left > p.Right) std::swap(p.Left, p.Right);
    if (p.Top > p.Bottom) std::swap(p.Top, p.Bottom);
  }
  return p;
}

TPdfBox TPdfGdiMapping::RectToPdfBox(const TRect& r) const {
  const TPdfRect p = RectToPdfRect(r, true);
  return TPdfBox{p.Left, p.Top, p.Right - p.Left, p.Bottom - p.Top};
}
