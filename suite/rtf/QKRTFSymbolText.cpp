/*
 * Turns the codes of symbol fonts into standard characters unless an installed face can draw the
 * font's own codes. Raw bytes become text in one pass; text that already holds private-use codes
 * U+F020...U+F0FF has them replaced in place.
 */
#include "suite/rtf/QKRTFSymbolText.h"

#include "platform/FontService.h"

plat::TSymbolFont QKRTFMappedSymbolFont(std::u16string_view faceName) {
  plat::TSymbolFont font = plat::SymbolFontOf(faceName);
  if (font == plat::TSymbolFont::None) return font;
  // The font service is asked only for names that are symbol fonts.
  return plat::TFontService::Default().HasSymbolFace(faceName) ? plat::TSymbolFont::None : font;
}

std::u16string QKRTFSymbolBytesToText(plat::TSymbolFont font, std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char b : bytes) {
    const auto code = static_cast<uint8_t>(b);
    // Codes below 0x20 pass through unmapped.
    char32_t c = code < 0x20 ? code : plat::SymbolCodeToUnicode(font, code);
    // A zero answer means no standard character, so the code is kept in the private-use area at
    // U+F000 + code.
    text.push_back(static_cast<char16_t>(c != 0 ? c : 0xF000 + code));
  }
  return text;
}

void QKRTFMapSymbolCodes(plat::TSymbolFont font, std::u16string& text) {
  for (char16_t& c : text) {
    if (c < 0xF020 || c > 0xF0FF) continue;
    // A zero answer leaves the character as it was.
    if (char32_t u = plat::SymbolCodeToUnicode(font, c)) c = static_cast<char16_t>(u);
  }
}
