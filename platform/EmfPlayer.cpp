/*
 * Re-emits a metafile picture's records into a page recording. Play computes a placement from the
 * picture's frame to the target box, opens one page save and clips to the box, then walks the
 * records. Mapping records update a tracked picture DC and become one combined world transform.
 * Saves and restores move the page and picture stacks together; object handles are renumbered
 * through FHandles; clip regions are mapped to page device units; most other records are copied
 * unchanged. Finally the outer save is restored, leftover objects are deleted and the box joins
 * the page bounds.
 */
#include "platform/EmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Numbers.h"

namespace plat {

namespace {

TPoint Apply(const TXForm& x, double px, double py) {
  return TPoint{Round(x.eM11 * px + x.eM21 * py + x.eDx), Round(x.eM12 * px + x.eM22 * py + x.eDy)};
}

TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

}  // namespace

// A hundredth of a millimetre is ten micrometres, hence um / 10; 1920 pixels over 508 mm give 1920
// / 50800. The fallback is 96 pixels per 2540 hundredths (one inch).
double DevicePerHundredthMm(int32_t device, int32_t mm, int32_t um) {
  if (device > 0 && um > 0) return device / (um / 10.0);
  if (device > 0 && mm > 0) return device / (mm * 100.0);
  return 96 / 2540.0;
}

namespace {

bool IsCreate(uint32_t t) {
  return t == EMR_CREATEPEN || t == EMR_CREATEBRUSHINDIRECT || t == EMR_EXTCREATEFONTINDIRECTW ||
         t == EMR_EXTCREATEPEN || t == EMR_CREATEPALETTE || t == EMR_CREATEMONOBRUSH ||
         t == EMR_CREATEDIBPATTERNBRUSHPT;
}

class TPlayer {
 public:
  TPlayer(TEmfRecordingCanvas& page, const TEmfReader& pic, const TRect& dest)
      : FPage(page), FPic(pic), FDest(dest), FPageStart(page.DC()), FPicDC(PictureResolution(pic.Header())) {}

  void Play();

 private:
  // Pixels per inch of the reference device: 1920 pixels over 508 mm give 1920 * 25.4 / 508 = 96.
  static int PictureResolution(const TEmfHeader& h) {
    if (h.Millimeters.cx <= 0 || h.Device.cx <= 0) return 96;
    return std::clamp(Round(h.Device.cx * 25.4 / h.Millimeters.cx), 1, 100000);
  }
  bool ComputePlacement();
  // Rebuilt after every mapping change, so the page always holds the picture's mapping, the
  // placement and the page's starting world transform as one transform.
  void UpdateTransform() { FPage.SetWorldTransform(Combine(Combine(FPicDC.MappingXForm(), FPlace), FPageWorld)); }
  void Mapping(uint32_t type, TBytes rec);
  void Save();
  void Restore(int32_t which);
  void Object(uint32_t type, TBytes rec);
  void Clip(TBytes rec);
  void Copy(TBytes rec, size_t handleOffset = 0, uint32_t handle = 0);
  // The page handle for a picture handle (stock handles pass); 0 when unknown.
  uint32_t MapHandle(uint32_t h) const {
    if (h & ENHMETA_STOCK_OBJECT) return h;
    auto it = FHandles.find(h);
    return it == FHandles.end() ? 0 : it->second;
  }
  TRect PicDeviceToPageDevice(const TRect& r) const;

  TEmfRecordingCanvas& FPage;
  const TEmfReader& FPic;
  TRect FDest;
  TDeviceContext FPageStart;  // the page's state when the play began
  TDeviceContext FPicDC;      // the picture's own mapping state
  TXForm FPlace, FPageWorld;
  std::map<uint32_t, uint32_t> FHandles;  // picture handle -> page handle
  // Picture saves that the page accepted and that are still open; picture restores never go below
  // them.
  int FPicDepth = 0;
};

// The inclusive frame in 0.01 mm is converted to picture device units, then scaled onto FDest with
// its corner moved to FDest's. Example: a frame of 0..2539 at 96/2540 is 96 units wide; a box 192
// wide gives sx = 2, and eDx = Left - fx*sx puts fx on the box's left edge.
bool TPlayer::ComputePlacement() {
  const TEmfHeader& h = FPic.Header();
  const double dppmX = DevicePerHundredthMm(h.Device.cx, h.Millimeters.cx, h.Micrometers.cx);
  const double dppmY = DevicePerHundredthMm(h.Device.cy, h.Millimeters.cy, h.Micrometers.cy);
  double fx = h.Frame.Left * dppmX, fy = h.Frame.Top * dppmY;
  double fw = (static_cast<double>(h.Frame.Right) - h.Frame.Left + 1) * dppmX;
  double fh = (static_cast<double>(h.Frame.Bottom) - h.Frame.Top + 1) * dppmY;
  if (fw <= 0 || fh <= 0) {  // no usable frame: the bounds of what was drawn
    fx = h.Bounds.Left;
    fy = h.Bounds.Top;
    fw = static_cast<double>(h.Bounds.Right) - h.Bounds.Left + 1;
    fh = static_cast<double>(h.Bounds.Bottom) - h.Bounds.Top + 1;
  }
  if (!(fw > 0 && fh > 0) || FDest.IsEmpty()) return false;
  const double sx = FDest.Width() / fw, sy = FDest.Height() / fh;
  FPlace = TXForm{static_cast<float>(sx),
                  0,
                  0,
                  static_cast<float>(sy),
                  static_cast<float>(FDest.Left - fx * sx),
                  static_cast<float>(FDest.Top - fy * sy)};
  FPageWorld = FPageStart.State().WorldTransform;
  return true;
}

void TPlayer::Mapping(uint32_t type, TBytes rec) {
  TDeviceContextState& s = FPicDC.State();
  const TPoint p{ReadI32(rec, 8), ReadI32(rec, 12)};
  const TXForm x{ReadF32(rec, 8),  ReadF32(rec, 12), ReadF32(rec, 16),
                 ReadF32(rec, 20), ReadF32(rec, 24), ReadF32(rec, 28)};
  switch (type) {
    case EMR_SETWINDOWORGEX:
      s.WindowOrg = p;
      break;
    case EMR_SETVIEWPORTORGEX:
      s.ViewportOrg = p;
      break;
    case EMR_SETWINDOWEXTEX:
      // A zero extent is ignored and the previous one kept.
      if (p.X && p.Y) s.WindowExt = TSize{p.X, p.Y};
      break;
    case EMR_SETVIEWPORTEXTEX:
      if (p.X && p.Y) s.ViewportExt = TSize{p.X, p.Y};
      break;
    case EMR_SETMAPMODE:
      if (p.X >= MM_TEXT && p.X <= MM_ANISOTROPIC) s.MapMode = p.X;
      break;
    case EMR_SETWORLDTRANSFORM:
      s.WorldTransform = x;
      break;
    case EMR_MODIFYWORLDTRANSFORM:
      // The mode follows the transform at byte 32; an unknown mode changes nothing and emits no
      // transform.
      switch (ReadU32(rec, 32)) {
        case MWT_IDENTITY:
          s.WorldTransform = TXForm{};
          break;
        case MWT_LEFTMULTIPLY:
          s.WorldTransform = Combine(x, s.WorldTransform);
          break;
        case MWT_RIGHTMULTIPLY:
          s.WorldTransform = Combine(s.WorldTransform, x);
          break;
        case MWT_SET:
          s.WorldTransform = x;
          break;
        default:
          return;
      }
      break;
    default:
      return;
  }
  // A transform that is not finite would poison every coordinate after it.
  const TXForm& w = s.WorldTransform;
  for (float f : {w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy})
    if (!std::isfinite(f)) s.WorldTransform = TXForm{};
  UpdateTransform();
}

void TPlayer::Save() {
  if (FPage.SaveDC() == 0) return;  // the page's stack is full: the save is dropped
  // The picture DC saves only when the page did, so both stacks stay in step.
  FPicDC.SaveDC();
  ++FPicDepth;
}

void TPlayer::Restore(int32_t which) {
  // A negative value counts back, capped at the open saves (64-bit negation avoids overflow for
  // INT32_MIN). A positive one names a depth in the picture's own numbering: FPicDepth 3 and which
  // 2 give 2 levels. Both restores are relative because the page's depths include its own saves.
  int levels = which < 0 ? -static_cast<int64_t>(which) > FPicDepth ? FPicDepth : -which : FPicDepth - which + 1;
  levels = std::clamp(levels, 0, FPicDepth);
  if (levels == 0) return;
  FPage.RestoreDC(-levels);
  FPicDC.RestoreDC(-levels);
  FPicDepth -= levels;
  FPage.ForgetSelection();
}

void TPlayer::Copy(TBytes rec, size_t handleOffset, uint32_t handle) {
  // Otherwise a copy gets the page handle written little-endian over the picture's at that offset.
  if (handleOffset == 0) {
    FPage.Writer().Raw(rec);
    return;
  }
  std::vector<uint8_t> copy(rec.begin(), rec.end());
  for (int i = 0; i < 4; ++i) copy[handleOffset + i] = (handle >> (8 * i)) & 0xFF;
  FPage.Writer().Raw(copy);
}

void TPlayer::Object(uint32_t type, TBytes rec) {
  const uint32_t h = ReadU32(rec, 8);
  if (IsCreate(type)) {
    // Handle 0 and handles beyond the header's declared count are skipped.
    if (h == 0 || h >= FPic.Header().Handles) return;
    auto it = FHandles.find(h);
    if (it != FHandles.end()) {  // re-created on a live slot: the old object goes
      FPage.Writer().Fields(EMR_DELETEOBJECT, {it->second});
      FPage.FreeHandle(it->second);
      FHandles.erase(it);
    }
    uint32_t mapped = FPage.AllocHandle();
    FHandles[h] = mapped;
    Copy(rec, 8, mapped);
    return;
  }
  if (type == EMR_DELETEOBJECT) {
    auto it = FHandles.find(h);
    if (it == FHandles.end()) return;
    FPage.Writer().Fields(EMR_DELETEOBJECT, {it->second});
    FPage.FreeHandle(it->second);
    FHandles.erase(it);
    return;
  }
  // SELECTOBJECT, SELECTPALETTE
  uint32_t mapped = MapHandle(h);
  if (!mapped) return;
  Copy(rec, 8, mapped);
  FPage.ForgetSelection();
}

TRect TPlayer::PicDeviceToPageDevice(const TRect& r) const {
  // Clip rectangles are in picture device units, so only the placement and the page's world
  // transform apply. The page's window-to-viewport mapping follows with its world transform
  // cleared so it is not applied twice; the result is the normalised box of two corners.
  const TXForm toPage = Combine(FPlace, FPageWorld);
  TDeviceContext flat = FPageStart;
  flat.State().WorldTransform = TXForm{};
  TPoint a = flat.LPtoDP(Apply(toPage, r.Left, r.Top)), b = flat.LPtoDP(Apply(toPage, r.Right, r.Bottom));
  return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

void TPlayer::Clip(TBytes rec) {
  TEmfRegion rgn;
  if (!ParseRegion(rec, rgn)) return;
  const TRect box = FPageStart.LPtoDP(FDest);
  std::vector<TRect> rects;
  if (rgn.Empty) {
    rects.push_back(box);  // removing the picture's clip keeps the target box
  } else {
    for (const TRect& r : rgn.Rects) {
      TRect d = Intersect(PicDeviceToPageDevice(r), box);
      if (!d.IsEmpty()) rects.push_back(d);
    }
  }
  uint32_t mode = rgn.Empty ? RGN_COPY : rgn.Mode;
  // When no rectangle survives under RGN_COPY, a zero-size one at the box corner is written so
  // everything is clipped instead of the record carrying no rectangles.
  if (rects.empty() && mode == RGN_COPY) rects.push_back(TRect{box.Left, box.Top, box.Left, box.Top});
  FPage.Writer().ExtSelectClipRgn(mode, rects);
}

void TPlayer::Play() {
  if (!ComputePlacement()) return;
  // With the page stack full nothing could balance the play, so nothing is drawn.
  const int outer = FPage.SaveDC();
  if (outer == 0) return;
  FPage.IntersectClipRect(FDest);
  UpdateTransform();
  for (const TEmfRecordView& r : FPic.Records()) {
    switch (r.Type) {
      case EMR_HEADER:
      case EMR_EOF:
      case EMR_GDICOMMENT:
      case EMR_SETMETARGN:
        break;
      case EMR_SETWINDOWORGEX:
      case EMR_SETWINDOWEXTEX:
      case EMR_SETVIEWPORTORGEX:
      case EMR_SETVIEWPORTEXTEX:
      case EMR_SETMAPMODE:
      case EMR_SETWORLDTRANSFORM:
      case EMR_MODIFYWORLDTRANSFORM:
        Mapping(r.Type, r.Data);
        break;
      case EMR_SCALEVIEWPORTEXTEX:
      case EMR_SCALEWINDOWEXTEX:
        break;  // rare, and not read by the PDF translation
      case EMR_SAVEDC:
        Save();
        break;
      case EMR_RESTOREDC:
        Restore(ReadI32(r.Data, 8));
        break;
      case EMR_SELECTOBJECT:
      case EMR_SELECTPALETTE:
      case EMR_DELETEOBJECT:
        Object(r.Type, r.Data);
        break;
      case EMR_FILLRGN:
      case EMR_FRAMERGN: {
        // The brush handle of a region fill or frame is at byte 28; with an unknown brush the
        // record is dropped.
        uint32_t mapped = MapHandle(ReadU32(r.Data, 28));
        if (mapped) Copy(r.Data, 28, mapped);
        break;
      }
      case EMR_EXTSELECTCLIPRGN:
        Clip(r.Data);
        break;
      case EMR_EXTTEXTOUTA:
      case EMR_EXTTEXTOUTW: {
        std::vector<uint8_t> copy(r.Data.begin(), r.Data.end());
        // The bounds at bytes 8 to 23 become Left 0, Top 0, Right -1, Bottom -1, an empty
        // rectangle.
        const uint32_t empty[4] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
        for (int k = 0; k < 4; ++k)
          for (int i = 0; i < 4; ++i) copy[8 + k * 4 + i] = (empty[k] >> (8 * i)) & 0xFF;
        FPage.Writer().Raw(copy);
        break;
      }
      default:
        if (IsCreate(r.Type))
          Object(r.Type, r.Data);
        else
          Copy(r.Data);
        break;
    }
  }
  // Restoring to the outer save's depth also closes any save the picture left open; leftover
  // objects are deleted only after this.
  FPage.RestoreDC(outer);
  for (const auto& [pic, mapped] : FHandles) {
    FPage.Writer().Fields(EMR_DELETEOBJECT, {mapped});
    FPage.FreeHandle(mapped);
  }
  FHandles.clear();
  TRect bounds = FPageStart.LPtoDP(FDest);
  // Device bounds are inclusive, hence -1 on the right and bottom edges.
  FPage.AddBounds(TRect{bounds.Left, bounds.Top, bounds.Right - 1, bounds.Bottom - 1});
}

}  // namespace

void PlayEmf(TEmfRecordingCanvas& page, const TEmfReader& picture, const TRect& dest) {
  if (page.Finished() || picture.Records().empty()) return;
  TPlayer(page, picture, dest).Play();
}

}  // namespace plat
