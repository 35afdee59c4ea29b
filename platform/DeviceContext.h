// The state of a device context and its SaveDC/RestoreDC stack: colours, background
// mode, text alignment, character extra, mapping (map mode, window and viewport origin
// and extent, world transform), the current position and a clip region kept as a list
// of device rectangles. Pens, brushes and fonts are the canvas's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CanvasXForm.h"
#include "platform/Geometry.h"

namespace plat {

inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
inline constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
                     MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
inline constexpr uint32_t TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
                          TA_BOTTOM = 8, TA_BASELINE = 24;
inline constexpr int ALTERNATE = 1, WINDING = 2;
inline constexpr int GM_COMPATIBLE = 1, GM_ADVANCED = 2;

struct TDeviceContextState {
  uint32_t TextColor = 0x000000;  // 0x00BBGGRR
  int BkMode = OPAQUE;
  uint32_t BkColor = 0xFFFFFF;
  uint32_t TextAlign = TA_LEFT | TA_TOP;
  int32_t CharExtra = 0;
  int MapMode = MM_TEXT;
  int PolyFillMode = ALTERNATE;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt{1, 1}, ViewportExt{1, 1};
  TXForm WorldTransform;
  TPoint Position;
  bool HasClip = false;     // false: nothing is clipped
  std::vector<TRect> Clip;  // device rectangles; empty with HasClip: everything clipped
  int GraphicsMode = GM_COMPATIBLE;
  TPoint BrushOrg;  // device origin of hatched brushes
};

class TDeviceContext {
 public:
  // Open saves allowed at once; the PDF translation keeps 32 states (31 saves).
  static constexpr int kMaxSaveDepth = 31;

  explicit TDeviceContext(int pixelsPerInch = 96) : FPixelsPerInch(pixelsPerInch > 0 ? pixelsPerInch : 96) {}

  TDeviceContextState& State() { return FState; }
  const TDeviceContextState& State() const { return FState; }
  int PixelsPerInch() const { return FPixelsPerInch; }

  // Pushes a copy of the state; gives the new depth (1 for the first save) or 0 when
  // kMaxSaveDepth saves are open.
  int SaveDC();
  // Pops to a saved state: a negative value counts back from the newest save, a
  // positive one names the depth SaveDC returned. False (and nothing changes) when no
  // such save is open.
  bool RestoreDC(int which);
  int Depth() const { return static_cast<int>(FStack.size()); }

  // Logical to device coordinates through the world transform and the mapping.
  TPoint LPtoDP(TPoint p) const;
  TPoint DPtoLP(TPoint p) const;
  // A logical rectangle to a normalised device rectangle.
  TRect LPtoDP(const TRect& r) const;

  // The whole logical-to-device mapping (world transform, then window to viewport) as
  // one affine transform.
  TXForm MappingXForm() const;

  // Intersects the clip with a logical rectangle.
  void IntersectClipRect(const TRect& logical);
  // Replaces the clip by device rectangles; `none` removes clipping.
  void SelectClip(const std::vector<TRect>& device, bool none);
  // Intersects the clip with the union of logical rectangles (none: everything is
  // clipped afterwards).
  void IntersectClipRegion(const std::vector<TRect>& logical);
  // Adds device rectangles to the clip; no clip stays no clip.
  void UnionClipRegion(const std::vector<TRect>& device);
  // Takes a logical rectangle out of the clip; without a clip, out of `surface`
  // (device units).
  void ExcludeClipRect(const TRect& logical, const TRect& surface);
  // A clip of more rectangles than this is replaced by its bounding box, so repeated
  // exclusions and intersections cannot grow it without bound.
  static constexpr size_t kMaxClipRects = 4096;

  // Bounding box of the clip in logical units; the whole device surface of `surface`
  // (device units) when nothing is clipped.
  TRect ClipBox(const TRect& surface) const;

 private:
  void Extents(double& sx, double& sy) const;
  int FPixelsPerInch;
  TDeviceContextState FState;
  std::vector<TDeviceContextState> FStack;
};

}  // namespace plat
