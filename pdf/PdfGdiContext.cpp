/*
 * Holds the shared state of one metafile replay and the operators that depend on it. Pens, brushes
 * and fonts are selected into the current device-context state, either from stock indices or from
 * the object table. NeedPen and the colour setters then write colour, dash, cap and width only
 * when they differ from the canvas's graphics cache. Lines drawn outside a path can stay unstroked
 * while InLined is set, and StrokeIfNeeded paints them before a pen or transform change. Clip
 * regions open q levels that FClipLevels counts and each state records, so RestoreDC can close the
 * levels its restored state lacks.
 */
#include "pdf/PdfGdiContext.h"

#include <algorithm>
#include <cmath>

#include "pdf/PdfPage.h"

namespace {

constexpr uint32_t kStockBit = 0x80000000u;
constexpr uint32_t kStockBrushColors[5] = {0xFFFFFF, 0xAAAAAA, 0x808080, 0x666666, 0x000000};
constexpr uint32_t kPsNull = 5;

bool SamePen(const TPdfGdiPen& a, const TPdfGdiPen& b) {
  return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style;
}

}  // namespace

TPdfGdiContext::TPdfGdiContext(TPdfCanvas& canvas, plat::TFontService& fonts, const TPdfRenderOptions& options)
    : FCanvas(canvas), FFonts(fonts), FOptions(options) {
  // The device scale is the canvas factor times the caller's scale, and a ScaleY of 0 falls back
  // to ScaleX. For example, Factor 0.75 with ScaleX 2 gives 1.5 on both axes. PageHeight is read
  // only when the canvas has contents; otherwise it stays 0.
  FMap.Factor = canvas.Factor;
  FMap.OffsetXDef = options.XOff;
  FMap.OffsetYDef = options.YOff;
  FMap.DevScaleX = options.ScaleX * FMap.Factor;
  FMap.DevScaleY = FMap.Factor * (options.ScaleY != 0 ? options.ScaleY : options.ScaleX);
  FMap.PrinterPxPerInch = options.PrinterPxPerInch;
  if (canvas.Contents()) FMap.PageHeight = canvas.Page().PageHeight();
}

void TPdfGdiContext::SetFillColor(uint32_t color) {
  // Only the RGB bits are kept and compared, so values that differ only in their high byte count
  // as the same colour.
  color &= 0xFFFFFF;
  if (FCanvas.GCache.FillColor == color) return;
  FCanvas.GCache.FillColor = color;
  FCanvas.SetRGBFillColor(static_cast<TColor>(color));
}

void TPdfGdiContext::SetStrokeColor(uint32_t color) {
  color &= 0xFFFFFF;
  if (FCanvas.GCache.StrokeColor == color) return;
  FCanvas.GCache.StrokeColor = color;
  FCanvas.SetRGBStrokeColor(static_cast<TColor>(color));
}

void TPdfGdiContext::ScaleMatrix(const plat::TXForm* transform, int mode) {
  // Pending lines are stroked first, so they are finished before anything drawn under the new
  // mapping joins their path.
  StrokeIfNeeded();
  FMap.ScaleMatrix(DC(), transform, mode);
}

void TPdfGdiContext::StrokeIfNeeded() {
  // The flag is cleared before stroking. With a null pen no stroke is written and the pending path
  // stays open.
  if (!InLined) return;
  InLined = false;
  if (!DC().Pen.Null) FCanvas.Stroke();
}

void TPdfGdiContext::SelectObjectFromIndex(uint32_t index) {
  TPdfEnumState& s = DC();
  auto replacePen = [&](TPdfGdiPen pen) {
    // A negative width or style 5 makes the pen null.
    pen.Null = pen.Width < 0 || pen.Style == kPsNull;
    // Only a pen that really differs ends the pending line, so selecting an equal pen again keeps
    // consecutive lines in one stroke.
    if (InLined && !SamePen(pen, s.Pen)) {
      InLined = false;
      if (!s.Pen.Null) FCanvas.Stroke();
    }
    s.Pen = pen;
  };
  // A set high bit marks a stock object. Indices 0 to 4 are solid brushes from the table and 5 is
  // a null brush that keeps its colour. 6 and 7 are width-0 pens of 0xFFFFFF and 0, and 8 is a
  // null pen that keeps the current colour and width. Any other stock index does nothing.
  if (index & kStockBit) {
    const uint32_t stock = index & ~kStockBit;
    if (stock <= 4) {
      s.Brush = TPdfGdiBrush{false, kStockBrushColors[stock], 0};
    } else if (stock == 5) {
      s.Brush.Null = true;
    } else if (stock == 6 || stock == 7) {
      replacePen(TPdfGdiPen{false, stock == 6 ? 0xFFFFFFu : 0u, 0, 0});
    } else if (stock == 8) {
      replacePen(TPdfGdiPen{true, s.Pen.Color, kPsNull, s.Pen.Width});
    }
    return;
  }
  // An index missing from the table is ignored. An object that is not a pen, brush or font leaves
  // the state unchanged.
  TPdfGdiObject* obj = FObjects.Entry(index);
  if (!obj) return;
  switch (obj->Kind) {
    case TPdfGdiObjectKind::Pen:
      replacePen(obj->Pen);
      break;
    case TPdfGdiObjectKind::Brush:
      s.Brush = obj->Brush;
      break;
    case TPdfGdiObjectKind::Font:
      s.Font = obj->Font;
      break;
    default:
      break;
  }
}

void TPdfGdiContext::NeedPen() {
  const TPdfGdiPen& pen = DC().Pen;
  TPdfGraphicsCache& cache = FCanvas.GCache;
  // A null pen sets the stroke caches to -1, so the next real pen writes all of its settings
  // again.
  if (pen.Null) {
    cache.StrokeColor = -1;
    cache.PenStyle = -1;
    cache.PenWidth = -1;
    return;
  }
  SetStrokeColor(pen.Color);
  if (cache.PenStyle != pen.Style) {
    // The low four bits pick the dash pattern for styles 1 to 4, and any other value gives a solid
    // line. Bits 8 to 11 pick the cap, which is round by default.
    switch (pen.Style & 0xF) {
      case 1:
        FCanvas.SetDash({4, 4}, 0);
        break;
      case 2:
        FCanvas.SetDash({1, 1}, 0);
        break;
      case 3:
        FCanvas.SetDash({4, 1, 1, 1}, 0);
        break;
      case 4:
        FCanvas.SetDash({4, 1, 1, 1, 1, 1}, 0);
        break;
      default:
        FCanvas.SetDash({}, 0);
        break;
    }
    switch (pen.Style & 0xF00) {
      case 0x100:
        FCanvas.SetLineCap(lcProjectingSquareEnd);
        break;
      case 0x200:
        FCanvas.SetLineCap(lcButt_End);
        break;
      default:
        FCanvas.SetLineCap(lcRound_End);
        break;
    }
    cache.PenStyle = pen.Style;
  }
  // A zero width is the thinnest line the device draws: one logical unit.
  const double w = FMap.WorldFactorX * (pen.Width != 0 ? pen.Width : 1) * FMap.DevScaleX;
  if (cache.PenWidth != w) {
    cache.PenWidth = w;
    FCanvas.SetLineWidth(std::abs(w * FMap.FactorX));
  }
}

void TPdfGdiContext::NeedBrushAndPen() {
  StrokeIfNeeded();
  NeedPen();
  // The fill colour is written only for a non-null brush; NeedPen handles a null pen on its own.
  if (!DC().Brush.Null) SetFillColor(DC().Brush.Color);
}

void TPdfGdiContext::FlushPenBrush() {
  // Picks the painting operator from the pen and brush: with neither the path is discarded, with a
  // pen only it is stroked, with a brush only it is filled, and with both it is filled and
  // stroked.
  const bool penNull = DC().Pen.Null;
  if (DC().Brush.Null) {
    if (penNull)
      FCanvas.NewPath();
    else
      FCanvas.Stroke();
  } else if (penNull) {
    FCanvas.Fill();
  } else {
    FCanvas.FillStroke();
  }
}

void TPdfGdiContext::FinishFigure() {
  // Inside a path bracket the figure stays open for the path operators to paint. Moved is cleared
  // either way, so the next figure starts again from the current position.
  DC().Moved = false;
  if (InPath) return;
  if (DC().Pen.Null)
    FCanvas.NewPath();
  else
    FCanvas.Stroke();
}

void TPdfGdiContext::FillRectangle(const TRect& r, bool resetPath) {
  if (DC().Brush.Null) return;
  // Clearing the path first keeps any pending figure from being filled along with the rectangle.
  FCanvas.NewPath();
  SetFillColor(DC().Brush.Color);
  const TPdfBox b = FMap.RectToPdfBox(r);
  FCanvas.Rectangle(b.Left, b.Top, b.Width, b.Height);
  FCanvas.Fill();
  if (resetPath) InPath = false;
}

// ---- clipping ----------------------------------------------------------------------

void TPdfGdiContext::InitMetaRgn(const TRect& bounds) {
  // The bounds become the meta region and the clip region is cleared, so GetClipRect reports these
  // bounds until a clip is set.
  InitMetaBox = FMap.RectToPdfBox(bounds);
  DC().MetaRgn = InitMetaBox;
  DC().ClipRgnNull = true;
}

void TPdfGdiContext::OpenClipLevel() {
  // Each level is one GSave, and the state records the depth it now owns.
  FCanvas.GSave();
  ++FClipLevels;
  DC().ClipDepth = FClipLevels;
}

void TPdfGdiContext::CloseClipsAbove(int32_t depth) {
  // A negative depth counts as 0, so every open level can be closed. One GRestore is written per
  // level above the depth.
  while (FClipLevels > std::max(depth, 0)) {
    FCanvas.GRestore();
    --FClipLevels;
  }
  DC().ClipDepth = FClipLevels;
}

TPdfBox TPdfGdiContext::IntersectClipRect(const TPdfBox& box, const TPdfBox& current) {
  TPdfEnumState& s = DC();
  // With no clip region, or with a box of zero width or height, the current box comes back
  // unchanged.
  if (s.ClipRgnNull || box.Width == 0 || box.Height == 0) return current;
  // An empty current box means nothing is clipped yet. The box then becomes a real clip in the
  // content stream instead of being intersected, and the empty current box is still returned.
  if (current.Width == 0 || current.Height == 0) {
    // The intersection gets a level of this state's own, so that restoring the state
    // ends it.
    if (s.ClipDepth <= s.ClipBase) OpenClipLevel();
    FCanvas.Rectangle(box.Left, box.Top, box.Width, box.Height);
    FCanvas.Clip();
    FCanvas.NewPath();
    InPath = false;
    s.ClipRgnNull = false;
    return current;
  }
  // Otherwise this is a plain box intersection, and disjoint boxes give a zero width or height.
  // For example, left 0 width 10 with left 20 width 5 gives left 20 width 0.
  const double left = std::max(box.Left, current.Left), top = std::max(box.Top, current.Top);
  const double right = std::min(box.Left + box.Width, current.Left + current.Width);
  const double upper = std::min(box.Top + box.Height, current.Top + current.Height);
  return TPdfBox{left, top, std::max(right - left, 0.0), std::max(upper - top, 0.0)};
}

// Region rectangles are device pixels of the recording: they are placed with the
// device scale only (no window origin or world transform applies to them).
void TPdfGdiContext::ExtSelectClipRgn(const std::vector<TRect>* rects) {
  TPdfEnumState& s = DC();
  // A previous clip region is undone by closing the levels above this state's base, so region
  // clips never stack on each other.
  if (!s.ClipRgnNull) {
    CloseClipsAbove(s.ClipBase);
    FCanvas.NewPath();
    InPath = false;
    s.ClipRgnNull = true;
  }
  if (!rects) return;
  OpenClipLevel();
  FCanvas.NewPath();
  s.ClipRgnNull = false;
  // Device rectangles skip the window mapping and are flipped from the page top. For example,
  // PageHeight 842, YOff 0 and DevScaleY 0.75 turn a rectangle with top 100 and bottom 200 into y
  // 767 and height -75.
  const double page = FMap.PageHeight - FMap.OffsetYDef;
  // A region without rectangles leaves nothing visible.
  if (rects->empty()) FCanvas.Rectangle(0, 0, 0, 0);
  for (const TRect& r : *rects) {
    const double x = r.Left * FMap.DevScaleX + FMap.OffsetXDef;
    const double y = page - r.Top * FMap.DevScaleY;
    const double w = (static_cast<double>(r.Right) - r.Left) * FMap.DevScaleX;
    const double h = -(static_cast<double>(r.Bottom) - r.Top) * FMap.DevScaleY;
    FCanvas.Rectangle(x, y, w, h);
  }
  // All rectangles go into one path, so a single Clip covers them together.
  FCanvas.Closepath();
  FCanvas.Clip();
  FCanvas.NewPath();
  InPath = false;
}

void TPdfGdiContext::SetMetaRgn() {
  TPdfEnumState& s = DC();
  // Without a clip region nothing changes. Otherwise the clip region is folded into the meta
  // region by intersection and then cleared.
  if (s.ClipRgnNull) return;
  s.MetaRgn = IntersectClipRect(s.ClipRgn, s.MetaRgn);
  s.ClipRgn = TPdfBox{};
  s.ClipRgnNull = true;
}

// The clip region wins when it is set, and the meta region is used otherwise. Callers read a box
// with no area as no clip.
TPdfBox TPdfGdiContext::GetClipRect() { return DC().ClipRgnNull ? DC().MetaRgn : DC().ClipRgn; }

void TPdfGdiContext::SaveDC() { FStates.Save(); }

void TPdfGdiContext::RestoreDC() {
  // Pending lines are stroked under the old state. After the pop, the levels the restored state
  // did not own are closed, and the mapping is rebuilt with the restored world transform left as
  // it is.
  StrokeIfNeeded();
  FStates.Restore();
  CloseClipsAbove(DC().ClipDepth);
  ScaleMatrix(nullptr, plat::MWT_SET);
}
