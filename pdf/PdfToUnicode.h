// The ToUnicode CMap of a font addressed by two-byte codes (ISO 32000-1, 9.10.3): maps
// each used code (a glyph number under Identity-H) to the UTF-16 text it shows, so that
// text can be searched and copied. The code space is <0000> <FFFF> (or <00> <FF>).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Entries per "beginbfchar" block (the format allows at most 100).
inline constexpr int kToUnicodeBlock = 99;

// The CMap program for `codes` (code -> UTF-16 text; empty texts are left out), named
// after `resourceName` ("<name>+0"). With `codeBytes` 1 the codes are single bytes
// (a simple font's character codes, code space <00> <FF>; larger codes are left out).
std::string PdfToUnicodeCMap(const std::map<uint16_t, std::u16string>& codes, std::string_view resourceName,
                             int codeBytes = 2);
