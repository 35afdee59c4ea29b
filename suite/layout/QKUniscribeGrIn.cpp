/*
 * Measures and positions shaped (complex-script or right-to-left) text, falling back to
 * TQKWinGraphicInterface whenever Analyse returns null. Analyse shapes the string with
 * plat::ShapeText and returns per-character logical widths, left and right edges and n + 1 caret
 * positions, adjusted for special characters and the canvas character extra. Fitting walks these
 * widths at cluster boundaries. Justification takes per-character amounts from
 * JustificationAmounts and shifts edges and carets with ApplyAmountsToCoords. Each method runs its
 * own Analyse; nothing is cached between calls.
 */
#include "suite/layout/QKUniscribeGrIn.h"

#include <algorithm>
#include <climits>

#include "platform/Numbers.h"
#include "suite/model/QKErrors.h"

std::unique_ptr<TQKUniscribeGraphicInterface::TAnalysis> TQKUniscribeGraphicInterface::Analyse(
    plat::TCanvas& canvas, std::u16string_view str, bool unicode, bool ignoreSpecialChars) {
  bool rtlBase = (canvas.State().TextAlign & kQKTextAlignRtlReading) != 0;
  // Analyse returns null for an empty string, for left-to-right text that needs no shaping,
  // without a font, or when shaping fails or gives no width for each UTF-16 unit. Every caller
  // then falls back.
  if (str.empty() || (!rtlBase && !plat::NeedsShaping(str))) return nullptr;
  auto font = FontOf(canvas);
  if (!font) return nullptr;
  auto shaped = plat::ShapeText(*font, str, rtlBase);
  if (!shaped || shaped->LogicalWidths.size() != str.size()) return nullptr;
  const size_t n = str.size();
  auto a = std::make_unique<TAnalysis>();
  a->Shaped = shaped;
  a->Widths = shaped->LogicalWidths;
  a->Left = shaped->LeftEdge;
  a->Right = shaped->RightEdge;
  a->Carets.resize(n + 1);
  // There are n + 1 carets, one for each boundary between characters including both ends.
  for (size_t i = 0; i <= n; ++i) a->Carets[i] = shaped->CaretX(i);
  // Special characters keep the width the platform measures for them alone (shaping
  // hides them), so that the special-character adjustment takes out what is there; the
  // character extra widens characters at cluster starts. Edges follow both changes.
  std::vector<int32_t> delta(n, 0);
  // For each character the steps run in order: a special character takes its lone advance, the
  // extra is added where it applies, and in unicode mode without ignoreSpecialChars a special
  // character ends at width 0. The change against the shaped width is kept in delta.
  int32_t e = canvas.State().CharExtra;
  for (size_t i = 0; i < n; ++i) {
    int32_t w = a->Widths[i];
    if (IsQKSpecialChar(str[i])) w = font->CharAdvance(str[i]);
    if (e != 0 && (!unicode || shaped->ClusterStart[i])) w = WidthWithExtra(w, e);
    if (unicode && !ignoreSpecialChars && IsQKSpecialChar(str[i])) w = 0;
    delta[i] = w - a->Widths[i];
    a->Widths[i] = w;
  }
  // Applying the deltas moves the edges and carets to match the adjusted widths.
  ApplyAmountsToCoords(n, delta.data(), a->Left.data(), a->Right.data(), a->Carets.data());
  return a;
}

void TQKUniscribeGraphicInterface::TextOut(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str,
                                           bool unicode, bool forMetafile) {
  TQKWinGraphicInterface::TextOut(canvas, x, y, str, unicode, forMetafile);
}

TSize TQKUniscribeGraphicInterface::TextSizeBasic(plat::TCanvas& canvas, std::u16string_view str, bool unicode,
                                                  bool bidi) {
  auto a = Analyse(canvas, str, unicode, true);
  if (!a) return TQKWinGraphicInterface::TextSizeBasic(canvas, str, unicode, bidi);
  // The width is the sum of the adjusted widths, saturated to int32; the height is the font
  // height, or 0 if the metrics are unavailable.
  int64_t w = 0;
  for (int32_t x : a->Widths) w += x;
  TTextMetric tm;
  return TSize{plat::SaturateToInt32(w), GetTextMetrics(canvas, tm) ? tm.tmHeight : 0};
}

void TQKUniscribeGraphicInterface::GetTextExtentExPoint(plat::TCanvas& canvas, std::u16string_view str,
                                                        int32_t maxExtent, bool unicode, bool bidi,
                                                        bool ignoreSpecialChars, int32_t* coords, int32_t& fit,
                                                        TSize& size) {
  // This path cannot give per-character coordinates, so asking for them with a non-empty string
  // throws EQuilletError.
  if (coords && !str.empty())
    throw EQuilletError("Character coordinates are not available from complex-script measuring");
  auto a = Analyse(canvas, str, unicode, true);
  if (!a) {
    TQKWinGraphicInterface::GetTextExtentExPoint(canvas, str, maxExtent, unicode, bidi, ignoreSpecialChars, coords, fit,
                                                 size);
    return;
  }
  // Fit in logical order at cluster boundaries against maxExtent plus the special
  // characters' width, then without them against maxExtent itself.
  const size_t n = str.size();
  const int32_t limit = maxExtent < 0 ? 0 : maxExtent;
  bool adjusting = unicode && !ignoreSpecialChars;
  int64_t special = 0;
  if (adjusting)
    for (size_t i = 0; i < n; ++i)
      if (IsQKSpecialChar(str[i])) special += a->Widths[i];
  const int64_t extent = ExtentPlus(maxExtent, special);
  const auto& starts = a->Shaped->ClusterStart;
  int64_t sum = 0, specialSoFar = 0, fitSum = 0, fitSpecial = 0;
  size_t f = 0;
  // Widths accumulate until the first character that passes the extent. A fit is recorded only at
  // the end of a cluster, so a cluster is never split. For example, widths 10, 10, 10 (all cluster
  // starts) with maxExtent 25 give a fit of 2 and a size of 20.
  for (size_t i = 0; i < n; ++i) {
    sum += a->Widths[i];
    if (adjusting && IsQKSpecialChar(str[i])) specialSoFar += a->Widths[i];
    if (sum > extent) break;
    if (i + 1 == n || starts[i + 1]) {
      f = i + 1;
      fitSum = sum;
      fitSpecial = specialSoFar;
    }
  }
  // Lower the fit, a cluster at a time, while the part without special characters is
  // wider than the limit.
  while (f > 0 && fitSum - fitSpecial > limit) {
    size_t k = f - 1;
    while (k > 0 && !starts[k]) --k;
    for (size_t j = k; j < f; ++j) {
      fitSum -= a->Widths[j];
      if (adjusting && IsQKSpecialChar(str[j])) fitSpecial -= a->Widths[j];
    }
    f = k;
  }
  TTextMetric tm;
  // The reported width excludes the special characters and is never negative; the fit is capped at
  // INT32_MAX.
  size = TSize{plat::SaturateToInt32(std::max<int64_t>(0, fitSum - fitSpecial)),
               GetTextMetrics(canvas, tm) ? tm.tmHeight : 0};
  fit = static_cast<int32_t>(std::min<size_t>(f, INT32_MAX));
}

std::unique_ptr<TCustomQKGlyphDXData> TQKUniscribeGraphicInterface::GetGlyphDX(
    plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount, int32_t extraSpaceWidth, bool unicode,
    bool bidi, bool ignoreSpecialChars, bool needDX, bool needCoords, int32_t leftNoExpIndex, int32_t rightNoExpIndex) {
  // The analysis is owned here, so its vectors can be moved into the result.
  auto a = Analyse(canvas, str, unicode, ignoreSpecialChars);
  if (!a)
    return TQKWinGraphicInterface::GetGlyphDX(canvas, str, spaceCount, extraSpaceWidth, unicode, bidi,
                                              ignoreSpecialChars, needDX, needCoords, leftNoExpIndex, rightNoExpIndex);
  const size_t n = str.size();
  auto data = std::make_unique<TQKUniscribeGlyphDXData>();
  std::vector<int32_t> amounts(n);
  JustificationAmounts(str, a->Widths.data(), spaceCount, extraSpaceWidth, leftNoExpIndex, rightNoExpIndex, unicode,
                       amounts.data());
  // Only the edges are shifted here (no carets are passed). PXL and PXR are filled only when
  // needCoords is set, and PDX only when needDX is set.
  if (needCoords) {
    ApplyAmountsToCoords(n, amounts.data(), a->Left.data(), a->Right.data(), nullptr);
    data->PXL = std::move(a->Left);
    data->PXR = std::move(a->Right);
  }
  if (needDX) {
    data->PDX = std::move(a->Widths);
    for (size_t i = 0; i < n; ++i) data->PDX[i] += amounts[i];
  }
  return data;
}

void TQKUniscribeGraphicInterface::TextOutWithDX(plat::TCanvas& canvas, int32_t x, int32_t y, std::u16string_view str,
                                                 bool unicode, bool forMetafile, const TCustomQKGlyphDXData& data) {
  // The characters go to the canvas in logical order with their logical advances; the
  // reader of the record shapes them again with the same font service.
  if (!Analyse(canvas, str, unicode, true) && plat::NeedsShaping(str)) {
    TQKWinGraphicInterface::TextOut(canvas, x, y, str, unicode, forMetafile);
    return;
  }
  TQKWinGraphicInterface::TextOutWithDX(canvas, x, y, str, unicode, forMetafile, data);
}

int32_t TQKUniscribeGraphicInterface::GetExpandableCharCount(plat::TCanvas& canvas, std::u16string_view str,
                                                             bool unicode, bool bidi, bool ignoreSpecialChars) {
  auto a = Analyse(canvas, str, unicode, ignoreSpecialChars);
  if (!a) return TQKWinGraphicInterface::GetExpandableCharCount(canvas, str, unicode, bidi, ignoreSpecialChars);
  int32_t count = 0;
  // A character counts as expandable when it has a width and, in unicode mode, starts a cluster.
  for (size_t i = 0; i < str.size(); ++i)
    if (a->Widths[i] != 0 && (!unicode || a->Shaped->ClusterStart[i])) ++count;
  return count;
}

void TQKUniscribeGraphicInterface::GetOutermostNonExpandableCharacters(plat::TCanvas& canvas, std::u16string_view str,
                                                                       bool unicode, bool bidi, bool ignoreSpecialChars,
                                                                       bool left, bool right, int32_t& leftIndex,
                                                                       int32_t& rightIndex) {
  auto a = Analyse(canvas, str, unicode, ignoreSpecialChars);
  if (!a) {
    TQKWinGraphicInterface::GetOutermostNonExpandableCharacters(canvas, str, unicode, bidi, ignoreSpecialChars, left,
                                                                right, leftIndex, rightIndex);
    return;
  }
  // An index stays -1 when its side was not requested or no character qualifies. The strict
  // comparisons keep the first character on ties.
  leftIndex = -1;
  rightIndex = -1;
  int32_t minLeft = INT32_MAX, maxRight = INT32_MIN;
  for (size_t i = 0; i < str.size(); ++i) {
    if (a->Widths[i] == 0 || (unicode && !a->Shaped->ClusterStart[i])) continue;
    if (left && a->Left[i] < minLeft) {
      minLeft = a->Left[i];
      leftIndex = static_cast<int32_t>(i);
    }
    if (right && a->Right[i] > maxRight) {
      maxRight = a->Right[i];
      rightIndex = static_cast<int32_t>(i);
    }
  }
}

bool TQKUniscribeGraphicInterface::GetCaretPositions(plat::TCanvas& canvas, std::u16string_view str, int32_t spaceCount,
                                                     int32_t extraSpaceWidth, bool unicode, bool bidi,
                                                     bool ignoreSpecialChars, int32_t* pcp, int32_t leftNoExpIndex,
                                                     int32_t rightNoExpIndex) {
  auto a = Analyse(canvas, str, unicode, ignoreSpecialChars);
  if (!a)
    return TQKWinGraphicInterface::GetCaretPositions(canvas, str, spaceCount, extraSpaceWidth, unicode, bidi,
                                                     ignoreSpecialChars, pcp, leftNoExpIndex, rightNoExpIndex);
  const size_t n = str.size();
  std::vector<int32_t> amounts(n);
  JustificationAmounts(str, a->Widths.data(), spaceCount, extraSpaceWidth, leftNoExpIndex, rightNoExpIndex, unicode,
                       amounts.data());
  // Justification shifts the carets, and all n + 1 of them are copied, so pcp must hold str.size()
  // + 1 entries.
  ApplyAmountsToCoords(n, amounts.data(), a->Left.data(), a->Right.data(), a->Carets.data());
  std::copy(a->Carets.begin(), a->Carets.end(), pcp);
  return true;
}

// Spacing is supported for any non-empty text.
bool TQKUniscribeGraphicInterface::DoesTextOutSupportSpacing(size_t length, bool) { return length > 0; }

bool TQKUniscribeGraphicInterface::PreferMaxFit(plat::TCanvas& canvas, bool, bool, size_t length, int32_t estimFit) {
  // An estimate under 2 counts as 1. The answer is true when the length is under 4 times the
  // estimated fit (8 times with a character extra): for example, length 100 with an estimate of 30
  // gives 3, which is true, and with an estimate of 20 gives 5, which is true only with a
  // character extra.
  size_t est = estimFit < 2 ? 1 : static_cast<size_t>(estimFit);
  return length / est < (canvas.State().CharExtra != 0 ? 8u : 4u);
}
