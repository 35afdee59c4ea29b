/*
 * Converts the length fields of rectangles, borders and backgrounds to new units through
 * ConvertLength, and compares face names using a fixed case folding.
 */
#include "suite/model/QKStyleTypes.h"

void TQKRect::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  Left = ConvertLength(sheet, Left, newUnits);
  Top = ConvertLength(sheet, Top, newUnits);
  Right = ConvertLength(sheet, Right, newUnits);
  Bottom = ConvertLength(sheet, Bottom, newUnits);
}

void TQKBorder::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  BorderOffsets.ConvertToDifferentUnits(sheet, newUnits);
  Width = ConvertLength(sheet, Width, newUnits);
  InternalWidth = ConvertLength(sheet, InternalWidth, newUnits);
}

void TQKBackgroundRect::ConvertToDifferentUnits(const TQKStyleLengths& sheet, TQKStyleUnits newUnits) {
  BorderOffsets.ConvertToDifferentUnits(sheet, newUnits);
}

// Maps a capital to its small letter by a fixed offset. 'A' to 'Z' and the Latin-1, Greek and main
// Cyrillic capitals move by 0x20, while the Cyrillic range 0x400 to 0x40F moves by 0x50. 0xD7 and
// 0x3A2 are excluded from their ranges.
char16_t FoldFaceChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c < 0xC0) return c;
  if (c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);                  // Latin-1 capitals
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);  // Greek
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

bool SameFaceName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && FoldFaceChar(a[i]) != FoldFaceChar(b[i])) return false;
  return true;
}
