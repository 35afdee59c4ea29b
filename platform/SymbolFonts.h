// The two symbol fonts documents use for bullets and signs, Symbol and Wingdings, and the
// standard Unicode characters their codes stand for.
//
// Text in a symbol font reaches the document as the font's own codes (a byte b, or the
// private-use character U+F000 + b). Where no face with those glyphs is installed, the
// code is shown as the standard character instead: Symbol's 0xB7 is the bullet U+2022,
// Wingdings' 0xA7 a small black square, and so on. Codes without a standard character
// are left as they are.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

enum class TSymbolFont : uint8_t { None, Symbol, Wingdings };

// The symbol font a face name names (ASCII case ignored), or None.
TSymbolFont SymbolFontOf(std::u16string_view faceName);

// The standard character of a code of a symbol font (b or U+F000 + b, b in 0x20...0xFF);
// 0 when the code has none.
char32_t SymbolCodeToUnicode(TSymbolFont font, char32_t code);

}  // namespace plat
