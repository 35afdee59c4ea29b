// Font subsetting for embedding (hb-subset): the subset keeps the glyph numbering of
// the face (glyphs not kept become empty), so that glyph numbers written while measuring
// and showing text stay valid, and keeps a (3,1) Unicode character map for the kept
// characters. A face of a collection gives a single font.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

class TFontFace;

// A subset of `face` holding the glyphs of `unicodes` and `glyphs` (and glyph 0, and the
// glyphs composite glyphs refer to). Nothing, with a message in `error`, on failure.
std::optional<std::vector<uint8_t>> SubsetFontFace(const TFontFace& face, std::span<const char32_t> unicodes,
                                                   std::span<const uint32_t> glyphs, std::string* error = nullptr);

}  // namespace plat
