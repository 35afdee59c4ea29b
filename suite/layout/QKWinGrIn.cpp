/*
 * Measures and draws simple-script text from the font service's realised fonts. FontOf caches the
 * font instance for the canvas's logical font. CharAdvances turns it into per-code-unit advances
 * that include the canvas's character extra, and PlacementAdvances sets special characters to
 * zero. PlaceAdvances lays the advances out in logical order, or in bidi visual order, as left and
 * right edges and caret positions. The public measuring methods build on these and add
 * justification amounts on top. Three thread-local scratch buffers are shared, so a buffer's
 * contents last only until the next call that takes the same slot.
 */
#include "suite/layout/QKWinGrIn.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/Bidi.h"
#include "platform/FontFace.h"
#include "platform/Numbers.h"

namespace {

// Restores a canvas's character extra on every path.
class TCharExtraGuard {
 public:
  // The old extra is read before the new one is set, so the destructor can put it back.
  TCharExtraGuard(plat::TCanvas& canvas, int32_t extra) : FCanvas(canvas), FOld(canvas.State().CharExtra) {
    canvas.SetTextCharacterExtra(extra);
  }
  // Runs on exceptions too, so a failed draw never leaves the canvas with the temporary extra.
  ~TCharExtraGuard() { FCanvas.SetTextCharacterExtra(FOld); }
  TCharExtraGuard(const TCharExtraGuard&) = delete;
  TCharExtraGuard& operator=(const TCharExtraGuard&) = delete;

 private:
  plat::TCanvas& FCanvas;
  int32_t FOld;
};

// Scratch buffers reused between calls so that measuring does not allocate each time.
std::vector<int32_t>& Scratch(size_t which, size_t size) {
  // One set of buffers per thread, which only ever grow. A buffer can be longer than asked for,
  // and only its first `size` entries belong to the caller. The slots are 0 to 2.
  thread_local std::vector<int32_t> buffers[3];
  auto& b = buffers[which];
  if (b.size() < size) b.resize(size);
  return b;
}

}  // namespace

TQKWinGraphicInterface::TQKWinGraphicInterface(plat::TFontService& service) : FService(service) {}

std::shared_ptr<const plat::TFontInstance> TQKWinGraphicInterface::FontOf(plat::TCanvas& canvas) {
  const TLogFont& lf = canvas.Font();
  // The font is realised again only when the canvas's logical font differs from the cached one.
  // While realising yields null, it is retried on every call.
  if (!FLastInstance || !(lf == FLastFont)) {
    FLastInstance = FService.Realize(lf);
    FLastFont = lf;
  }
  return FLastInstance;
}

void TQKWinGraphicInterface::CharAdvances(plat::TCanvas& canvas, std::u16string_view str, bool unicode, int32_t* dx) {
  auto font = FontOf(canvas);
  if (!font) {
    // Without a font every advance is 0, so the text measures as zero width.
    std::fill_n(dx, str.size(), 0);
    return;
  }
  font->GetAdvances(str, dx);
  int32_t e = canvas.State().CharExtra;
  // The extra is added only at positions that IsCharStart accepts, so a multi-unit character gets
  // it once.
  if (e != 0)
    for (size_t i = 0; i < str.size(); ++i)
      if (IsCharStart(str, i, unicode)) dx[i] = WidthWithExtra(dx[i], e);
}

void TQKWinGraphicInterface::PlacementAdvances(plat::TCanvas& canvas, std::u16string_view str, bool unicode,
                                               bool ignoreSpecialChars, int32_t* dx) {
  CharAdvances(canvas, str, unicode, dx);
  if (unicode && !ignoreSpecialChars)
    for (size_t i = 0; i < str.size(); ++i)
      if (IsQKSpecialChar(str[i])) dx[i] = 0;
}

void TQKWinGraphicInterface::PlaceAdvances(std::u16string_view str, const int32_t* dx, bool bidi, bool rtlBase,
                                           int32_t* pxl, int32_t* pxr, int32_t* pcp, std::vector<int32_t>* order) {
  const size_t n = str.size();
  plat::TBidiAnalysis analysis;
  // Visual placement needs bidi, then a right-to-left base or text that needs bidi, then a
  // successful analysis. If the analysis fails, the text is placed in logical order.
  bool visual = bidi && (rtlBase || plat::NeedsBidi(str)) && plat::AnalyzeBidi(str, rtlBase, analysis);
  // The edges are summed in 64 bits and saturated, so a long run cannot wrap around.
  int64_t x = 0;
  for (size_t v = 0; v < n; ++v) {
    size_t i = visual ? static_cast<size_t>(analysis.VisualToLogical[v]) : v;
    if (i >= n) continue;  // a removed control
    pxl[i] = plat::SaturateToInt32(x);
    x += dx[i];
    pxr[i] = plat::SaturateToInt32(x);
  }
  if (order) {
    if (visual)
      *order = analysis.LogicalToVisual;
    else
      order->clear();
  }
  if (!pcp) return;
  auto rtl = [&](size_t i) { return visual && (analysis.Levels[i] & 1) != 0; };
  // For "ab" with advances {5,7}, all right-to-left and visually reversed: pxl={7,0}, pxr={12,7},
  // and pcp={12,7,0}. Left to right the same text gives pcp={0,5,12}.
  for (size_t i = 0; i < n; ++i) pcp[i] = rtl(i) ? pxr[i] : pxl[i];
  // pcp needs n+1 entries. For empty text, only pcp[0]=0 is written.
  pcp[n] = n == 0 ? 0 : rtl(n - 1) ? pxl[n - 1] : pxr[n - 1];
}

void TQKWinGraphicInterface::TextOut(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str, bool, bool) {
  // No DX array is passed, so the canvas's own character extra and advances apply.
  canvas.ExtTextOut(TPoint{x, y}, 0, nullptr, str, nullptr);
}

TSize TQKWinGraphicInterface::TextSizeBasic(plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool) {
  auto& dx = Scratch(0, str.size());
  CharAdvances(canvas, str, unicode, dx.data());
  int64_t w = 0;
  for (size_t i = 0; i < str.size(); ++i) w += dx[i];
  TTextMetric tm;
  // The height is 0 when the font has no metrics; the width is the sum of the advances.
  int32_t height = GetTextMetrics(canvas, tm) ? tm.tmHeight : 0;
  return TSize{plat::SaturateToInt32(w), height};
}

bool TQKWinGraphicInterface::GetOutlineTextMetrics(plat::TCanvas& canvas, TOutlineTextMetric& metrics) {
  auto font = FontOf(canvas);
  if (!font) return false;
  metrics = font->OutlineMetrics();
  return true;
}

bool TQKWinGraphicInterface::GetTextMetrics(plat::TCanvas& canvas, TTextMetric& metrics) {
  auto font = FontOf(canvas);
  if (!font) return false;
  metrics = font->TextMetrics();
  return true;
}

bool TQKWinGraphicInterface::FontHasLigationGlyphs(plat::TCanvas& canvas) {
  auto font = FontOf(canvas);
  // True when the face has a non-empty OpenType GSUB (glyph substitution) table.
  return font && !font->Face().Table(plat::FontTag('G', 'S', 'U', 'B')).empty();
}

void TQKWinGraphicInterface::GetTextExtentExPoint(plat::TCanvas& canvas, std::u16string_view str, int32_t maxExtent,
                                                  bool unicode, bool bidi, bool ignoreSpecialChars, int32_t* coords,
                                                  int32_t& fit, TSize& size) {
  const size_t n = str.size();
  TTextMetric tm;
  int32_t height = GetTextMetrics(canvas, tm) ? tm.tmHeight : 0;
  if (n == 0) {
    fit = 0;
    size = TSize{0, height};
    return;
  }
  // A negative maximum is treated as 0 when trimming the fit.
  const int32_t limit = maxExtent < 0 ? 0 : maxExtent;
  // raw[i]: cumulative extent of characters 0..i; special[i]: cumulative width of the
  // special characters among them. Both are filled once, so every step below is linear.
  auto& raw = Scratch(0, n);
  auto& special = Scratch(1, n);
  CharAdvances(canvas, str, unicode, raw.data());
  bool adjusting = unicode && !ignoreSpecialChars;
  int64_t w = 0, s = 0;
  for (size_t i = 0; i < n; ++i) {
    if (adjusting && IsQKSpecialChar(str[i])) s += raw[i];
    w += raw[i];
    raw[i] = plat::SaturateToInt32(w);
    special[i] = plat::SaturateToInt32(s);
  }
  const int64_t a = s;  // the special characters' total width
  const int32_t extent = ExtentPlus(maxExtent, a);
  // f becomes the number of leading code units whose cumulative extent is within the extent.
  size_t f = 0;
  while (f < n && raw[f] <= extent) ++f;
  auto clusterFloor = [&](size_t k) {
    while (k > 0 && k < n && !IsCharStart(str, k, unicode)) --k;
    return k;
  };
  // Moves the fit back to a character start, so a multi-unit character is never split. 0 and n are
  // kept as they are.
  f = clusterFloor(f);
  if (coords) {
    std::copy_n(raw.begin(), n, coords);
    // Right-to-left extents are left as measured; the size check below still holds.
    if (a != 0 && !bidi) {
      // The coordinates are adjusted only when special characters are present, and then the fit is
      // cut to coordinates within the limit.
      AdjustCoordArray(str, coords);
      while (f > 0 && coords[f - 1] > limit) f = clusterFloor(f - 1);
    }
  }
  // The size of the fitting part, without the special characters' widths; lowering the
  // fit while it is wider than the limit.
  auto widthOf = [&](size_t k) -> int64_t { return k == 0 ? 0 : static_cast<int64_t>(raw[k - 1]) - special[k - 1]; };
  if (a != 0)
    while (f > 0 && widthOf(f) > limit) f = clusterFloor(f - 1);
  // With the whole text fitting and no special characters, the size is the full extent. Otherwise
  // it is widthOf(f): for cumulative raw {4,9,15} with no specials, f=2 gives 9.
  int64_t cx = f == n && a == 0 ? raw[n - 1] : widthOf(f);
  size = TSize{plat::SaturateToInt32(std::max<int64_t>(0, cx)), height};
  // The fit is clamped to the int32 range.
  fit = static_cast<int32_t>(std::min<size_t>(f, INT32_MAX));
}

std::unique_ptr<TCustomQKGlyphDXData> TQKWinGraphicInterface::GetGlyphDX(
    plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount, int32_t extraSpaceWidth, bool unicode,
    bool bidi, bool ignoreSpecialChars, bool needDX, bool needCoords, int32_t leftNoExpIndex, int32_t rightNoExpIndex) {
  auto data = std::make_unique<TQKWinGlyphDXData>();
  const size_t n = str.size();
  std::vector<int32_t> dx(n);
  PlacementAdvances(canvas, str, unicode, ignoreSpecialChars, dx.data());
  auto& amounts = Scratch(2, n);
  // The justification amounts stay separate from dx, so the coordinates below are placed from
  // unjustified advances and get the amounts only once.
  JustificationAmounts(str, dx.data(), spaceCount, extraSpaceWidth, leftNoExpIndex, rightNoExpIndex, unicode,
                       amounts.data());
  if (needCoords) {
    data->PXL.resize(n);
    data->PXR.resize(n);
    // Right-to-left reading comes from the canvas's text alignment flag.
    bool rtlBase = (canvas.State().TextAlign & kQKTextAlignRtlReading) != 0;
    PlaceAdvances(str, dx.data(), bidi, rtlBase, data->PXL.data(), data->PXR.data(), nullptr, &data->POrder);
    ApplyAmountsToCoords(n, amounts.data(), data->PXL.data(), data->PXR.data(), nullptr);
  }
  if (needDX) {
    // Added only after the coordinates are placed. Doing it earlier would count the justification
    // twice in the coordinates.
    for (size_t i = 0; i < n; ++i) dx[i] += amounts[i];
    data->PDX = std::move(dx);
  }
  return data;
}

void TQKWinGraphicInterface::TextOutWithDX(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str, bool,
                                           bool, const TCustomQKGlyphDXData& data) {
  // The advances already hold any character extra: the canvas's is off for the call.
  TCharExtraGuard guard(canvas, 0);
  // A DX array that does not match the string length is not used, and the canvas spaces the text
  // itself.
  const int32_t* dx = data.PDX.size() == str.size() && !str.empty() ? data.PDX.data() : nullptr;
  canvas.ExtTextOut(TPoint{x, y}, 0, nullptr, str, dx);
}

int32_t TQKWinGraphicInterface::GetExpandableCharCount(plat::TCanvas& canvas, std::u16string_view str, bool unicode,
                                                       bool, bool ignoreSpecialChars) {
  auto& dx = Scratch(0, str.size());
  PlacementAdvances(canvas, str, unicode, ignoreSpecialChars, dx.data());
  int32_t count = 0;
  for (size_t i = 0; i < str.size(); ++i)
    if (dx[i] != 0 && IsCharStart(str, i, unicode)) ++count;
  return count;
}

void TQKWinGraphicInterface::GetOutermostNonExpandableCharacters(plat::TCanvas& canvas, std::u16string_view str,
                                                                 bool unicode, bool bidi, bool ignoreSpecialChars, bool,
                                                                 bool right, int32_t& leftIndex, int32_t& rightIndex) {
  leftIndex = -1;
  rightIndex = -1;
  // leftIndex is always left at -1 here. rightIndex is searched only when asked for and the text
  // is not empty.
  if (str.empty() || !right) return;
  const size_t n = str.size();
  std::vector<int32_t> dx(n), pxl(n), pxr(n);
  PlacementAdvances(canvas, str, unicode, ignoreSpecialChars, dx.data());
  PlaceAdvances(str, dx.data(), bidi, (canvas.State().TextAlign & kQKTextAlignRtlReading) != 0, pxl.data(), pxr.data(),
                nullptr, nullptr);
  int32_t best = INT32_MIN;
  for (size_t i = 0; i < n; ++i)
    if (dx[i] != 0 && IsCharStart(str, i, unicode) && pxr[i] > best) {
      best = pxr[i];
      rightIndex = static_cast<int32_t>(i);
    }
}

// pcp must hold size+1 entries. The carets come from placement first, and the justification
// amounts are then applied to them.
bool TQKWinGraphicInterface::GetCaretPositions(plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount,
                                               int32_t extraSpaceWidth, bool unicode, bool bidi,
                                               bool ignoreSpecialChars, int32_t* pcp, int32_t leftNoExpIndex,
                                               int32_t rightNoExpIndex) {
  const size_t n = str.size();
  std::vector<int32_t> dx(n), pxl(n), pxr(n), amounts(n);
  PlacementAdvances(canvas, str, unicode, ignoreSpecialChars, dx.data());
  PlaceAdvances(str, dx.data(), bidi, (canvas.State().TextAlign & kQKTextAlignRtlReading) != 0, pxl.data(), pxr.data(),
                pcp, nullptr);
  JustificationAmounts(str, dx.data(), spaceCount, extraSpaceWidth, leftNoExpIndex, rightNoExpIndex, unicode,
                       amounts.data());
  ApplyAmountsToCoords(n, amounts.data(), pxl.data(), pxr.data(), pcp);
  return true;
}

// Spacing through the output call is accepted only for text without bidi.
bool TQKWinGraphicInterface::DoesTextOutSupportSpacing(size_t, bool bidi) { return !bidi; }

bool TQKWinGraphicInterface::PreferMaxFit(plat::TCanvas&, bool, bool useFormatCanvas, size_t length, int32_t estimFit) {
  // An estimate below 2 counts as 1. For example, length 50 with estimFit 10 gives 5, so the
  // maximum fit is preferred; with estimFit 5 it gives 10, so it is not. Only a format canvas ever
  // prefers it.
  size_t est = estimFit < 2 ? 1 : static_cast<size_t>(estimFit);
  return useFormatCanvas && length / est < 6;
}
