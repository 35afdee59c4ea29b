// How text items store their characters: UTF-16LE bytes for Unicode items, otherwise
// text in the code page of the item's text style. Symbol fonts map byte b to U+F000+b.
#pragma once

#include <string>
#include <string_view>

#include "suite/model/QKFontInfo.h"

class TQKStyle;

// The code page of a text style: from its charset, DEFAULT_CHARSET giving the sheet's
// DefCodePage (0 = the system ANSI page).
int QKStyleCodePage(const TQKStyle& sheet, const TCustomQKFontInfo& font);
// Charset 2, or the faces "Symbol" and "Wingdings".
bool QKIsSymbolFont(const TCustomQKFontInfo& font);

std::string QKUnicodeToRaw(std::u16string_view text);  // UTF-16LE bytes
std::u16string QKRawToUnicode(std::string_view raw);   // an odd last byte is dropped
// Code-page text of a style to UTF-16 and back; an unmappable character becomes "?".
std::u16string QKAnsiToUnicode(std::string_view text, const TQKStyle& sheet, const TCustomQKFontInfo& font);
std::string QKUnicodeToAnsi(std::u16string_view text, const TQKStyle& sheet, const TCustomQKFontInfo& font);
