// Shaping of complex and right-to-left text: bidi levels and visual order (ICU), glyphs
// and positions (HarfBuzz), logical widths per character, cluster boundaries and the
// screen edges of every character.
//
// A text is cut into bidi runs, each run into items of one script and one face (the
// realised face, or the fall-back face that has the characters), and each item is
// shaped with the face's OpenType features. Glyph advances are design units scaled to
// the font's horizontal em and rounded per glyph, like simple measuring. The width of a
// cluster (a ligature, a base with its marks) is shared among the characters it holds
// (marks and low surrogates take 0); the remainder goes to the first ones.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/FontInstance.h"

namespace plat {

class TFontFace;

// Longer texts are not shaped (callers measure them as simple text).
inline constexpr size_t kMaxShapedLength = 65536;

struct TShapedGlyph {
  const TFontFace* Face = nullptr;
  uint32_t Glyph = 0;
  int32_t Advance = 0;               // pixels
  int32_t XOffset = 0, YOffset = 0;  // pixels, y up
  int32_t Cluster = 0;               // logical index of the first code unit of its cluster
};

struct TShapedText {
  std::vector<TShapedGlyph> Glyphs;    // visual order, left to right
  std::vector<int32_t> LogicalWidths;  // per code unit, logical order
  std::vector<int32_t> LeftEdge;       // per code unit: x of its left and right edge,
  std::vector<int32_t> RightEdge;      //   from the left end of the text
  std::vector<uint8_t> Levels;         // bidi level per code unit
  std::vector<int32_t> VisualToLogical;
  std::vector<uint8_t> ClusterStart;  // 1 where a cluster begins (a fit never ends inside one)
  int32_t Width = 0;
  bool RightToLeftBase = false;
  bool HasRightToLeft = false;

  bool IsRightToLeft(size_t i) const { return (Levels[i] & 1) != 0; }
  // The x of the caret before code unit i (its leading edge); at i == size, the
  // trailing edge of the last code unit (0 for an empty text).
  int32_t CaretX(size_t i) const;
};

// True when `text` needs shaping: a complex or right-to-left script, bidi or joining
// controls, or characters outside the Basic Multilingual Plane.
bool NeedsShaping(std::u16string_view text);
// True when code unit i begins a character as the platform steps through text: not the
// low half of a surrogate pair and not a combining mark.
bool IsClusterStart(std::u16string_view text, size_t i);

// Shapes `text` in `font` (cached per font). Null when the text is longer than
// kMaxShapedLength or the analysis fails.
std::shared_ptr<const TShapedText> ShapeText(const TFontInstance& font, std::u16string_view text, bool rtlBase);

}  // namespace plat
