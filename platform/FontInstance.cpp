#include "platform/FontInstance.h"

#include <algorithm>

#include "platform/FontFace.h"
#include "platform/FontService.h"
#include "platform/Numbers.h"
#include "platform/Shaper.h"

namespace plat {

TFontInstance::TFontInstance(TFontService& service, const TFontFace& face, const TLogFont& logFont)
    : FService(service), FFace(face), FLogFont(logFont) {
  FSize = SizeForLogFont(face, logFont);
  FMetrics = ComputeTextMetrics(face, FSize, logFont);
  FSyntheticBold = logFont.lfWeight >= 600 && !face.IsBold();
  FSyntheticItalic = logFont.lfItalic != 0 && !face.IsItalic();
}

TFontInstance::~TFontInstance() = default;

const TOutlineTextMetric& TFontInstance::OutlineMetrics() const {
  if (!FOutline) FOutline = std::make_unique<TOutlineTextMetric>(ComputeOutlineTextMetrics(FFace, FSize, FLogFont));
  return *FOutline;
}

TGlyphRef TFontInstance::GlyphFor(char32_t c) const {
  uint32_t g = FFace.GlyphIndex(c);
  if (g != 0) return {&FFace, g, false};
  // A symbol face shows 8-bit codes through 0xF000 + byte; characters beyond are
  // looked for in a fall-back face.
  if (const TFontFace* fb = FService.FallbackFace(c, FLogFont.lfWeight >= 600, FLogFont.lfItalic != 0)) {
    uint32_t fg = fb->GlyphIndex(c);
    if (fg != 0) return {fb, fg, true};
  }
  return {&FFace, 0, false};
}

int32_t TFontInstance::ScaleX(const TFontFace& face, int32_t units) const {
  return ScaleFontUnits(units, FSize.EmX, face.UnitsPerEm());
}

int32_t TFontInstance::GlyphAdvance(const TFontFace& face, uint32_t glyph) const {
  return ScaleX(face, face.DesignAdvance(glyph));
}

int32_t TFontInstance::ComputeAdvance(char32_t c) const {
  // Controls, and the low half of a surrogate pair, take no room of their own.
  if (c >= 0xDC00 && c <= 0xDFFF) return 0;
  // Invisible format characters (zero-width space, joiners, direction marks and
  // embeddings, word joiner, byte order mark) take no room, as the platform shows them.
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF)
    return 0;
  TGlyphRef g = GlyphFor(c);
  if (g.Glyph == 0 && (c < 0x20 || (c >= 0xD800 && c <= 0xDBFF))) return 0;
  return GlyphAdvance(*g.Face, g.Glyph);
}

int32_t TFontInstance::CharAdvance(char32_t c) const {
  if (c < 0x10000) {
    auto& block = FBmpAdvances[c / kBlockSize];
    if (!block) {
      block = std::make_unique<int32_t[]>(kBlockSize);
      std::fill_n(block.get(), kBlockSize, -1);
    }
    int32_t& a = block[c % kBlockSize];
    if (a < 0) a = ComputeAdvance(c);
    return a;
  }
  auto it = FOtherAdvances.find(c);
  if (it != FOtherAdvances.end()) return it->second;
  int32_t a = ComputeAdvance(c);
  FOtherAdvances.emplace(c, a);
  return a;
}

void TFontInstance::GetAdvances(std::u16string_view text, int32_t* dx) const {
  const size_t n = text.size();
  // Most characters are in the first block: its advances are read without the table of
  // blocks (the block is made by the first character of it measured, hence the reload).
  const int32_t* first = FBmpAdvances[0].get();
  for (size_t i = 0; i < n; ++i) {
    const char16_t u = text[i];
    if (u < kBlockSize && first) {
      if (const int32_t a = first[u]; a >= 0) {
        dx[i] = a;
        continue;
      }
    }
    if ((u & 0xFC00) == 0xD800 && i + 1 < n && (text[i + 1] & 0xFC00) == 0xDC00) {
      char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      dx[i] = CharAdvance(c);
      dx[++i] = 0;
    } else {
      dx[i] = UnitAdvance(u);
    }
    first = FBmpAdvances[0].get();
  }
}

TSize TFontInstance::TextExtent(std::u16string_view text) const {
  int64_t w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      w += CharAdvance(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      w += UnitAdvance(u);
    }
  }
  return TSize{SaturateToInt32(w), FMetrics.tmHeight};
}

size_t TFontInstance::Fit(std::u16string_view text, int64_t maxExtent, int32_t* coords, TSize* size) const {
  int64_t w = 0;
  size_t fit = 0;
  bool fitting = maxExtent >= 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    int32_t a;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      a = CharAdvance(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
    else
      a = UnitAdvance(u);
    w += a;
    if (coords) coords[i] = SaturateToInt32(w);
    if (fitting) {
      if (w <= maxExtent)
        fit = i + 1;
      else
        fitting = false;
    }
    if (!fitting && !coords && !size) break;
  }
  // The low half of a surrogate pair fits with its high half.
  if (fit > 0 && fit < text.size() && text[fit] >= 0xDC00 && text[fit] <= 0xDFFF && text[fit - 1] >= 0xD800 &&
      text[fit - 1] <= 0xDBFF)
    ++fit;
  if (size) *size = TSize{SaturateToInt32(w), FMetrics.tmHeight};
  return fit;
}

std::shared_ptr<const TShapedText> TFontInstance::CachedShape(const std::u16string& key) const {
  auto it = FShapes.find(key);
  return it == FShapes.end() ? nullptr : it->second;
}

void TFontInstance::CacheShape(std::u16string key, std::shared_ptr<const TShapedText> shaped) const {
  if (FShapes.size() >= kMaxShapeCacheEntries) FShapes.clear();
  FShapes.emplace(std::move(key), std::move(shaped));
}

}  // namespace plat
