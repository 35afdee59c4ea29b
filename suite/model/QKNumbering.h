// Number texts shared by sequence fields, notes, page fields and list markers:
// decimal, letters (A ... Z, AA ...), Roman numerals and the page-number styles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "suite/model/QKStyleTypes.h"

// Numbering of a page-number field.
enum TQKPageNumberType : int32_t {
  qkpntDefault,
  qkpntDecimal,
  qkpntDecimalDash,
  qkpntLowerAlpha,
  qkpntUpperAlpha,
  qkpntLowerRoman,
  qkpntUpperRoman,
};

// Roman numerals grow by one "M" per thousand; above this value a number is written in
// decimal digits so that a hostile counter cannot ask for megabytes of "M".
inline constexpr int64_t kQKMaxRomanNumeral = 100000;

std::u16string QKDecimalText(int64_t n);
// 1 -> "A", 26 -> "Z", 27 -> "AA", 703 -> "AAA"; n <= 0 gives "?".
std::u16string LetterNumeralText(int64_t n, bool upper);
// 1994 -> "MCMXCIV", 4000 -> "MMMM"; n <= 0 gives "?"; above kQKMaxRomanNumeral decimal.
std::u16string RomanNumeralText(int64_t n, bool upper);
// The text of n in a sequence numbering type; empty for an unknown type.
std::u16string SeqNumberText(TQKSeqType type, int64_t n);
// The text of page n: "- n -" for qkpntDecimalDash; empty for an unknown type.
std::u16string PageNumberText(TQKPageNumberType type, int64_t n);
// A numbering template applied to one number text: "%s" is the number, "%%" a
// percent sign, a template without placeholder replaces the number, anything the
// formatter does not understand ("%", "%d" with a text) is shown as written.
std::u16string QKApplyNumberFormat(std::u16string_view format, const std::u16string& number);
// A template applied to text arguments (argument i for "%i:s"). A template asking for
// a number ("%d", "%N:d") cannot be served by texts and is returned as written.
std::u16string QKFormatWithTexts(std::u16string_view format, const std::vector<std::u16string>& texts);
// Sequence names compare without regard to case (locale-free folding).
bool SameSeqName(std::u16string_view a, std::u16string_view b);
