/*
 * Scores how alike two font, paragraph or list styles are by adding weighted terms. Near grades
 * two numbers by their relative difference, ColorNear grades two colours channel by channel, and
 * equal enumerations, flags and names add fixed amounts. The font and paragraph scores divide the
 * weights of lengths by LengthDivisor of the sheet's units. Most mismatches simply earn nothing.
 * Differing protection, border visibility, tab counts, list level counts and line spacing types
 * subtract from the score.
 */
#include "suite/model/QKStyleSimilarity.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Numbers.h"
#include "suite/model/QKFontInfo.h"
#include "suite/model/QKListInfo.h"
#include "suite/model/QKParaInfo.h"

int64_t Near(int32_t a, int32_t b, int32_t w) {
  int64_t sum = static_cast<int64_t>(a) + b;
  int64_t diff = std::llabs(static_cast<int64_t>(a) - b);
  // A zero sum would divide by zero. It holds with a == b only when both are 0, which earns the
  // full weight; pairs such as 5 and -5 earn 0.
  if (sum == 0) return a == b ? w : 0;
  long double ratio = 1.0L - 2.0L * static_cast<long double>(diff) / static_cast<long double>(std::llabs(sum));
  return plat::Round64(static_cast<double>(ratio * w));
}

int64_t ColorNear(TColor c1, TColor c2, int32_t w, int32_t bonus) {
  bool none1 = c1 == clNone, none2 = c2 == clNone;
  // With positive w, two clNone colours score bonus + 3w. That is above the most two real colours
  // can reach, which is bonus for identical colours, so "no colour" matches itself more strongly
  // than any colour does.
  if (none1 || none2) return none1 != none2 ? 0 : static_cast<int64_t>(bonus) + 3 * static_cast<int64_t>(w);
  auto u1 = static_cast<uint32_t>(c1), u2 = static_cast<uint32_t>(c2);
  int64_t score = 0;
  uint8_t ch1[3] = {GetRValue(u1), GetGValue(u1), GetBValue(u1)};
  uint8_t ch2[3] = {GetRValue(u2), GetGValue(u2), GetBValue(u2)};
  bool bright1 = false, bright2 = false;
  for (int k = 0; k < 3; ++k) {
    // Multiplying before dividing keeps precision, and integer division truncates each channel's
    // penalty. Example with w = 3333 and bonus = 3000: red 255 against 200 costs 55 * 3333 / 255 =
    // 718, both colours count as bright, so the result is 3000 - 718 = 2282.
    score -= std::llabs(static_cast<int64_t>(ch1[k]) - ch2[k]) * w / 255;
    bright1 = bright1 || ch1[k] > 64;
    bright2 = bright2 || ch2[k] > 64;
  }
  if (bright1 == bright2) score += bonus;
  return score;
}

namespace {

int32_t LengthDivisor(TQKStyleUnits units) { return units == qkstuTwips ? 15 : 1; }

template <class S, class E>
int64_t Agree(S a, S b, E e, int64_t w) {
  return a.Has(e) == b.Has(e) ? w : 0;
}

int64_t RectScore(const TQKRect& a, const TQKRect& b, int32_t w) {
  return Near(a.Left, b.Left, w) + Near(a.Top, b.Top, w) + Near(a.Right, b.Right, w) + Near(a.Bottom, b.Bottom, w);
}

// k divides only the width weights. A side counts as drawn when the border has a style and that
// side is visible. Colour, width, gap and style are border-wide, so with all four sides drawn each
// difference is counted four times. Two borders with style qkbNone score 80000 whatever their
// other fields hold.
int64_t BorderScore(const TQKBorder& a, const TQKBorder& b, int32_t k) {
  const bool va[4] = {a.VisibleBorders.Left, a.VisibleBorders.Top, a.VisibleBorders.Right, a.VisibleBorders.Bottom};
  const bool vb[4] = {b.VisibleBorders.Left, b.VisibleBorders.Top, b.VisibleBorders.Right, b.VisibleBorders.Bottom};
  int64_t score = 0;
  for (int side = 0; side < 4; ++side) {
    bool sa = a.Style != qkbNone && va[side];
    bool sb = b.Style != qkbNone && vb[side];
    if (sa && sb) {
      score += ColorNear(a.Color, b.Color, 1000, 1000) + Near(a.Width, b.Width, 1000 / k) +
               Near(a.InternalWidth, b.InternalWidth, 1000 / k) + (a.Style == b.Style ? 1000 : 0);
    } else if (!sa && !sb) {
      score += 20000;
    } else {
      score -= 20000;
    }
  }
  return score;
}

// True for exactly 100 percent, or for a non-positive spacing of any other type. Two such
// paragraphs with different spacing types therefore lose nothing in the paragraph score.
bool PlainSpacing(const TParaInfo& p) {
  return p.LineSpacingType == qklsPercent ? p.LineSpacing == 100 : p.LineSpacing <= 0;
}

}  // namespace

int64_t SimilarityValue(const TFontInfo& a, const TFontInfo& b, TQKStyleUnits units) {
  const int32_t k = LengthDivisor(units);
  // Example: SizeDouble 20 against 24 gives 1 - 8/44, about 0.818, so about 4091 of the 5000.
  int64_t s = Near(a.SizeDouble, b.SizeDouble, 5000) + Near(a.VShift, b.VShift, 1000) +
              Near(a.CharScale, b.CharScale, 300) + Near(a.CharSpacing, b.CharSpacing, 1000 / k) +
              ColorNear(a.Color, b.Color, 3333, 3000) + ColorNear(a.BackColor, b.BackColor, 10000, 50000);
  if (a.BiDiMode == b.BiDiMode) s += 1000;
  if (a.SubSuperScriptType == b.SubSuperScriptType) s += 50000;
  if (SameFaceName(a.FontName, b.FontName)) s += 10000;
  for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) s += Agree(a.Style, b.Style, f, 50000);
  s += Agree(a.StyleEx, b.StyleEx, qkfsOverline, 50000) + Agree(a.StyleEx, b.StyleEx, qkfsAllCaps, 50000) +
       Agree(a.StyleEx, b.StyleEx, qkfsDoubleStrikeOut, 50000);
  // Besides each of the four flags, whether either style has any basic flag at all is scored once
  // more.
  if (a.Style.Empty() == b.Style.Empty()) s += 50000;
  if (a.Protection != b.Protection) s -= 100000;
  s += Agree(a.Options, b.Options, qkteoHTMLCode, 50000) + Agree(a.Options, b.Options, qkteoRTFCode, 50000);
  // The two DocX code flags are scored as one pair: both must agree to earn 50000.
  if (a.Options.Has(qkteoDocXCode) == b.Options.Has(qkteoDocXCode) &&
      a.Options.Has(qkteoDocXInRunCode) == b.Options.Has(qkteoDocXInRunCode))
    s += 50000;
  s += Agree(a.Options, b.Options, qkteoHidden, 5000);
  if (a.Charset == b.Charset)
    s += 50000;
  else if (a.Charset == DEFAULT_CHARSET || b.Charset == DEFAULT_CHARSET)
    s += 12500;
  // Hover properties are compared only when both fonts are jumps, and the two hover colour terms
  // count half.
  if (a.Jump && b.Jump) {
    s += Agree(a.HoverEffects, b.HoverEffects, qkheUnderline, 10000);
    if (a.JumpCursor == b.JumpCursor) s += 5000;
    s += ColorNear(a.HoverColor, b.HoverColor, 3333, 3000) / 2 +
         ColorNear(a.HoverBackColor, b.HoverBackColor, 10000, 50000) / 2;
  }
  return s;
}

int64_t SimilarityValue(const TParaInfo& a, const TParaInfo& b, TQKStyleUnits units) {
  const int32_t k = LengthDivisor(units);
  const int32_t w = 1000 / k;
  int64_t s = Near(a.FirstIndent, b.FirstIndent, w) + Near(a.LeftIndent, b.LeftIndent, w) +
              Near(a.RightIndent, b.RightIndent, w) + Near(a.SpaceBefore(), b.SpaceBefore(), w) +
              Near(a.SpaceAfter(), b.SpaceAfter(), w);
  s += ColorNear(a.Background.Color, b.Background.Color, 10000, 50000) +
       Near(a.Background.Opacity, b.Background.Opacity, 1000) +
       RectScore(a.Background.BorderOffsets, b.Background.BorderOffsets, w);
  const int n = std::min(a.Tabs.Count(), b.Tabs.Count());
  for (int i = 0; i < n; ++i) {
    s += Near(a.Tabs[i].Position, b.Tabs[i].Position, 200 / k);
    if (a.Tabs[i].Align == b.Tabs[i].Align) s += 100;
    if (a.Tabs[i].Leader == b.Tabs[i].Leader) s += 50;
  }
  // Each tab present in only one list costs 400. For example, 3 tabs against 3 give 2400 - 2400 =
  // 0, while 2 against 5 give 1600 - 2800 = -1200.
  s += 800 * static_cast<int64_t>(n) - 400 * (static_cast<int64_t>(a.Tabs.Count()) + b.Tabs.Count());
  s += BorderScore(a.Border, b.Border, k);
  // Equal alignment earns 50000, raised to 66666 when the last-line alignment also agrees. A
  // matching last-line alignment on its own earns nothing.
  if (a.Alignment == b.Alignment) s += a.LastLineAlignment == b.LastLineAlignment ? 66666 : 50000;
  if (a.BiDiMode == b.BiDiMode) s += 10000;
  if (a.OutlineLevel == b.OutlineLevel) s += 50000;
  s += Agree(a.Options, b.Options, qkpaoNoWrap, 1000) + Agree(a.Options, b.Options, qkpaoReadOnly, 100000) +
       Agree(a.Options, b.Options, qkpaoStyleProtect, 1000) +
       Agree(a.Options, b.Options, qkpaoDoNotWantReturns, 10000) +
       Agree(a.Options, b.Options, qkpaoKeepLinesTogether, 500) + Agree(a.Options, b.Options, qkpaoKeepWithNext, 500) +
       Agree(a.Options, b.Options, qkpaoWidowOrphanControl, 500);
  // With equal types the values are graded by Near, percentages at full weight and lengths at 5000
  // / k. With different types the pair loses 20000 unless both are plain.
  if (a.LineSpacingType == b.LineSpacingType)
    s += Near(a.LineSpacing, b.LineSpacing, a.LineSpacingType == qklsPercent ? 5000 : 5000 / k);
  else if (!(PlainSpacing(a) && PlainSpacing(b)))
    s -= 20000;
  return s;
}

int64_t SimilarityValue(const TQKListInfo& a, const TQKListInfo& b) {
  int64_t s = 0;
  if (a.PeekListID() == b.PeekListID()) s += 50;
  if (a.OneLevelPreview == b.OneLevelPreview) s += 100;
  const size_t n = std::min(a.Levels.size(), b.Levels.size());
  for (size_t i = 0; i < n; ++i) {
    const TQKListLevel& x = a.Levels[i];
    const TQKListLevel& y = b.Levels[i];
    if (x.ListType == y.ListType) s += 5000;
    // Twelve exact comparisons at 100 each, against 5000 for the list type alone.
    const bool same[] = {x.StartFrom == y.StartFrom,
                         x.ImageListTag == y.ImageListTag,
                         x.ImageIndex == y.ImageIndex,
                         x.FormatString == y.FormatString,
                         x.FormatStringW == y.FormatStringW,
                         x.LeftIndent == y.LeftIndent,
                         x.FirstIndent == y.FirstIndent,
                         x.MarkerIndent == y.MarkerIndent,
                         x.MarkerAlignment == y.MarkerAlignment,
                         x.Font.SameFont(y.Font),
                         x.Options == y.Options,
                         SameGraphic(x.Picture, y.Picture)};
    for (bool e : same) s += e ? 100 : 0;
  }
  // Each level present in only one list costs 100; for example, 9 levels against 3 give -600.
  s -= 100 * static_cast<int64_t>(std::max(a.Levels.size(), b.Levels.size()) - n);
  return s;
}
