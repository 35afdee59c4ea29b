// Loads arbitrary bytes as a font file and, when the face is accepted, computes its
// metrics, measures, shapes and subsets text with it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/FontFace.h"
#include "platform/FontMetrics.h"
#include "platform/FontService.h"
#include "platform/FontSubset.h"
#include "platform/Shaper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (size_t{1} << 20)) return 0;
  auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
  auto face = plat::TFontFace::Load(bytes, 0);
  if (!face) return 0;
  TLogFont lf;
  lf.lfHeight = -13;
  plat::TFontSize fs = plat::SizeForLogFont(*face, lf);
  (void)plat::ComputeOutlineTextMetrics(*face, fs, lf);
  (void)face->NameString(4);
  (void)face->PostScriptName();
  const char16_t text[] = u"Hi \u05E9\u0644\u0627 \u00E9";
  for (char16_t c : std::u16string_view(text)) (void)face->DesignAdvance(face->GlyphIndex(c));
  plat::TFontInstance font(plat::TFontService::Default(), *face, lf);
  (void)font.TextExtent(text);
  (void)plat::ShapeText(font, text, true);
  const char32_t keep[] = {U'H', U'i', U'\u05E9'};
  (void)plat::SubsetFontFace(*face, keep, {});
  return 0;
}
