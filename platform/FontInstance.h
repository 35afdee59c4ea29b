// A realised font: a face at a pixel size for one logical font, with its metrics and
// the per-character advance cache that makes measuring simple scripts a table lookup.
//
// Advances are the unhinted design advances scaled to the horizontal em and rounded per
// glyph (MulDiv rule); simple scripts are measured without kerning or ligatures. A
// character the face lacks is measured in the fall-back face that GlyphFor reports, so
// that measuring and the PDF writer use the same face. Surrogate pairs carry their
// advance on the high surrogate; the low surrogate measures 0. Controls without a glyph
// and invisible format characters (U+200B...U+200F, U+202A...U+202E, U+2060...U+206F,
// U+FEFF) measure 0.
//
// Instances are made and cached by TFontService and must not outlive it. They are not
// thread-safe (the caches fill lazily), like the device contexts they stand in for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/FontMetrics.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

namespace plat {

class TFontFace;
class TFontService;
struct TShapedText;

// The face and glyph that show one character.
struct TGlyphRef {
  const TFontFace* Face = nullptr;
  uint32_t Glyph = 0;     // 0 when no face has the character
  bool Fallback = false;  // Face is a fall-back face, not the realised font's own
};

class TFontInstance {
 public:
  TFontInstance(TFontService& service, const TFontFace& face, const TLogFont& logFont);
  ~TFontInstance();
  TFontInstance(const TFontInstance&) = delete;
  TFontInstance& operator=(const TFontInstance&) = delete;

  const TFontFace& Face() const { return FFace; }
  const TLogFont& LogFont() const { return FLogFont; }
  TFontSize Size() const { return FSize; }
  int32_t Em() const { return FSize.Em; }
  const TTextMetric& TextMetrics() const { return FMetrics; }
  const TOutlineTextMetric& OutlineMetrics() const;
  TFontService& Service() const { return FService; }
  // True when the face was made bolder or slanted because no real bold or italic exists.
  bool SyntheticBold() const { return FSyntheticBold; }
  bool SyntheticItalic() const { return FSyntheticItalic; }

  // The face and glyph for a character (the realised face, else a fall-back face).
  TGlyphRef GlyphFor(char32_t c) const;
  // The advance of a character in pixels (0 for a low surrogate alone).
  int32_t CharAdvance(char32_t c) const;
  // The advance of a glyph of `face` at this font's horizontal em.
  int32_t GlyphAdvance(const TFontFace& face, uint32_t glyph) const;
  // Scales a font-unit value of `face` to this font's horizontal em.
  int32_t ScaleX(const TFontFace& face, int32_t units) const;

  // Advances of each UTF-16 code unit of `text` into `dx` (text.size() entries).
  void GetAdvances(std::u16string_view text, int32_t* dx) const;
  // Width (sum of the advances) and height (cell height) of `text`.
  TSize TextExtent(std::u16string_view text) const;
  // How many code units of `text` fit in `maxExtent` pixels (the cumulative extent of
  // the last fitting one is <= maxExtent; a negative maxExtent fits nothing). `coords`,
  // when given, receives text.size() cumulative extents; `size`, when given, the extent
  // of the whole text.
  size_t Fit(std::u16string_view text, int64_t maxExtent, int32_t* coords, TSize* size) const;

  // Shaped results cached for this font (see Shaper.h); null when not cached.
  std::shared_ptr<const TShapedText> CachedShape(const std::u16string& key) const;
  void CacheShape(std::u16string key, std::shared_ptr<const TShapedText> shaped) const;

 private:
  static constexpr size_t kBlockSize = 256;
  static constexpr size_t kMaxShapeCacheEntries = 2048;
  int32_t ComputeAdvance(char32_t c) const;
  // CharAdvance of a code unit that is not half of a pair, read straight from the cache
  // when it is there (the text loops ask this for every character).
  int32_t UnitAdvance(char16_t u) const {
    if (const int32_t* block = FBmpAdvances[u / kBlockSize].get())
      if (const int32_t a = block[u % kBlockSize]; a >= 0) return a;
    return CharAdvance(u);
  }

  TFontService& FService;
  const TFontFace& FFace;
  TLogFont FLogFont;
  TFontSize FSize;
  TTextMetric FMetrics;
  bool FSyntheticBold = false, FSyntheticItalic = false;
  mutable std::unique_ptr<TOutlineTextMetric> FOutline;
  // Advances of the Basic Multilingual Plane in blocks of 256, -1 = not computed yet.
  mutable std::array<std::unique_ptr<int32_t[]>, 0x10000 / kBlockSize> FBmpAdvances;
  mutable std::unordered_map<char32_t, int32_t> FOtherAdvances;
  mutable std::unordered_map<std::u16string, std::shared_ptr<const TShapedText>> FShapes;
};

}  // namespace plat
