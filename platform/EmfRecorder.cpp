/*
 * Turns TCanvas calls into EMF records through FWriter. Each state change first lets the base
 * canvas apply it, so the recording follows the canvas state. Pens, brushes and fonts are created
 * lazily by the Ensure methods. Their handles are counted in FRefs: the current selection and each
 * saved selection in FSaved hold one reference each, and EMR_DELETEOBJECT is written when a count
 * falls to zero. Drawing calls widen FBounds in inclusive device units. Finish must come last: it
 * unwinds saves, deletes all objects and has the writer emit the header and EOF, after which every
 * override writes nothing.
 */
#include "platform/EmfRecorder.h"

#include <algorithm>
#include <cstdio>

#include "platform/DibCodec.h"
#include "platform/FontInstance.h"
#include "platform/Numbers.h"
#include "platform/SystemColors.h"

namespace plat {

namespace {

// The two pen flags are OR'ed with the dash style in EXTCREATEPEN, and kHsFDiagonal is the hatch
// value given to CREATEBRUSHINDIRECT. kAcSrcOver is the blend operation byte of ALPHABLEND.
constexpr uint32_t kPsGeometric = 0x00010000, kPsEndcapSquare = 0x00000100, kHsFDiagonal = 2;
constexpr uint8_t kAcSrcOver = 0;

// A stock object is named by setting the ENHMETA_STOCK_OBJECT bit on its index. Such handles are
// never counted in FRefs, which is why Retain and Release skip them.
uint32_t Stock(uint32_t index) { return ENHMETA_STOCK_OBJECT | index; }
bool IsStock(uint32_t h) { return (h & ENHMETA_STOCK_OBJECT) != 0; }

// Any style not listed here, solid included, is recorded as PS_SOLID.
uint32_t PenStyle(TPenStyle s) {
  switch (s) {
    case TPenStyle::psDash:
      return PS_DASH;
    case TPenStyle::psDot:
      return PS_DOT;
    case TPenStyle::psDashDot:
      return PS_DASHDOT;
    case TPenStyle::psDashDotDot:
      return PS_DASHDOTDOT;
    case TPenStyle::psClear:
      return PS_NULL;
    default:
      return PS_SOLID;
  }
}

// Neither input is tested for inversion. AddBounds filters inverted rectangles before calling
// this.
TRect Union(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

}  // namespace

TEmfRecordingCanvas::TEmfRecordingCanvas(TSize size, int pixelsPerInch, TFontService* fonts)
    : TCanvas(size, pixelsPerInch, fonts) {
  // Slot 0 stays reserved because handle 0 means "nothing selected" in TSelection and in the
  // checks of Retain and Release. Real handles start at 1.
  FRefs.push_back(0);
}

TEmfRecordingCanvas::~TEmfRecordingCanvas() = default;

// The lowest free slot is reused before the table grows. For example, with 1 to 3 in use and 2
// freed, the next call returns 2. FMaxHandle only grows, because Finish sizes the header's handle
// count from the largest handle ever used.
uint32_t TEmfRecordingCanvas::AllocHandle() {
  for (uint32_t h = 1; h < FRefs.size(); ++h)
    if (FRefs[h] == 0) {
      FRefs[h] = 1;
      return h;
    }
  FRefs.push_back(1);
  FMaxHandle = static_cast<uint32_t>(FRefs.size() - 1);
  return FMaxHandle;
}

// Frees the slot without writing DELETEOBJECT, for handles whose create and delete records the
// caller writes through Writer().
void TEmfRecordingCanvas::FreeHandle(uint32_t h) {
  if (h > 0 && h < FRefs.size()) FRefs[h] = 0;
}

void TEmfRecordingCanvas::Retain(uint32_t h) {
  if (h && !IsStock(h) && h < FRefs.size()) ++FRefs[h];
}

// The object is deleted only when its last reference goes. Handle 0, stock handles, out-of-range
// handles and handles already at zero write nothing, so a second release is a no-op.
void TEmfRecordingCanvas::Release(uint32_t h) {
  if (!h || IsStock(h) || h >= FRefs.size() || FRefs[h] == 0) return;
  if (--FRefs[h] == 0) FWriter.Fields(EMR_DELETEOBJECT, {h});
}

// Selects `handle` into the slot's place: the new object is selected before the old
// one is released, because an object selected into the context cannot be deleted.
void TEmfRecordingCanvas::Select(uint32_t& slot, uint32_t handle) {
  FWriter.Fields(EMR_SELECTOBJECT, {handle});
  uint32_t old = slot;
  slot = handle;
  Release(old);
}

// The whole requested pen is compared with the one last selected, so drawing again with an
// unchanged pen writes no records. ForgetSelection clears the remembered value and so forces a new
// pen.
void TEmfRecordingCanvas::EnsurePen() {
  const TPen& p = Pen();
  if (FSel.PenValue && *FSel.PenValue == p) return;
  uint32_t h;
  // A clear style or clNone uses the stock NULL_PEN, which needs no handle and is never deleted.
  if (p.Style == TPenStyle::psClear || p.Color == clNone) {
    h = Stock(NULL_PEN);
  } else if (p.Geometric) {
    // EMR_EXTCREATEPEN ([MS-EMF] 2.3.7.9) without a brush bitmap and without style entries.
    h = AllocHandle();
    // Eleven values after type and size make the 52-byte fixed part: the handle; four zero bitmap
    // offsets and sizes; the style; the width, clamped at 0; BS_SOLID; the colour; hatch 0; and
    // zero style entries.
    FWriter.Fields(EMR_EXTCREATEPEN,
                   {h, 0, 0, 0, 0, kPsGeometric | kPsEndcapSquare | PenStyle(p.Style),
                    static_cast<uint32_t>(std::max(p.Width, 0)), BS_SOLID, ColorToRGB(p.Color), 0, 0});
  } else {
    h = AllocHandle();
    // A negative width is recorded as 0.
    FWriter.CreatePen(h, PenStyle(p.Style), std::max(p.Width, 0), ColorToRGB(p.Color));
  }
  Select(FSel.Pen, h);
  FSel.PenValue = p;
}

void TEmfRecordingCanvas::EnsureBrush() {
  const TBrush& b = Brush();
  if (FSel.BrushValue && *FSel.BrushValue == b) return;
  uint32_t h;
  if (b.Style == TBrushStyle::bsClear || b.Color == clNone) {
    h = Stock(NULL_BRUSH);
  } else {
    h = AllocHandle();
    // Only bsFDiagonal becomes a hatched brush. Every other style that is not clear is recorded as
    // solid.
    if (b.Style == TBrushStyle::bsFDiagonal)
      FWriter.CreateBrush(h, BS_HATCHED, ColorToRGB(b.Color, 0xFFFFFF), kHsFDiagonal);
    else
      FWriter.CreateBrush(h, BS_SOLID, ColorToRGB(b.Color, 0xFFFFFF));
  }
  Select(FSel.Brush, h);
  FSel.BrushValue = b;
}

void TEmfRecordingCanvas::EnsureFont() {
  // Fonts have no stock fallback, so each change of the logical font creates and selects a new
  // object.
  if (FSel.FontValue && *FSel.FontValue == Font()) return;
  uint32_t h = AllocHandle();
  FWriter.CreateFont(h, Font());
  Select(FSel.Font, h);
  FSel.FontValue = Font();
}

// Only the remembered values are cleared. The handles in FSel keep their references and are
// released when the next Ensure call replaces them.
void TEmfRecordingCanvas::ForgetSelection() {
  FSel.PenValue.reset();
  FSel.BrushValue.reset();
  FSel.FontValue.reset();
}

// An inverted rectangle (Right < Left or Bottom < Top) adds nothing. The first valid rectangle
// starts the bounds and later ones widen them.
void TEmfRecordingCanvas::AddBounds(const TRect& d) {
  if (d.Right < d.Left || d.Bottom < d.Top) return;
  FBounds = FHasBounds ? Union(FBounds, d) : d;
  FHasBounds = true;
}

// Logical coordinates pass through the DC's current logical-to-device mapping before they are
// merged.
void TEmfRecordingCanvas::AddLogicalBounds(const TRect& logical) { AddBounds(DC().LPtoDP(logical)); }

void TEmfRecordingCanvas::SetTextColor(TColor c) {
  // Each state setter reads the old value, lets the base class store the new one and writes a
  // record only if the stored value changed. Setting the same colour twice therefore yields one
  // record.
  uint32_t old = State().TextColor;
  TCanvas::SetTextColor(c);
  if (Live() && State().TextColor != old) FWriter.Fields(EMR_SETTEXTCOLOR, {State().TextColor});
}

void TEmfRecordingCanvas::SetBkMode(int mode) {
  int old = State().BkMode;
  TCanvas::SetBkMode(mode);
  if (Live() && State().BkMode != old) FWriter.Fields(EMR_SETBKMODE, {static_cast<uint32_t>(State().BkMode)});
}

void TEmfRecordingCanvas::SetBkColor(TColor c) {
  uint32_t old = State().BkColor;
  TCanvas::SetBkColor(c);
  if (Live() && State().BkColor != old) FWriter.Fields(EMR_SETBKCOLOR, {State().BkColor});
}

void TEmfRecordingCanvas::SetTextAlign(uint32_t align) {
  uint32_t old = State().TextAlign;
  TCanvas::SetTextAlign(align);
  // Unlike the colour setters, this record carries the argument as given, not the value the base
  // class stored.
  if (Live() && State().TextAlign != old) FWriter.Fields(EMR_SETTEXTALIGN, {align});
}

void TEmfRecordingCanvas::SetMapMode(int mode) {
  int old = State().MapMode;
  TCanvas::SetMapMode(mode);
  if (Live() && State().MapMode != old) FWriter.Fields(EMR_SETMAPMODE, {static_cast<uint32_t>(mode)});
}

void TEmfRecordingCanvas::SetWindowOrg(TPoint p) {
  TPoint old = State().WindowOrg;
  TCanvas::SetWindowOrg(p);
  if (Live() && !(State().WindowOrg == old)) FWriter.Point(EMR_SETWINDOWORGEX, p);
}

void TEmfRecordingCanvas::SetWindowExt(TSize s) {
  TSize old = State().WindowExt;
  TCanvas::SetWindowExt(s);
  // Extents are written through the point writer, with cx and cy in its x and y fields.
  if (Live() && !(State().WindowExt == old)) FWriter.Point(EMR_SETWINDOWEXTEX, TPoint{s.cx, s.cy});
}

void TEmfRecordingCanvas::SetViewportOrg(TPoint p) {
  TPoint old = State().ViewportOrg;
  TCanvas::SetViewportOrg(p);
  if (Live() && !(State().ViewportOrg == old)) FWriter.Point(EMR_SETVIEWPORTORGEX, p);
}

void TEmfRecordingCanvas::SetViewportExt(TSize s) {
  TSize old = State().ViewportExt;
  TCanvas::SetViewportExt(s);
  if (Live() && !(State().ViewportExt == old)) FWriter.Point(EMR_SETVIEWPORTEXTEX, TPoint{s.cx, s.cy});
}

void TEmfRecordingCanvas::SetWorldTransform(const TXForm& x) {
  TXForm old = State().WorldTransform;
  TCanvas::SetWorldTransform(x);
  if (Live() && !(State().WorldTransform == old)) FWriter.XForm(EMR_SETWORLDTRANSFORM, x);
}

void TEmfRecordingCanvas::ModifyWorldTransform(const TXForm& x, int mode) {
  TCanvas::ModifyWorldTransform(x, mode);
  // There is no change test here: every call whose mode lies in MWT_IDENTITY..MWT_SET is recorded.
  // Other modes reach only the base canvas.
  if (Live() && mode >= MWT_IDENTITY && mode <= MWT_SET)
    FWriter.XForm(EMR_MODIFYWORLDTRANSFORM, x, {static_cast<uint32_t>(mode)});
}

void TEmfRecordingCanvas::IntersectClipRect(const TRect& r) {
  TCanvas::IntersectClipRect(r);
  // The logical rectangle is recorded as given, not converted to device units.
  if (Live()) FWriter.Rect(EMR_INTERSECTCLIPRECT, r);
}

void TEmfRecordingCanvas::SelectClipRect(const TRect* r) {
  TCanvas::SelectClipRect(r);
  if (!Live()) return;
  // Here the clip is recorded in device units as one rectangle. A null rectangle becomes an empty
  // list, which removes the clip.
  if (r)
    FWriter.ExtSelectClipRgn(RGN_COPY, {DC().LPtoDP(*r)});
  else
    FWriter.ExtSelectClipRgn(RGN_COPY, {});
}

// Every region operation records its result as one selection of device rectangles, so
// a reader needs no region arithmetic of its own.
void TEmfRecordingCanvas::RecordClip() {
  if (!Live()) return;
  if (!State().HasClip) {
    // With no clip, an empty list is written, meaning the whole surface is visible.
    FWriter.ExtSelectClipRgn(RGN_COPY, {});
  } else if (State().Clip.empty()) {
    const TRect box = DC().LPtoDP(ClipBox());
    FWriter.ExtSelectClipRgn(RGN_COPY, {TRect{box.Left, box.Top, box.Left, box.Top}});
  } else {
    FWriter.ExtSelectClipRgn(RGN_COPY, State().Clip);
  }
}

void TEmfRecordingCanvas::IntersectClipRegion(const std::vector<TRect>& logical) {
  TCanvas::IntersectClipRegion(logical);
  RecordClip();
}

void TEmfRecordingCanvas::SelectClipRegion(const std::vector<TRect>& device, bool none) {
  TCanvas::SelectClipRegion(device, none);
  RecordClip();
}

void TEmfRecordingCanvas::UnionClipRegion(const std::vector<TRect>& device) {
  // A union while no clip is set cannot widen "everything visible", so the call changes no state
  // and records nothing.
  if (!State().HasClip) return;
  TCanvas::UnionClipRegion(device);
  RecordClip();
}

void TEmfRecordingCanvas::ExcludeClipRect(const TRect& r) {
  TCanvas::ExcludeClipRect(r);
  RecordClip();
}

void TEmfRecordingCanvas::SetBrushOrg(TPoint p) {
  TPoint old = State().BrushOrg;
  TCanvas::SetBrushOrg(p);
  if (Live() && !(State().BrushOrg == old)) FWriter.Point(EMR_SETBRUSHORGEX, p);
}

// EMR_ALPHABLEND ([MS-EMF] 2.3.1.1): a 1 x 1 32-bit source of the colour stretched
// over the destination with constant alpha, so the record stays small for any size.
void TEmfRecordingCanvas::AlphaFill(const TRect& r, TColor color, uint8_t opacity) {
  // Nothing is written for an empty rectangle, clNone or zero opacity.
  if (!Live() || r.IsEmpty() || color == clNone || opacity == 0) return;
  const uint32_t rgb = ColorToRGB(color);
  TRect bounds = DC().LPtoDP(r);
  // The record bounds are inclusive, hence the minus one, while the destination extents stay
  // exclusive widths. With an identity mapping, r = (0, 0, 100, 50) gives extents 100 x 50 and
  // bounds (0, 0, 99, 49).
  bounds.Right -= 1;
  bounds.Bottom -= 1;
  // The subtraction is done in 64 bits so extreme coordinates cannot overflow, and the result is
  // saturated into the 32-bit fields.
  const int64_t cx = static_cast<int64_t>(r.Right) - r.Left, cy = static_cast<int64_t>(r.Bottom) - r.Top;
  TByteWriter w;
  constexpr uint32_t kFixed = 108, kBmi = 40, kBits = 4;
  w.U32(EMR_ALPHABLEND);
  // The record size is 108 + 40 + 4 = 152 bytes, a multiple of 4 as the reader requires.
  w.U32(kFixed + kBmi + kBits);
  for (int32_t v : {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom}) w.I32(v);
  w.I32(r.Left);
  w.I32(r.Top);
  w.I32(SaturateToInt32(cx));
  w.I32(SaturateToInt32(cy));
  w.U8(kAcSrcOver);  // BLENDFUNCTION: operation, flags, constant alpha, alpha format
  w.U8(0);
  w.U8(opacity);
  w.U8(0);
  w.I32(0);  // xSrc, ySrc
  w.I32(0);
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) w.F32(f);  // XformSrc
  w.U32(0);                                                       // BkColorSrc
  w.U32(DIB_RGB_COLORS);
  w.U32(kFixed);  // offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc
  w.U32(kBmi);
  w.U32(kFixed + kBmi);
  w.U32(kBits);
  w.I32(1);  // cxSrc, cySrc
  w.I32(1);
  // BITMAPINFOHEADER of a 1 x 1 32-bit bottom-up DIB, then its one BGRA pixel.
  for (uint32_t v : {kBmi, 1u, 1u}) w.U32(v);
  w.U16(1);
  w.U16(32);
  for (uint32_t v : {0u, kBits, 0u, 0u, 0u, 0u}) w.U32(v);
  // The pixel bytes are taken from bits 16, 8 and 0 of rgb, then alpha 0xFF, so only the constant
  // alpha in BLENDFUNCTION controls opacity.
  w.U8(static_cast<uint8_t>(rgb >> 16));
  w.U8(static_cast<uint8_t>(rgb >> 8));
  w.U8(static_cast<uint8_t>(rgb));
  w.U8(0xFF);
  FWriter.Raw(TBytes(w.Data().data(), w.Data().size()));
  AddBounds(bounds);
}

int TEmfRecordingCanvas::SaveDC() {
  // A result of 0 is treated as a failed save and records nothing.
  int depth = TCanvas::SaveDC();
  if (depth == 0 || !Live()) return depth;
  FWriter.Fields(EMR_SAVEDC, {});
  // The saved state keeps its selected objects alive until it is restored.
  FSaved.push_back(FSel);
  Retain(FSel.Pen);
  Retain(FSel.Brush);
  Retain(FSel.Font);
  return depth;
}

bool TEmfRecordingCanvas::RestoreDC(int which) {
  const int before = DC().Depth();
  if (!TCanvas::RestoreDC(which)) return false;
  if (!Live()) return true;
  // levels is how many states the base class popped. Restoring from depth 3 to depth 1 gives 2,
  // and the record carries -2, the relative form.
  const int levels = before - DC().Depth();
  FWriter.Fields(EMR_RESTOREDC, {static_cast<uint32_t>(-levels)});
  // Every state popped above the restored one drops its references; the restored
  // state's selection becomes current again.
  TSelection current = FSel;
  // Each step releases the selection being dropped, then steps down to the next saved one. The
  // reference taken for a saved selection at SaveDC becomes its reference as current again, so
  // that selection is not released.
  for (int i = 0; i < levels; ++i) {
    Release(current.Pen);
    Release(current.Brush);
    Release(current.Font);
    current = FSaved.back();
    FSaved.pop_back();
  }
  FSel = current;
  return true;
}

void TEmfRecordingCanvas::MoveTo(TPoint p) {
  TCanvas::MoveTo(p);
  if (Live()) FWriter.Point(EMR_MOVETOEX, p);
}

void TEmfRecordingCanvas::LineTo(TPoint p) {
  // The start point is read before the base class moves the current position to p.
  TPoint from = State().Position;
  TCanvas::LineTo(p);
  if (!Live()) return;
  EnsurePen();
  FWriter.Point(EMR_LINETO, p);
  // The segment's box includes both endpoints.
  AddLogicalBounds(TRect{std::min(from.X, p.X), std::min(from.Y, p.Y), std::max(from.X, p.X), std::max(from.Y, p.Y)});
}

void TEmfRecordingCanvas::Rectangle(const TRect& r) {
  if (!Live()) return;
  EnsurePen();
  EnsureBrush();
  FWriter.Rect(EMR_RECTANGLE, r);
  // Rectangle, Ellipse and RoundRect take exclusive right and bottom edges, so the inclusive
  // bounds drop one unit.
  AddLogicalBounds(TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1});
}

void TEmfRecordingCanvas::Ellipse(const TRect& r) {
  if (!Live()) return;
  EnsurePen();
  EnsureBrush();
  FWriter.Rect(EMR_ELLIPSE, r);
  AddLogicalBounds(TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1});
}

void TEmfRecordingCanvas::RoundRect(const TRect& r, TSize corner) {
  if (!Live()) return;
  EnsurePen();
  EnsureBrush();
  // Six 32-bit values, the rectangle then the corner width and height, fill the 32-byte fixed
  // part. The casts keep the bit pattern of negative coordinates.
  FWriter.Fields(EMR_ROUNDRECT,
                 {static_cast<uint32_t>(r.Left), static_cast<uint32_t>(r.Top), static_cast<uint32_t>(r.Right),
                  static_cast<uint32_t>(r.Bottom), static_cast<uint32_t>(corner.cx), static_cast<uint32_t>(corner.cy)});
  AddLogicalBounds(TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1});
}

// Returns the points unchanged. Its effect is to set small, true only when every coordinate fits a
// signed 16-bit value, which selects the 16-bit record form. An empty list leaves small true.
std::vector<TPoint> TEmfRecordingCanvas::Points(const std::vector<TPoint>& pts, bool& small) const {
  small = true;
  for (const TPoint& p : pts)
    if (p.X < INT16_MIN || p.X > INT16_MAX || p.Y < INT16_MIN || p.Y > INT16_MAX) small = false;
  return pts;
}

void TEmfRecordingCanvas::Polygon(const std::vector<TPoint>& points) {
  if (!Live() || points.empty()) return;
  EnsurePen();
  EnsureBrush();
  bool small;
  // The returned copy is discarded; only small is used.
  Points(points, small);
  // The box grows from the first point to cover all points inclusively. It is written in device
  // units as the record's bounds and merged in logical units into the recording's bounds.
  TRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TPoint& p : points) box = Union(box, TRect{p.X, p.Y, p.X, p.Y});
  FWriter.Poly(small ? EMR_POLYGON16 : EMR_POLYGON, DC().LPtoDP(box), points);
  AddLogicalBounds(box);
}

void TEmfRecordingCanvas::Polyline(const std::vector<TPoint>& points) {
  if (!Live() || points.empty()) return;
  EnsurePen();
  bool small;
  Points(points, small);
  TRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TPoint& p : points) box = Union(box, TRect{p.X, p.Y, p.X, p.Y});
  FWriter.Poly(small ? EMR_POLYLINE16 : EMR_POLYLINE, DC().LPtoDP(box), points);
  AddLogicalBounds(box);
}

void TEmfRecordingCanvas::FillRect(const TRect& r) {
  // A clear or clNone brush paints nothing, so no record or bounds are written.
  if (!Live() || r.IsEmpty() || Brush().Style == TBrushStyle::bsClear || Brush().Color == clNone) return;
  EnsureBrush();
  TRect bounds = DC().LPtoDP(r);
  bounds.Right -= 1;
  bounds.Bottom -= 1;
  // PatBlt receives the inclusive device bounds and the logical destination rectangle.
  FWriter.PatBlt(bounds, r);
  AddBounds(bounds);
}

void TEmfRecordingCanvas::ExtTextOut(TPoint p, uint32_t options, const TRect* rect, std::u16string_view text,
                                     const int32_t* dx) {
  // With TA_UPDATECP the text starts at the current position, not p. That position is read before
  // the base call can move it.
  const TPoint start = (State().TextAlign & TA_UPDATECP) ? State().Position : p;
  TCanvas::ExtTextOut(p, options, rect, text, dx);
  if (!Live() || (text.empty() && !rect)) return;
  EnsureFont();
  std::span<const int32_t> advances;
  if (dx) {
    // The caller's array must hold one advance per character.
    advances = {dx, text.size()};
  } else {
    // Measured advances are kept in FAdvances so the span stays valid until the record is written.
    // A count that does not match the text falls back to zero advances.
    FAdvances = TextAdvances(text);
    if (FAdvances.size() != text.size()) FAdvances.assign(text.size(), 0);
    advances = FAdvances;
  }
  int64_t width = 0;
  for (int32_t d : advances) width += d;
  // Bounds: the text cell from the alignment point, exactly as wide as the advances.
  TTextMetric tm;
  // Without metrics, the height is |lfHeight| and the ascent four fifths of it. For example,
  // lfHeight -20 gives height 20 and ascent 16.
  if (!GetTextMetrics(tm)) {
    tm.tmHeight = std::abs(Font().lfHeight);
    tm.tmAscent = tm.tmHeight * 4 / 5;
  }
  const uint32_t align = State().TextAlign;
  int64_t left = start.X;
  // TA_CENTER is tested as a whole mask first because its bits include TA_RIGHT. For example, a
  // centred text 90 units wide at x = 100 starts at 55.
  if ((align & TA_CENTER) == TA_CENTER)
    left -= width / 2;
  else if (align & TA_RIGHT)
    left -= width;
  int32_t top = start.Y;
  // TA_BASELINE contains the TA_BOTTOM bit, so it too is tested first. Baseline text moves up by
  // the ascent and bottom-aligned text by the full height.
  if ((align & TA_BASELINE) == TA_BASELINE)
    top -= tm.tmAscent;
  else if (align & TA_BOTTOM)
    top -= tm.tmHeight;
  TRect logical{SaturateToInt32(left), top, SaturateToInt32(left + width), top + tm.tmHeight};
  TRect bounds = DC().LPtoDP(logical);
  // The edges are made inclusive only when the box has extent, so a zero-width text keeps a valid
  // one-point box.
  if (bounds.Right > bounds.Left) bounds.Right -= 1;
  if (bounds.Bottom > bounds.Top) bounds.Bottom -= 1;
  // ETO_OPAQUE paints the whole rectangle, so it joins the bounds even where it is wider than the
  // text.
  if (rect && (options & ETO_OPAQUE)) bounds = Union(bounds, DC().LPtoDP(*rect));
  FWriter.ExtTextOutW(bounds, p, options, rect ? *rect : TRect{}, text, advances);
  AddBounds(bounds);
}

void TEmfRecordingCanvas::StretchDraw(const TRect& dest, const TBitmap& bmp) {
  if (!Live() || bmp.Empty() || dest.IsEmpty()) return;
  TByteWriter info, bits;
  WriteDib(bmp, info, bits);
  TRect bounds = DC().LPtoDP(dest);
  bounds.Right -= 1;
  bounds.Bottom -= 1;
  // The whole bitmap from (0, 0) is stretched over the destination.
  FWriter.StretchDIBits(bounds, dest, 0, 0, bmp.Width(), bmp.Height(), info.Data(), bits.Data());
  AddBounds(bounds);
}

void TEmfRecordingCanvas::GdiComment(TBytes data) {
  if (Live()) FWriter.GdiComment(data);
}

std::vector<uint8_t> TEmfRecordingCanvas::Finish() {
  // A second call returns an empty vector and writes nothing.
  if (FFinished) return {};
  if (DC().Depth() > 0) RestoreDC(1);
  // Deselect every object so that all can be deleted.
  if (FSel.Pen) Select(FSel.Pen, Stock(BLACK_PEN));
  if (FSel.Brush) Select(FSel.Brush, Stock(WHITE_BRUSH));
  if (FSel.Font) Select(FSel.Font, Stock(SYSTEM_FONT));
  // Each slot still counted is forced to one reference and released, so each gets exactly one
  // DELETEOBJECT before EOF.
  for (uint32_t h = 1; h < FRefs.size(); ++h)
    if (FRefs[h]) {
      FRefs[h] = 1;
      Release(h);
    }
  // FFinished is set only after the restore above, because RestoreDC records nothing once Live()
  // is false.
  FFinished = true;
  const int ppi = DC().PixelsPerInch();
  const TSize size = Size();
  // The frame is in hundredths of a millimetre, inclusive. For example, 960 pixels at 96 ppi gives
  // 25400, so the right edge is 25399.
  TRect frame{0, 0, MulDiv(size.cx, 2540, ppi) - 1, MulDiv(size.cy, 2540, ppi) - 1};
  // With the same numbers, mm is 960 * 254 / 960 = 254, and um below is 960 * 25400 / 96 = 254000.
  TSize mm{MulDiv(size.cx, 254, ppi * 10), MulDiv(size.cy, 254, ppi * 10)};
  TRect bounds = FHasBounds ? FBounds : TRect{0, 0, -1, -1};
  TSize um{MulDiv(size.cx, 25400, ppi), MulDiv(size.cy, 25400, ppi)};
  // The handle count is the largest handle plus the reserved slot 0, capped at 0xFFFF to fit the
  // 16-bit header field.
  return FWriter.Finish(bounds, frame, static_cast<uint16_t>(std::min<uint32_t>(FMaxHandle + 1, 0xFFFF)), size, mm, um);
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose always runs and its failure also counts, since buffered data may only reach the file at
  // close.
  ok = std::fclose(f) == 0 && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace plat
