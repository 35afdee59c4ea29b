/*
 * Holds the mutable state of a device context (mapping mode, window and viewport origins and
 * extents, world transform, and a clip kept as device rectangles) with a stack for SaveDC and
 * RestoreDC. A point goes from logical to device space through the world transform first and then
 * the page scale from Extents; DPtoLP runs these steps backwards. Clip operations map logical
 * input to device rectangles once and then work in device space. A list longer than kMaxClipRects
 * collapses to its bounding box, which may clip less than the exact region. HasClip false means no
 * clip; HasClip true with an empty list clips everything.
 */
#include "platform/DeviceContext.h"

#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"

namespace plat {

int TDeviceContext::SaveDC() {
  if (Depth() >= kMaxSaveDepth) return 0;
  FStack.push_back(FState);
  // The first save returns 1.
  return Depth();
}

bool TDeviceContext::RestoreDC(int which) {
  // Negative values count back from the newest save. At depth 3, RestoreDC(-1) restores FStack[2],
  // and RestoreDC(2) restores FStack[1] and drops every newer save, leaving depth 1.
  int target = which < 0 ? Depth() + which : which - 1;  // index of the state to restore
  if (which == 0 || target < 0 || target >= Depth()) return false;
  FState = FStack[static_cast<size_t>(target)];
  FStack.resize(static_cast<size_t>(target));
  return true;
}

// Gives device pixels per logical unit on each axis. The fixed modes negate y so that logical y
// grows upward; at 96 ppi, MM_LOMETRIC gives sx of about 0.378 and sy of about -0.378.
void TDeviceContext::Extents(double& sx, double& sy) const {
  const double ppi = FPixelsPerInch;
  switch (FState.MapMode) {
    case MM_LOMETRIC:
      sx = ppi / 254;
      sy = -sx;
      return;
    case MM_HIMETRIC:
      sx = ppi / 2540;
      sy = -sx;
      return;
    case MM_LOENGLISH:
      sx = ppi / 100;
      sy = -sx;
      return;
    case MM_HIENGLISH:
      sx = ppi / 1000;
      sy = -sx;
      return;
    case MM_TWIPS:
      sx = ppi / 1440;
      sy = -sx;
      return;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
      const TSize& w = FState.WindowExt;
      const TSize& v = FState.ViewportExt;
      // A zero window extent leaves a scale of 1 rather than dividing by zero.
      sx = w.cx ? static_cast<double>(v.cx) / w.cx : 1;
      sy = w.cy ? static_cast<double>(v.cy) / w.cy : 1;
      // Example: window 100x100 and viewport 200x-50 give 2 and -0.5; both axes then take 0.5 and
      // keep their signs, giving 0.5 and -0.5.
      if (FState.MapMode == MM_ISOTROPIC) {
        double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      return;
    }
    default:
      sx = sy = 1;
      return;
  }
}

TPoint TDeviceContext::LPtoDP(TPoint p) const {
  const TXForm& x = FState.WorldTransform;
  // The world transform comes before the page mapping; rounding happens only once, at the end.
  double wx = x.eM11 * p.X + x.eM21 * p.Y + x.eDx, wy = x.eM12 * p.X + x.eM22 * p.Y + x.eDy;
  double sx, sy;
  Extents(sx, sy);
  double dx = (wx - FState.WindowOrg.X) * sx + FState.ViewportOrg.X;
  double dy = (wy - FState.WindowOrg.Y) * sy + FState.ViewportOrg.Y;
  return TPoint{Round(dx), Round(dy)};
}

TXForm TDeviceContext::MappingXForm() const {
  double sx, sy;
  Extents(sx, sy);
  // device = logical * s + (ViewportOrg - WindowOrg * s), the same mapping as LPtoDP but without
  // rounding.
  TXForm page{static_cast<float>(sx),
              0,
              0,
              static_cast<float>(sy),
              static_cast<float>(FState.ViewportOrg.X - FState.WindowOrg.X * sx),
              static_cast<float>(FState.ViewportOrg.Y - FState.WindowOrg.Y * sy)};
  return Combine(FState.WorldTransform, page);
}

TPoint TDeviceContext::DPtoLP(TPoint p) const {
  double sx, sy;
  Extents(sx, sy);
  // Guards a zero scale, which Extents gives when a viewport extent is 0.
  double wx = (p.X - FState.ViewportOrg.X) / (sx ? sx : 1) + FState.WindowOrg.X;
  double wy = (p.Y - FState.ViewportOrg.Y) / (sy ? sy : 1) + FState.WindowOrg.Y;
  const TXForm& x = FState.WorldTransform;
  double det = static_cast<double>(x.eM11) * x.eM22 - static_cast<double>(x.eM12) * x.eM21;
  // A singular world transform cannot be inverted, so the point is returned in world coordinates.
  if (det == 0) return TPoint{Round(wx), Round(wy)};
  wx -= x.eDx;
  wy -= x.eDy;
  return TPoint{Round((wx * x.eM22 - wy * x.eM21) / det), Round((wy * x.eM11 - wx * x.eM12) / det)};
}

TRect TDeviceContext::LPtoDP(const TRect& r) const {
  // Only the two given corners are mapped and then reordered, so Left <= Right still holds when sy
  // is negative.
  TPoint a = LPtoDP(TPoint{r.Left, r.Top}), b = LPtoDP(TPoint{r.Right, r.Bottom});
  return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

namespace {

TRect Intersect(const TRect& a, const TRect& b) {
  // May give a rectangle with Left > Right; every caller tests IsEmpty.
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

}  // namespace

void TDeviceContext::IntersectClipRect(const TRect& logical) {
  TRect d = LPtoDP(logical);
  if (!FState.HasClip) {
    FState.HasClip = true;
    FState.Clip.clear();
    // An empty first rectangle leaves HasClip set with an empty list, which clips everything.
    if (!d.IsEmpty()) FState.Clip.push_back(d);
    return;
  }
  std::vector<TRect> out;
  for (const TRect& r : FState.Clip) {
    TRect i = Intersect(r, d);
    if (!i.IsEmpty()) out.push_back(i);
  }
  FState.Clip = std::move(out);
}

void TDeviceContext::SelectClip(const std::vector<TRect>& device, bool none) {
  FState.HasClip = !none;
  FState.Clip.clear();
  if (none) return;
  for (const TRect& r : device)
    if (!r.IsEmpty()) FState.Clip.push_back(r);
}

namespace {

TRect BoundingBox(const std::vector<TRect>& rects) {
  // Called only from Bound when the list has more than kMaxClipRects entries, so front() always
  // has a rectangle to read.
  TRect box = rects.front();
  for (const TRect& r : rects)
    box = TRect{std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                std::max(box.Bottom, r.Bottom)};
  return box;
}

void Bound(std::vector<TRect>& rects) {
  if (rects.size() > TDeviceContext::kMaxClipRects) rects = {BoundingBox(rects)};
}

// a minus b as up to four rectangles: the bands above and below b, then the parts left
// and right of b between them.
void Subtract(const TRect& a, const TRect& b, std::vector<TRect>& out) {
  TRect i = Intersect(a, b);
  if (i.IsEmpty()) {
    out.push_back(a);
    return;
  }
  // Example: a = (0,0,10,10) and b = (3,3,6,6) give (0,0,10,3), (0,6,10,10), (0,3,3,6) and
  // (6,3,10,6).
  const TRect parts[] = {{a.Left, a.Top, a.Right, i.Top},
                         {a.Left, i.Bottom, a.Right, a.Bottom},
                         {a.Left, i.Top, i.Left, i.Bottom},
                         {i.Right, i.Top, a.Right, i.Bottom}};
  for (const TRect& p : parts)
    if (!p.IsEmpty()) out.push_back(p);
}

}  // namespace

void TDeviceContext::IntersectClipRegion(const std::vector<TRect>& logical) {
  std::vector<TRect> region;
  for (const TRect& r : logical) {
    TRect d = LPtoDP(r);
    if (!d.IsEmpty()) region.push_back(d);
  }
  // An empty logical list leaves the region empty, so the clip becomes empty and clips everything.
  Bound(region);
  if (!FState.HasClip) {
    FState.HasClip = true;
    FState.Clip = std::move(region);
    return;
  }
  std::vector<TRect> out;
  for (const TRect& c : FState.Clip)
    for (const TRect& r : region) {
      TRect i = Intersect(c, r);
      if (!i.IsEmpty()) out.push_back(i);
      // Leaves only the inner loop; the outer loop keeps going, and Bound collapses the result
      // afterwards.
      if (out.size() > kMaxClipRects) break;
    }
  Bound(out);
  FState.Clip = std::move(out);
}

void TDeviceContext::UnionClipRegion(const std::vector<TRect>& device) {
  // No clip already covers the whole surface, and adding rectangles leaves it that way.
  if (!FState.HasClip) return;
  for (const TRect& r : device)
    if (!r.IsEmpty()) FState.Clip.push_back(r);
  Bound(FState.Clip);
}

void TDeviceContext::ExcludeClipRect(const TRect& logical, const TRect& surface) {
  const TRect d = LPtoDP(logical);
  std::vector<TRect> from = FState.HasClip ? FState.Clip : std::vector<TRect>{};
  // Without a clip, the subtraction starts from the surface; if the surface is empty as well, the
  // result clips everything.
  if (!FState.HasClip && !surface.IsEmpty()) from.push_back(surface);
  std::vector<TRect> out;
  for (const TRect& c : from) Subtract(c, d, out);
  Bound(out);
  FState.HasClip = true;
  FState.Clip = std::move(out);
}

TRect TDeviceContext::ClipBox(const TRect& surface) const {
  TRect box = surface;
  if (FState.HasClip) {
    // An empty clip list gives an empty box rather than the surface.
    if (FState.Clip.empty()) return TRect{};
    box = FState.Clip.front();
    for (const TRect& r : FState.Clip)
      box = TRect{std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                  std::max(box.Bottom, r.Bottom)};
  }
  TPoint a = DPtoLP(TPoint{box.Left, box.Top}), b = DPtoLP(TPoint{box.Right, box.Bottom});
  return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

}  // namespace plat
