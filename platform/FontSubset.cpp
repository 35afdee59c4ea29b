/*
 * Builds a HarfBuzz subset from the requested code points, the in-range glyph numbers and glyph 0.
 * The flags keep glyph numbers, legacy name records and the .notdef outline. The result is copied
 * out of HarfBuzz's blob into a vector. Every failure returns nothing, with a message prefixed by
 * the face's path when it has one.
 */
#include "platform/FontSubset.h"

#include <hb-subset.h>
#include <hb.h>

#include "platform/FontFace.h"

namespace plat {

std::optional<std::vector<uint8_t>> SubsetFontFace(const TFontFace& face, std::span<const char32_t> unicodes,
                                                   std::span<const uint32_t> glyphs, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = face.Path().empty() ? std::string(why) : face.Path() + ": " + why;
    return std::nullopt;
  };
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return fail("cannot make a font subset");
  hb_set_t* us = hb_subset_input_unicode_set(input);
  for (char32_t c : unicodes) hb_set_add(us, c);
  hb_set_t* gs = hb_subset_input_glyph_set(input);
  hb_set_add(gs, 0);
  // Glyph numbers at or beyond the face's glyph count are dropped without a message.
  for (uint32_t g : glyphs)
    if (g < face.GlyphCount()) hb_set_add(gs, g);
  hb_subset_input_set_flags(input,
                            HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NAME_LEGACY | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  hb_face_t* sub = hb_subset_or_fail(face.HarfBuzzFace(), input);
  hb_subset_input_destroy(input);
  if (!sub) return fail("the font cannot be subset");
  hb_blob_t* blob = hb_face_reference_blob(sub);
  unsigned len = 0;
  const char* bytes = hb_blob_get_data(blob, &len);
  std::vector<uint8_t> out(bytes, bytes + len);
  hb_blob_destroy(blob);
  hb_face_destroy(sub);
  // An empty result counts as a failure.
  if (out.empty()) return fail("the font subset is empty");
  return out;
}

}  // namespace plat
