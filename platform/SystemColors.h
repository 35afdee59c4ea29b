// The table of system colours: TColor values 0xFF0000nn name the colour of display
// element nn (window text, button face, ...). Documents store them; drawing needs RGB.
#pragma once

#include <cstdint>

#include "platform/Color.h"

namespace plat {

// Number of system colour indices known (0 ... kSystemColorCount - 1).
inline constexpr int kSystemColorCount = 31;

// The RGB value (0x00BBGGRR) of system colour `index`; black for unknown indices.
uint32_t SystemColorRGB(int index);

// Any TColor to 0x00BBGGRR: system colours through the table, clNone and clDefault to
// `fallback`, ordinary colours with their top byte cleared.
uint32_t ColorToRGB(TColor color, uint32_t fallback = 0x000000);

}  // namespace plat
