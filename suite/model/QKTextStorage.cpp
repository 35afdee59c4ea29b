/*
 * Converts item text between UTF-16, raw little-endian byte strings and the code page of a text
 * style. Symbol fonts bypass the code page in both directions: byte b maps to U+F000+b and back.
 */
#include "suite/model/QKTextStorage.h"

#include "platform/CodePages.h"
#include "suite/model/QKStyle.h"

int QKStyleCodePage(const TQKStyle& sheet, const TCustomQKFontInfo& font) {
  return plat::CharsetToCodePage(font.Charset, sheet.DefCodePage);
}

bool QKIsSymbolFont(const TCustomQKFontInfo& font) {
  return font.Charset == SYMBOL_CHARSET || SameFaceName(font.FontName, u"Symbol") ||
         SameFaceName(font.FontName, u"Wingdings");
}

std::string QKUnicodeToRaw(std::u16string_view text) {
  std::string raw;
  raw.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first, so U+0041 is stored as the bytes 0x41, 0x00.
    raw.push_back(static_cast<char>(c & 0xFF));
    raw.push_back(static_cast<char>(c >> 8));
  }
  return raw;
}

std::u16string QKRawToUnicode(std::string_view raw) {
  std::u16string text;
  text.reserve(raw.size() / 2);
  // Stepping in pairs while i+1 is in range means a 5-byte input yields two characters and its
  // fifth byte is ignored.
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8)));
  return text;
}

std::u16string QKAnsiToUnicode(std::string_view text, const TQKStyle& sheet, const TCustomQKFontInfo& font) {
  if (QKIsSymbolFont(font)) {
    std::u16string out;
    out.reserve(text.size());
    for (char b : text) out.push_back(static_cast<char16_t>(0xF000 + static_cast<uint8_t>(b)));
    return out;
  }
  return plat::AnsiToUnicode(text, QKStyleCodePage(sheet, font));
}

std::string QKUnicodeToAnsi(std::u16string_view text, const TQKStyle& sheet, const TCustomQKFontInfo& font) {
  if (QKIsSymbolFont(font)) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
      // U+F000..U+F0FF undoes the symbol mapping, so U+F041 becomes byte 0x41. Other characters
      // below U+0100 pass as their own byte, and the rest become '?'.
      if (c >= 0xF000 && c <= 0xF0FF)
        out.push_back(static_cast<char>(c - 0xF000));
      else
        out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    }
    return out;
  }
  return plat::UnicodeToAnsi(text, QKStyleCodePage(sheet, font));
}
