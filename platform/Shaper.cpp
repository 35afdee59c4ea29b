/*
 * Shapes UTF-16 text with HarfBuzz into glyphs, per-character widths and screen edges. ShapeText
 * checks the font's cache, runs bidi analysis and marks cluster starts, then runs three passes in
 * a fixed order. ShapeRuns cuts each bidi run into items of one script and face and shapes them,
 * adding up each cluster's advance. ShareClusterWidths divides each cluster's advance among its
 * characters. SetScreenEdges lays those widths out along the glyphs. The finished result is cached
 * in the font and shared as a const object.
 */
#include "platform/Shaper.h"

#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "platform/Bidi.h"
#include "platform/FontFace.h"
#include "platform/TextScan.h"

namespace plat {
namespace {

// A high surrogate followed by a low one gives the supplementary code point (0xD800, 0xDC00 gives
// 0x10000). Any other unit, including an unpaired surrogate, is returned as it is.
char32_t CodePointAt(std::u16string_view text, size_t i) {
  char16_t u = text[i];
  if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  return u;
}

bool IsLowSurrogateOfPair(std::u16string_view text, size_t i) {
  return text[i] >= 0xDC00 && text[i] <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
}

bool IsMark(char32_t c) {
  int8_t t = u_charType(c);
  return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Start and Length index the whole text, not the run.
struct TItem {
  int32_t Start, Length;
  hb_script_t Script;
  const TFontFace* Face;
};

// Cuts one bidi run [start, start + len) into items of one script and one face.
void Itemize(const TFontInstance& font, std::u16string_view text, int32_t start, int32_t len,
             std::vector<TItem>& items) {
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  size_t first = items.size();
  hb_script_t script = HB_SCRIPT_COMMON;
  const TFontFace* face = nullptr;
  for (int32_t i = start; i < start + len; ++i) {
    if (IsLowSurrogateOfPair(text, static_cast<size_t>(i))) continue;
    char32_t c = CodePointAt(text, static_cast<size_t>(i));
    hb_script_t s = hb_unicode_script(uf, c);
    bool neutral = s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
    const TFontFace* f;
    // A mark keeps the previous face so that it shapes with its base. Characters the primary face
    // maps, and codes below 0x20, use the primary face. Anything else uses the face GlyphFor
    // picks.
    if (IsMark(c) && face)
      f = face;  // a mark stays with its base
    else if (font.Face().GlyphIndex(c) != 0 || c < 0x20)
      f = &font.Face();
    else
      f = font.GlyphFor(c).Face;
    // A new item starts at the run's first character, on a change of face, or when a strong script
    // differs from the last strong one. Neutral characters never split an item, so in "abc αβ" the
    // space joins the Latin item and α opens a Greek one.
    bool newItem = items.size() == first || f != face || (!neutral && script != HB_SCRIPT_COMMON && s != script);
    if (newItem) {
      // An item opened by a neutral character takes the script in force, possibly COMMON. The next
      // strong character then replaces COMMON in place.
      items.push_back(TItem{i, 0, neutral ? script : s, f});
      if (!neutral) script = s;
    } else if (!neutral && items.back().Script == HB_SCRIPT_COMMON) {
      items.back().Script = s;
      script = s;
    }
    if (!neutral) script = s;
    face = f;
    items.back().Length = i - items.back().Start + 1;
  }
  // Extend each item over the low surrogate that ended it.
  for (size_t k = first; k < items.size(); ++k) {
    // Each item ends where the next begins, which covers the low surrogates that were skipped.
    int32_t end = k + 1 < items.size() ? items[k + 1].Start : start + len;
    items[k].Length = end - items[k].Start;
  }
}

}  // namespace

// An index at or past the end counts as a start, so the position after the last character is a cut
// point.
bool IsClusterStart(std::u16string_view text, size_t i) {
  if (i >= text.size()) return true;
  if (IsLowSurrogateOfPair(text, i)) return false;
  return i == 0 || !IsMark(CodePointAt(text, i));
}

bool NeedsShaping(std::u16string_view text) {
  // After the prefix that LeadingBelowU0400 skips, the first unit in a listed range, every
  // surrogate included, makes the text need shaping. Units below U+0590 never do.
  for (char16_t u : text.substr(LeadingBelowU0400(text))) {
    if (u < 0x0590) continue;
    if (u <= 0x08FF || (u >= 0x0900 && u <= 0x0DFF) || (u >= 0x0E00 && u <= 0x0FFF) || (u >= 0x1000 && u <= 0x109F) ||
        (u >= 0x1780 && u <= 0x18AF) || (u >= 0x1A00 && u <= 0x1CFF) || (u >= 0x200C && u <= 0x200F) ||
        (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || (u >= 0xA800 && u <= 0xABFF) ||
        (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
      return true;
  }
  return false;
}

// The caret before character i is at its leading edge. Past the end, it is at the trailing edge of
// the last character. Empty text gives 0.
int32_t TShapedText::CaretX(size_t i) const {
  size_t n = LogicalWidths.size();
  if (n == 0) return 0;
  if (i < n) return IsRightToLeft(i) ? RightEdge[i] : LeftEdge[i];
  return IsRightToLeft(n - 1) ? LeftEdge[n - 1] : RightEdge[n - 1];
}

namespace {

// Shapes each bidi run, item by item, in visual order of the runs; adds the glyphs to r
// and each cluster's advance to clusterWidth, marking its first character in isCluster.
void ShapeRuns(const TFontInstance& font, std::u16string_view text, const TBidiAnalysis& bidi, TShapedText& r,
               std::vector<int32_t>& clusterWidth, std::vector<uint8_t>& isCluster) {
  const size_t n = text.size();
  hb_buffer_t* buf = hb_buffer_create();
  std::vector<TItem> items;
  for (const TBidiRun& run : bidi.Runs) {
    items.clear();
    Itemize(font, text, run.Start, run.Length, items);
    // HarfBuzz returns right-to-left glyphs in visual order, so reversing the run's items keeps
    // r.Glyphs left to right across item boundaries.
    if (run.RightToLeft) std::reverse(items.begin(), items.end());
    for (const TItem& item : items) {
      hb_buffer_clear_contents(buf);
      hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
      // The whole text goes in with the item as the range, so the shaper sees neighbouring
      // characters as context but emits glyphs only for the item.
      hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(n),
                          static_cast<unsigned>(item.Start), item.Length);
      hb_buffer_set_direction(buf, run.RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_set_script(buf, item.Script);
      hb_buffer_guess_segment_properties(buf);
      hb_shape(item.Face->HarfBuzzFont(), buf, nullptr, 0);
      unsigned count = 0;
      hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
      hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
      int32_t em = font.Em();
      for (unsigned g = 0; g < count; ++g) {
        TShapedGlyph sg;
        sg.Face = item.Face;
        sg.Glyph = info[g].codepoint;
        sg.Advance = font.ScaleX(*item.Face, pos[g].x_advance);
        sg.XOffset = font.ScaleX(*item.Face, pos[g].x_offset);
        sg.YOffset = ScaleFontUnits(pos[g].y_offset, em, item.Face->UnitsPerEm());
        // The cluster index is clamped to n - 1 so that it never indexes past clusterWidth or
        // isCluster.
        sg.Cluster = static_cast<int32_t>(std::min<uint32_t>(info[g].cluster, static_cast<uint32_t>(n - 1)));
        clusterWidth[static_cast<size_t>(sg.Cluster)] += sg.Advance;
        isCluster[static_cast<size_t>(sg.Cluster)] = 1;
        r.Glyphs.push_back(sg);
      }
    }
  }
  hb_buffer_destroy(buf);
}

// Shares each cluster's width among the characters it covers, in logical order.
void ShareClusterWidths(TShapedText& r, const std::vector<int32_t>& clusterWidth,
                        const std::vector<uint8_t>& isCluster) {
  const size_t n = r.LogicalWidths.size();
  // A cluster spans from i to the next marked start. Its width is split among its character
  // starts, and the remainder adds one pixel to each of the first ones: 10 over 3 gives 4, 3, 3.
  for (size_t i = 0; i < n;) {
    size_t end = i + 1;
    while (end < n && !isCluster[end]) ++end;
    int32_t chars = 0;
    for (size_t k = i; k < end; ++k) chars += r.ClusterStart[k];
    if (chars == 0) chars = 1;
    int32_t share = clusterWidth[i] / chars, rem = clusterWidth[i] % chars;
    bool first = true;
    for (size_t k = i; k < end; ++k) {
      if (!r.ClusterStart[k] && !first) continue;
      r.LogicalWidths[k] = share + (rem > 0 ? 1 : 0);
      if (rem > 0) --rem;
      first = false;
    }
    for (size_t k = i + 1; k < end; ++k) r.ClusterStart[k] = 0;  // never cut inside a cluster
    i = end;
  }
}

// Screen edges: walks the glyphs in visual order; each cluster spans its glyphs, and its
// characters sit side by side from its leading edge. Returns the width of the whole text.
int32_t SetScreenEdges(TShapedText& r, const std::vector<uint8_t>& isCluster) {
  const size_t n = r.LogicalWidths.size();
  int32_t x = 0;
  for (size_t g = 0; g < r.Glyphs.size();) {
    int32_t c = r.Glyphs[g].Cluster;
    int32_t left = x;
    while (g < r.Glyphs.size() && r.Glyphs[g].Cluster == c) x += r.Glyphs[g++].Advance;
    int32_t right = x;
    size_t end = static_cast<size_t>(c) + 1;
    while (end < n && !isCluster[end]) ++end;
    bool rtl = r.IsRightToLeft(static_cast<size_t>(c));
    // Characters fill the glyph span from its leading edge: a right-to-left span 20..30 with
    // widths 6 and 4 puts the first character at 24..30 and the next at 20..24.
    int32_t at = rtl ? right : left;
    for (size_t k = static_cast<size_t>(c); k < end; ++k) {
      int32_t w = r.LogicalWidths[k];
      if (rtl) {
        r.RightEdge[k] = at;
        r.LeftEdge[k] = at - w;
        at -= w;
      } else {
        r.LeftEdge[k] = at;
        r.RightEdge[k] = at + w;
        at += w;
      }
    }
  }
  return x;
}

}  // namespace

std::shared_ptr<const TShapedText> ShapeText(const TFontInstance& font, std::u16string_view text, bool rtlBase) {
  if (text.size() > kMaxShapedLength) return nullptr;
  std::u16string key(text);
  // The base direction is part of the key, so the same text shaped left to right and right to left
  // has separate cache entries.
  key.push_back(rtlBase ? u'R' : u'L');
  if (auto hit = font.CachedShape(key)) return hit;

  auto out = std::make_shared<TShapedText>();
  TShapedText& r = *out;
  const size_t n = text.size();
  TBidiAnalysis bidi;
  // A failed analysis returns nullptr before anything is cached.
  if (!AnalyzeBidi(text, rtlBase, bidi)) return nullptr;
  r.Levels = bidi.Levels;
  r.VisualToLogical = bidi.VisualToLogical;
  r.RightToLeftBase = rtlBase;
  r.HasRightToLeft = bidi.HasRightToLeft;
  r.LogicalWidths.assign(n, 0);
  r.LeftEdge.assign(n, 0);
  r.RightEdge.assign(n, 0);
  r.ClusterStart.assign(n, 0);
  for (size_t i = 0; i < n; ++i) r.ClusterStart[i] = IsClusterStart(text, i) ? 1 : 0;

  std::vector<int32_t> clusterWidth(n, 0);
  std::vector<uint8_t> isCluster(n, 0);
  ShapeRuns(font, text, bidi, r, clusterWidth, isCluster);
  // The order of the passes matters: widths need the cluster advances from shaping, and edges need
  // the shared widths.
  ShareClusterWidths(r, clusterWidth, isCluster);
  r.Width = SetScreenEdges(r, isCluster);
  font.CacheShape(std::move(key), out);
  return out;
}

}  // namespace plat
