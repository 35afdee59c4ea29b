// Text in the Symbol and Wingdings fonts. When a face with those fonts' own glyphs is
// installed, their codes are kept and drawn with it; otherwise each code becomes the
// standard character it stands for (Symbol 0xB7 the bullet U+2022, ...), so that any
// face can draw it and the PDF's text reads as it looks.
#pragma once

#include <string>
#include <string_view>

#include "platform/SymbolFonts.h"

// The symbol font whose codes must be mapped for a run in `faceName`: None when the
// name is no symbol font or a face with its glyphs is installed.
plat::TSymbolFont QKRTFMappedSymbolFont(std::u16string_view faceName);

// 8-bit codes of a symbol font as text; a code without a standard character becomes
// U+F000 + code.
std::u16string QKRTFSymbolBytesToText(plat::TSymbolFont font, std::string_view bytes);

// Replaces every U+F020...U+F0FF of `text` that has a standard character by it.
void QKRTFMapSymbolCodes(plat::TSymbolFont font, std::u16string& text);
