/*
 * Text measuring, justification, clipping, transform and canvas helpers of TQKGraphicInterface
 * over plat::TCanvas. Widths can have the soft hyphen, zero-width space and word joiner taken out.
 * Extra line width is split into per-character amounts, either over spaces or evenly over all
 * characters. Those amounts are then added to glyph advances (dx) or shifted into left, right and
 * caret coordinate arrays. Several calls come in pairs that share a caller-held record:
 * CopyCanvasFont/FinalizeCopyCanvasFont, ScaleCanvasTransform/RestoreCanvasTransform, and
 * RemoveClipRgn or IntersectClipRectEx with RestoreClipRgn.
 */
#include "platform/QKGrIn.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/Numbers.h"
#include "platform/Shaper.h"

// Outside unicode mode every index counts as a character start; in unicode mode only cluster
// starts do, so distributed spacing never lands inside a cluster.
bool TQKGraphicInterface::IsCharStart(std::u16string_view str, size_t i, bool unicode) {
  return !unicode || plat::IsClusterStart(str, i);
}

// A zero width stays 0. A positive extra is added with saturation. A negative extra shrinks the
// width but never below 1: w=5, e=-3 gives 2, while e=-5 or e=-9 gives 1. Negating `e` in 64 bits
// keeps INT32_MIN from overflowing.
int32_t TQKGraphicInterface::WidthWithExtra(int32_t w, int32_t e) {
  if (w == 0) return 0;
  if (e > 0) return plat::SaturateToInt32(static_cast<int64_t>(w) + e);
  return w > -static_cast<int64_t>(e) ? w + e : 1;
}

// INT32_MAX passes through as an unlimited extent. A negative extent counts as 0 before the offset
// is added, so maxExtent=-5 with offset=10 gives 10, and the sum saturates.
int32_t TQKGraphicInterface::ExtentPlus(int32_t maxExtent, int64_t offset) {
  if (maxExtent == INT32_MAX) return INT32_MAX;
  int64_t m = maxExtent < 0 ? 0 : maxExtent;
  return plat::SaturateToInt32(m + offset);
}

TSize TQKGraphicInterface::TextSize(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool bidi,
                                    bool ignoreSpecialChars) {
  TSize size = TextSizeBasic(canvas, str, unicode, bidi);
  if (!ignoreSpecialChars) {
    // The adjusting delta is zero or negative; the adjusted width is clamped at 0 before it is
    // narrowed.
    int64_t w = static_cast<int64_t>(size.cx) + GetTextWidthAdjustingDelta(canvas, str, unicode);
    size.cx = plat::SaturateToInt32(std::max<int64_t>(0, w));
  }
  return size;
}

int32_t TQKGraphicInterface::TextWidth(plat::TCanvas& canvas, std::u16string_view s) {
  return TextSize(canvas, s, true, false, false).cx;
}

int32_t TQKGraphicInterface::TextHeight(plat::TCanvas& canvas, std::u16string_view s) {
  return TextSize(canvas, s, true, false, false).cy;
}

int32_t TQKGraphicInterface::GetTextWidthAdjustingDelta(plat::TCanvas& canvas, std::u16string_view str, bool unicode) {
  TQKStringAdjRecord rec;
  return GetTextWidthAdjustingDeltaEx(canvas, str, unicode, rec);
}

// Each special character is measured alone on first use, and its width, clamped at 0, is cached in
// `rec`; a negative slot marks a width not yet measured. A string with three soft hyphens
// therefore measures once. Two soft hyphens 4 pixels wide give -8.
int32_t TQKGraphicInterface::GetTextWidthAdjustingDeltaEx(plat::TCanvas& canvas, std::u16string_view str, bool unicode,
                                                          TQKStringAdjRecord& rec) {
  // Without unicode no character is treated as special.
  if (!unicode) return 0;
  int64_t total = 0;
  for (char16_t c : str) {
    int32_t* slot = c == kSoftHyphen       ? &rec.SHRWidth
                    : c == kZeroWidthSpace ? &rec.ZWSWidth
                    : c == kWordJoiner     ? &rec.WJWidth
                                           : nullptr;
    if (!slot) continue;
    if (*slot < 0) *slot = std::max(0, TextSizeBasic(canvas, std::u16string_view(&c, 1), true, false).cx);
    total += *slot;
  }
  return plat::SaturateToInt32(-total);
}

// `coords` holds cumulative extents and must have at least str.size() entries. Example: "a", soft
// hyphen, "b" with extents 5, 9, 14. At i=1 the shift becomes 9-5=4, so the extents become 5, 5,
// 10.
void TQKGraphicInterface::AdjustCoordArray(std::u16string_view str, int32_t* coords) {
  // Each special character's own width (its step in the cumulative extents) is taken
  // out of its extent and of every extent after it, in one pass.
  int64_t shift = 0, prev = 0;
  for (size_t i = 0; i < str.size(); ++i) {
    int64_t orig = coords[i];
    if (IsQKSpecialChar(str[i])) shift += orig - prev;
    prev = orig;
    coords[i] = plat::SaturateToInt32(orig - shift);
  }
}

void TQKGraphicInterface::MaxFit(plat::TCanvas& canvas, std::u16string_view str, int32_t width, bool unicode, bool bidi,
                                 bool ignoreSpecialChars, int32_t& fit, TSize& size) {
  // An empty string fits 0 characters, and its size is measured without calling the extent
  // function.
  if (str.empty()) {
    fit = 0;
    size = TextSize(canvas, str, unicode, bidi, ignoreSpecialChars);
    return;
  }
  GetTextExtentExPoint(canvas, str, width, unicode, bidi, ignoreSpecialChars, nullptr, fit, size);
}

// Indexes are clamped to [0, n-1], and a reversed or empty range gives no ranges. A character
// whose [l, r] overlaps or touches the last range is merged into it; otherwise it starts a new
// range. For example, [0,5], [5,9], [20,25] give [0,9] and [20,25]. Only the last range is
// compared, so with reordered text the ranges may overlap earlier ones.
std::vector<TQKCoordRange> TQKGraphicInterface::GetTextRangeCoords(plat::TCanvas& canvas, std::u16string_view str,
                                                                   int32_t spaceCount, int32_t extraSpaceWidth,
                                                                   bool unicode, bool bidi, bool ignoreSpecialChars,
                                                                   int32_t charIndex1, int32_t charIndex2,
                                                                   int32_t leftNoExpIndex, int32_t rightNoExpIndex) {
  std::vector<TQKCoordRange> ranges;
  int32_t n = static_cast<int32_t>(std::min<size_t>(str.size(), INT32_MAX));
  charIndex1 = std::max(charIndex1, 0);
  charIndex2 = std::min(charIndex2, n - 1);
  if (n == 0 || charIndex2 < charIndex1) return ranges;
  auto data = GetGlyphDX(canvas, str, spaceCount, extraSpaceWidth, unicode, bidi, ignoreSpecialChars, false, true,
                         leftNoExpIndex, rightNoExpIndex);
  // If the left or right arrays are shorter than the string, the result is empty rather than an
  // out-of-range read.
  if (!data || data->PXL.size() < str.size() || data->PXR.size() < str.size()) return ranges;
  for (int32_t i = charIndex1; i <= charIndex2; ++i) {
    int32_t l = data->PXL[static_cast<size_t>(i)], r = data->PXR[static_cast<size_t>(i)];
    if (!ranges.empty() && l <= ranges.back().Right && r >= ranges.back().Left) {
      ranges.back().Left = std::min(ranges.back().Left, l);
      ranges.back().Right = std::max(ranges.back().Right, r);
    } else {
      ranges.push_back(TQKCoordRange{l, r});
    }
  }
  return ranges;
}

void TQKGraphicInterface::TextOutRef(plat::TCanvas& canvas, plat::TCanvas& refCanvas, int32_t x, int32_t y,
                                     std::u16string_view str, bool unicode, bool bidi, bool ignoreSpecialChars,
                                     bool forMetafile, int32_t leftNoExpIndex, int32_t rightNoExpIndex) {
  // On one canvas the text is drawn plainly. Otherwise glyph positions are measured on refCanvas,
  // without justification, and drawn on `canvas` with those advances.
  if (&canvas == &refCanvas) {
    TextOut(canvas, x, y, str, unicode, forMetafile);
    return;
  }
  auto data =
      GetGlyphDX(refCanvas, str, 0, 0, unicode, bidi, ignoreSpecialChars, true, false, leftNoExpIndex, rightNoExpIndex);
  if (data) TextOutWithDX(canvas, x, y, str, unicode, forMetafile, *data);
}

// The dest's font, alignment and character extra are saved in `old` before source's are copied
// over. FinalizeCopyCanvasFont must get that same record to put them back.
void TQKGraphicInterface::CopyCanvasFont(plat::TCanvas& source, plat::TCanvas& dest, TQKCanvasStoreFontParams& old) {
  old.Font = dest.Font();
  old.Align = dest.State().TextAlign;
  old.CharExtra = dest.State().CharExtra;
  dest.SetTextAlign(source.State().TextAlign);
  dest.SetTextCharacterExtra(source.State().CharExtra);
  dest.SetFont(source.Font());
}

void TQKGraphicInterface::FinalizeCopyCanvasFont(plat::TCanvas& dest, const TQKCanvasStoreFontParams& old) {
  dest.SetTextAlign(old.Align);
  dest.SetTextCharacterExtra(old.CharExtra);
  dest.SetFont(old.Font);
}

// Each remaining space gets the remaining extra divided by the remaining count, and the rest
// carries on. Extra 10 over 3 spaces gives 3, 3, 4 (10/3, 7/2, 4/1), and -10 gives -3, -3, -4.
void TQKGraphicInterface::SpaceExpansionAmounts(std::u16string_view str, int32_t spaceCount, int32_t extraSpaceWidth,
                                                int32_t* amounts) {
  std::fill_n(amounts, str.size(), 0);
  // Spaces beyond spaceCount get nothing; the count never reaches 0 inside a division.
  for (size_t i = 0; i < str.size() && spaceCount > 0; ++i) {
    if (str[i] != u' ') continue;
    int32_t q = extraSpaceWidth / spaceCount;
    amounts[i] = q;
    extraSpaceWidth -= q;
    --spaceCount;
  }
}

// A character is eligible when its advance is nonzero, it starts a character, and it is neither
// excluded index. Example: extra 7 over 3 eligible characters gives a share of 2 each, leaving
// r=1. Then step=(3-1)/2=1, so the first eligible character is skipped and the second gets the
// pixel: 2, 3, 2.
void TQKGraphicInterface::DistributionAmounts(std::u16string_view str, const int32_t* dx, int32_t extraSpaceWidth,
                                              int32_t leftNoExpIndex, int32_t rightNoExpIndex, bool unicode,
                                              int32_t* amounts) {
  std::fill_n(amounts, str.size(), 0);
  auto eligible = [&](size_t i) {
    return dx[i] != 0 && IsCharStart(str, i, unicode) && static_cast<int64_t>(i) != leftNoExpIndex &&
           static_cast<int64_t>(i) != rightNoExpIndex;
  };
  int64_t n = 0;
  for (size_t i = 0; i < str.size(); ++i) n += eligible(i) ? 1 : 0;
  if (n == 0) return;
  int64_t r = extraSpaceWidth;
  // An even share is given only when |r| is at least n. Truncating division and % keep the sign of
  // r, so -7 over 3 gives -2 each and leaves r=-1.
  if (std::llabs(r) >= n) {
    int64_t share = r / n;  // truncating, like the remainder below
    for (size_t i = 0; i < str.size(); ++i)
      if (eligible(i)) amounts[i] = static_cast<int32_t>(share);
    r %= n;
  }
  // The remaining |r| < n pixels go one by one to evenly spaced characters: skip
  // `step` eligible characters, give the next one a pixel, and recompute the step over
  // what is left.
  int64_t step = (n - 1) / (std::llabs(r) + 1), skip = step;
  // `n` counts the eligible characters still ahead, so each step is recomputed over what remains.
  for (size_t i = 0; i < str.size() && r != 0 && n > 0; ++i) {
    if (!eligible(i)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    int32_t one = r > 0 ? 1 : -1;
    amounts[i] += one;
    r -= one;
    n -= step + 1;
    step = n > 0 ? (n - 1) / (std::llabs(r) + 1) : 0;
    skip = step;
  }
}

void TQKGraphicInterface::JustificationAmounts(std::u16string_view str, const int32_t* dx, int32_t spaceCount,
                                               int32_t extraSpaceWidth, int32_t leftNoExpIndex, int32_t rightNoExpIndex,
                                               bool unicode, int32_t* amounts) {
  // A positive spaceCount spreads the extra over spaces, and kQKDistributeSpacing spreads it over
  // all eligible characters. Any other count gives every character 0.
  if (spaceCount > 0)
    SpaceExpansionAmounts(str, spaceCount, extraSpaceWidth, amounts);
  else if (spaceCount == kQKDistributeSpacing)
    DistributionAmounts(str, dx, extraSpaceWidth, leftNoExpIndex, rightNoExpIndex, unicode, amounts);
  else
    std::fill_n(amounts, str.size(), 0);
}

void TQKGraphicInterface::ExpandSpacesInDX(std::u16string_view str, int32_t* dx, int32_t spaceCount,
                                           int32_t extraSpaceWidth) {
  // Uses the same split as SpaceExpansionAmounts but adds it straight into each space's advance.
  for (size_t i = 0; i < str.size() && spaceCount > 0; ++i) {
    if (str[i] != u' ') continue;
    int32_t q = extraSpaceWidth / spaceCount;
    dx[i] += q;
    extraSpaceWidth -= q;
    --spaceCount;
  }
}

void TQKGraphicInterface::DistributeSpacingToDX(std::u16string_view str, int32_t* dx, int32_t extraSpaceWidth,
                                                int32_t leftNoExpIndex, int32_t rightNoExpIndex, bool unicode) {
  std::vector<int32_t> amounts(str.size());
  // All amounts are computed before any is added, so eligibility is judged on the original
  // advances.
  DistributionAmounts(str, dx, extraSpaceWidth, leftNoExpIndex, rightNoExpIndex, unicode, amounts.data());
  for (size_t i = 0; i < str.size(); ++i) dx[i] += amounts[i];
}

// pxl and pxr hold `length` entries and pcp holds length+1. Without pxl nothing changes, pxr and
// pcp included. Example: pxl 0,5,10 and pxr 5,10,15 with amounts 0,2,0 use edge 5, giving pxl
// 0,5,12 and pxr 5,12,17. Character 1 keeps its left edge and widens by 2.
void TQKGraphicInterface::ApplyAmountsToCoords(size_t length, const int32_t* amounts, int32_t* pxl, int32_t* pxr,
                                               int32_t* pcp) {
  if (!pxl) return;
  for (size_t i = 0; i < length; ++i) {
    int32_t q = amounts[i];
    if (q == 0) continue;
    // Shifting every position right of an edge by the same amount keeps the order of
    // positions, so later characters compare against their already shifted edges.
    int32_t edge = pxl[i];
    for (size_t j = 0; j < length; ++j) {
      if (pxl[j] > edge) pxl[j] += q;
      if (pxr && pxr[j] > edge) pxr[j] += q;
    }
    if (pcp)
      for (size_t j = 0; j <= length; ++j)
        if (pcp[j] > edge) pcp[j] += q;
  }
}

void TQKGraphicInterface::ExpandSpacesInCoords(std::u16string_view str, int32_t* pxl, int32_t* pxr, int32_t* pcp,
                                               int32_t spaceCount, int32_t extraSpaceWidth) {
  std::vector<int32_t> amounts(str.size());
  // Uses the same split as ExpandSpacesInDX, so advances and coordinates justified with the same
  // counts agree.
  SpaceExpansionAmounts(str, spaceCount, extraSpaceWidth, amounts.data());
  ApplyAmountsToCoords(str.size(), amounts.data(), pxl, pxr, pcp);
}

void TQKGraphicInterface::DistributeSpacingInCoords(std::u16string_view str, const int32_t* dx, int32_t* pxl,
                                                    int32_t* pxr, int32_t* pcp, int32_t extraSpaceWidth,
                                                    int32_t leftNoExpIndex, int32_t rightNoExpIndex, bool unicode) {
  std::vector<int32_t> amounts(str.size());
  // Eligibility is read from `dx`, so it must describe the same string as the coordinates.
  DistributionAmounts(str, dx, extraSpaceWidth, leftNoExpIndex, rightNoExpIndex, unicode, amounts.data());
  ApplyAmountsToCoords(str.size(), amounts.data(), pxl, pxr, pcp);
}

void TQKGraphicInterface::FillColorRect(plat::TCanvas& canvas, const TRect& r, TColor color) {
  // clNone draws nothing; otherwise the brush is restored after the fill.
  if (color == clNone) return;
  plat::TBrush old = canvas.Brush();
  canvas.Brush() = plat::TBrush{color, plat::TBrushStyle::bsSolid};
  canvas.FillRect(r);
  canvas.Brush() = old;
}

void TQKGraphicInterface::RectangleGradient(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                            TColor color1, TColor, bool) {
  // The brush is solid in color1, or clear when color1 is clNone. It is left set on the canvas
  // afterwards.
  canvas.Brush() = plat::TBrush{color1, color1 == clNone ? plat::TBrushStyle::bsClear : plat::TBrushStyle::bsSolid};
  Rectangle(canvas, x1, y1, x2, y2);
}

int TQKGraphicInterface::SetMapMode(plat::TCanvas& canvas, int mode) {
  // The previous mode is returned so that the caller can restore it.
  int old = canvas.State().MapMode;
  canvas.SetMapMode(mode);
  return old;
}

void TQKGraphicInterface::MoveWindowOrgAdvanced(plat::TCanvas& canvas, int32_t dx, int32_t dy) {
  // In advanced mode, or under any non-identity world transform, the shift is left-multiplied into
  // the world transform. Otherwise the window origin moves by minus the offset, so content moves
  // by +dx, +dy: origin (0,0) with dx=10 becomes (-10,0), saturated.
  if (IsAdvancedGraphicsMode(canvas) || !canvas.State().WorldTransform.IsIdentity()) {
    plat::TXForm t;
    t.eDx = static_cast<float>(dx);
    t.eDy = static_cast<float>(dy);
    canvas.ModifyWorldTransform(t, plat::MWT_LEFTMULTIPLY);
    return;
  }
  TPoint org = canvas.State().WindowOrg;
  canvas.SetWindowOrg(TPoint{plat::SaturateToInt32(static_cast<int64_t>(org.X) - dx),
                             plat::SaturateToInt32(static_cast<int64_t>(org.Y) - dy)});
}

// ---- Clipping ----

void TQKGraphicInterface::GetClipRgn(plat::TCanvas& canvas, TQKClipRgn& rgn, bool& rgnValid) {
  // With no clip, the record is marked invalid and left empty; otherwise it gets a copy of the
  // clip rectangles.
  rgnValid = canvas.State().HasClip;
  rgn.Rects = rgnValid ? canvas.State().Clip : std::vector<TRect>{};
}

void TQKGraphicInterface::IntersectClipRectEx(plat::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                              TQKClipRgn& rgn, bool& rgnValid) {
  GetClipRgn(canvas, rgn, rgnValid);
  IntersectClipRect(canvas, x1, y1, x2, y2);
}

void TQKGraphicInterface::RemoveClipRgn(plat::TCanvas& canvas, TQKClipRgn& rgn, bool& rgnValid) {
  GetClipRgn(canvas, rgn, rgnValid);
  // The current clip is saved first, then cleared with the same flag RestoreClipRgn passes when no
  // clip had been saved.
  canvas.SelectClipRegion({}, true);
}

void TQKGraphicInterface::RestoreClipRgn(plat::TCanvas& canvas, TQKClipRgn& rgn, bool& rgnValid) {
  // The saved region is put back, then the record is emptied and marked invalid, so it cannot be
  // restored twice.
  canvas.SelectClipRegion(rgn.Rects, !rgnValid);
  FreeClipRgn(rgn, rgnValid);
}

void TQKGraphicInterface::IntersectClipRgn(plat::TCanvas& canvas, const TQKClipRgn& rgn, bool rgnValid) {
  if (!rgnValid) return;
  // Both are device rectangles.
  if (!canvas.State().HasClip) {
    canvas.SelectClipRegion(rgn.Rects, false);
    return;
  }
  std::vector<TRect> out;
  for (const TRect& c : canvas.State().Clip)
    for (const TRect& r : rgn.Rects) {
      TRect i{std::max(c.Left, r.Left), std::max(c.Top, r.Top), std::min(c.Right, r.Right),
              std::min(c.Bottom, r.Bottom)};
      if (!i.IsEmpty()) out.push_back(i);
      if (out.size() > plat::TDeviceContext::kMaxClipRects) break;
    }
  canvas.SelectClipRegion(out, false);
}

void TQKGraphicInterface::UnionClipRgn(plat::TCanvas& canvas, const TQKClipRgn& rgn, bool rgnValid) {
  // An invalid record leaves the clip unchanged.
  if (rgnValid) canvas.UnionClipRegion(rgn.Rects);
}

void TQKGraphicInterface::FreeClipRgn(TQKClipRgn& rgn, bool& rgnValid) {
  rgn.Rects.clear();
  // shrink_to_fit gives the rectangle storage back, not only the count.
  rgn.Rects.shrink_to_fit();
  rgnValid = false;
}

bool TQKGraphicInterface::ApplyTextRangeRegion(plat::TCanvas& canvas, plat::TCanvas& refCanvas, std::u16string_view str,
                                               int32_t spaceCount, int32_t extraSpaceWidth, bool unicode, bool bidi,
                                               bool ignoreSpecialChars, int32_t charIndex1, int32_t charIndex2,
                                               int32_t left, int32_t textLeft, int32_t top, int32_t bottom,
                                               int32_t leftNoExpIndex, int32_t rightNoExpIndex) {
  // A reversed character range changes no clip and returns false.
  if (charIndex2 < charIndex1) return false;
  const auto ranges = GetTextRangeCoords(refCanvas, str, spaceCount, extraSpaceWidth, unicode, bidi, ignoreSpecialChars,
                                         charIndex1, charIndex2, leftNoExpIndex, rightNoExpIndex);
  std::vector<TRect> rects;
  rects.reserve(ranges.size() + 1);
  for (const TQKCoordRange& r : ranges)
    rects.push_back(TRect{plat::SaturateToInt32(static_cast<int64_t>(textLeft) + r.Left), top,
                          plat::SaturateToInt32(static_cast<int64_t>(textLeft) + r.Right), bottom});
  // Example: left=0 and textLeft=10 with a range [0,30] give a rectangle starting at 10, which
  // touches textLeft and is widened to start at 0. If no rectangle reaches textLeft, the gap
  // [left, textLeft] is added as its own rectangle.
  if (charIndex1 <= 0 && left < textLeft) {
    // The room before the text belongs to a range that starts the string; it joins a
    // rectangle it touches.
    auto touching = std::find_if(rects.begin(), rects.end(), [&](const TRect& r) { return r.Left <= textLeft; });
    if (touching != rects.end())
      touching->Left = std::min(touching->Left, left);
    else
      rects.push_back(TRect{left, top, textLeft, bottom});
  }
  // A single rectangle uses the plain rectangle intersection; several are intersected as one
  // region.
  if (rects.size() == 1)
    IntersectClipRect(canvas, rects[0].Left, rects[0].Top, rects[0].Right, rects[0].Bottom);
  else
    canvas.IntersectClipRegion(rects);
  return true;
}

// ---- Graphics mode and transform ----

bool TQKGraphicInterface::SetGraphicsMode(plat::TCanvas& canvas, bool advanced) {
  // Returns the previous mode. Before leaving advanced mode, the world transform is replaced by a
  // default TXForm.
  const bool was = IsAdvancedGraphicsMode(canvas);
  if (was == advanced) return was;
  if (!advanced) canvas.SetWorldTransform(plat::TXForm{});
  canvas.SetGraphicsMode(advanced ? plat::GM_ADVANCED : plat::GM_COMPATIBLE);
  return was;
}

void TQKGraphicInterface::ScaleCanvasTransform(plat::TCanvas& canvas, TQKCanvasStoreTransformParams& old,
                                               double scaleFactor) {
  const plat::TDeviceContextState& st = canvas.State();
  // The window extent, window origin and world transform are saved before any check, so
  // RestoreCanvasTransform works even when the factor is refused.
  old.wesz = st.WindowExt;
  old.wopt = st.WindowOrg;
  old.XForm = st.WorldTransform;
  // The negated comparison also rejects NaN; a zero, negative or non-finite factor leaves the
  // canvas as it was.
  if (!(scaleFactor > 0) || !std::isfinite(scaleFactor)) return;
  if (IsAdvancedGraphicsMode(canvas)) {
    // In advanced mode only the linear part is divided by the factor; the translation eDx/eDy
    // stays.
    plat::TXForm x = st.WorldTransform;
    x.eM11 = static_cast<float>(x.eM11 / scaleFactor);
    x.eM12 = static_cast<float>(x.eM12 / scaleFactor);
    x.eM21 = static_cast<float>(x.eM21 / scaleFactor);
    x.eM22 = static_cast<float>(x.eM22 / scaleFactor);
    canvas.SetWorldTransform(x);
    return;
  }
  auto scale = [scaleFactor](int32_t v) {
    const double d = std::round(v * scaleFactor);
    return plat::SaturateToInt32(static_cast<int64_t>(std::clamp(d, -2147483648.0, 2147483647.0)));
  };
  TSize ext{scale(st.WindowExt.cx), scale(st.WindowExt.cy)};
  TPoint org{scale(st.WindowOrg.X), scale(st.WindowOrg.Y)};
  // A scaled extent that rounds to 0 becomes ±1 with its old sign. Factor 0.001 on extent 100
  // rounds to 0 and is set to 1, while factor 2 on (100,-100) gives (200,-200).
  if (ext.cx == 0) ext.cx = st.WindowExt.cx < 0 ? -1 : 1;
  if (ext.cy == 0) ext.cy = st.WindowExt.cy < 0 ? -1 : 1;
  canvas.SetWindowExt(ext);
  canvas.SetWindowOrg(org);
}

void TQKGraphicInterface::RestoreCanvasTransform(plat::TCanvas& canvas, const TQKCanvasStoreTransformParams& old) {
  // Puts back all three values saved by ScaleCanvasTransform.
  canvas.SetWorldTransform(old.XForm);
  canvas.SetWindowExt(old.wesz);
  canvas.SetWindowOrg(old.wopt);
}

// ---- More drawing ----

void TQKGraphicInterface::SetDiagonalBrush(plat::TCanvas& canvas, TColor backColor, TColor foreColor, int32_t xOrg,
                                           int32_t yOrg) {
  // The opaque background in backColor fills the gaps between the forward-diagonal hatch lines in
  // foreColor, and the brush origin anchors the pattern. None of this is restored afterwards.
  canvas.SetBkColor(backColor);
  canvas.SetBkMode(plat::OPAQUE);
  canvas.Brush() = plat::TBrush{foreColor, plat::TBrushStyle::bsFDiagonal};
  canvas.SetBrushOrg(TPoint{xOrg, yOrg});
}

void TQKGraphicInterface::FillRectAlpha(plat::TCanvas& canvas, const TRect& r, TColor color, uint8_t opacity) {
  // Zero opacity, clNone or an empty rectangle draws nothing. Full opacity is a plain solid fill;
  // anything between is alpha-blended.
  if (opacity == 0 || color == clNone || r.IsEmpty()) return;
  if (opacity == 255)
    FillColorRect(canvas, r, color);
  else
    canvas.AlphaFill(r, color, opacity);
}

void TQKGraphicInterface::DrawGraphic(plat::TCanvas& canvas, int32_t x, int32_t y, const plat::TDrawable& graphic) {
  if (graphic.IsEmpty()) return;
  // Draws the graphic at its own size through the stretch path.
  StretchDrawGraphic(canvas, Bounds(x, y, graphic.Width(), graphic.Height()), graphic);
}

void TQKGraphicInterface::StretchDrawGraphic(plat::TCanvas& canvas, const TRect& r, const plat::TDrawable& graphic) {
  if (graphic.IsEmpty() || r.IsEmpty()) return;
  graphic.Draw(canvas, r);
}

void TQKGraphicInterface::DrawImageList(plat::TCanvas& canvas, const TQKImageList& list, int index, int32_t x,
                                        int32_t y, TColor blendColor) {
  // An index outside the list, or an empty image, draws nothing.
  if (index < 0 || static_cast<size_t>(index) >= list.Images.size()) return;
  const plat::TBitmap& image = list.Images[static_cast<size_t>(index)];
  if (image.Empty()) return;
  (void)blendColor;  // blending waits for a bitmap blend of the platform
  canvas.Draw(TPoint{x, y}, image);
}

void TQKGraphicInterface::ConvertPenToGeometric(plat::TCanvas& canvas) {
  plat::TPen& pen = canvas.Pen();
  pen.Geometric = true;
}

void TQKGraphicInterface::ConvertPenToCosmetic(plat::TCanvas& canvas) {
  plat::TPen& pen = canvas.Pen();
  pen.Geometric = false;
  // Any pen style other than clear becomes solid.
  if (pen.Style != plat::TPenStyle::psClear) pen.Style = plat::TPenStyle::psSolid;
}

// ---- Canvases ----

std::unique_ptr<plat::TCanvas> TQKGraphicInterface::CreateScreenCanvas() {
  // The size and resolution are fixed constants, not read from a device.
  return std::make_unique<plat::TCanvas>(kQKScreenCanvasSize, kQKScreenPixelsPerInch);
}

std::unique_ptr<plat::TCanvas> TQKGraphicInterface::CreateCompatibleCanvas(plat::TCanvas& canvas) {
  // The new canvas copies the source's size, resolution and graphics mode, and its world transform
  // only in advanced mode. The font, pen, brush and clip are not copied here.
  auto c = std::make_unique<plat::TCanvas>(canvas.Size(), canvas.DC().PixelsPerInch());
  c->SetGraphicsMode(canvas.State().GraphicsMode);
  if (canvas.State().GraphicsMode == plat::GM_ADVANCED) c->SetWorldTransform(canvas.State().WorldTransform);
  return c;
}

std::unique_ptr<plat::TCanvas> TQKGraphicInterface::CreatePrinterCanvas() {
  // Like the screen canvas, it uses fixed size and resolution constants.
  return std::make_unique<plat::TCanvas>(kQKPrinterCanvasSize, kQKPrinterPixelsPerInch);
}
