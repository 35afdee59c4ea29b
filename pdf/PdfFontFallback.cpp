/*
 * Chooses a family for characters missing from a font, from the installed families. It takes the
 * first fixed preferred name if present, else the first family whose name contains "Unicode", else
 * the first present from a short list of wide-coverage names, else an empty string.
 */
#include "pdf/PdfFontFallback.h"

#include <string_view>

#include "platform/FontService.h"

std::string PdfDefaultFallbackFamily(const std::vector<std::string>& families) {
  auto has = [&](std::string_view name) {
    for (auto& f : families)
      if (plat::CompareTextAscii(f, name) == 0) return true;
    return false;
  };
  if (has("Arial Unicode MS")) return "Arial Unicode MS";
  // This substring test is case-sensitive and follows the order of the list.
  for (auto& f : families)
    if (f.find("Unicode") != std::string::npos) return f;
  static constexpr std::string_view kWide[] = {"DejaVu Sans", "Noto Sans", "FreeSans", "Liberation Sans"};
  for (auto name : kWide)
    if (has(name)) return std::string(name);
  return {};
}
