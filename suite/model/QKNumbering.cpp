/*
 * Turns counters into number texts for sequence fields, page fields and other numbering: decimal,
 * letter and Roman forms, picked by a numbering type in SeqNumberText or PageNumberText.
 * QKApplyNumberFormat then sets that text into a user template through QKFormatWithTexts. Because
 * only text arguments are ever supplied, a template that asks for a numeric argument comes back
 * unchanged.
 */
#include "suite/model/QKNumbering.h"

#include <algorithm>

#include "platform/Format.h"

std::u16string QKDecimalText(int64_t n) {
  // std::to_string writes only ASCII digits and a leading '-', so widening each char one by one
  // gives the same text in UTF-16.
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::u16string LetterNumeralText(int64_t n, bool upper) {
  if (n <= 0) return u"?";
  std::u16string out;
  const char16_t base = upper ? u'A' : u'a';
  while (n > 0) {
    // This is base 26 with no zero digit: subtracting 1 before each digit lets 26 become "Z"
    // rather than "A" plus a zero. For 28: (27 % 26) = 1 gives 'B' and n becomes 1, then 0 gives
    // 'A'. The digits come out lowest first, "BA", and the reverse makes "AB".
    out.push_back(static_cast<char16_t>(base + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::u16string RomanNumeralText(int64_t n, bool upper) {
  if (n <= 0) return u"?";
  if (n > kQKMaxRomanNumeral) return QKDecimalText(n);
  // The table is greedy, largest value first, with the subtractive pairs included. For 49 it takes
  // XL (40) and then IX (9), giving "XLIX".
  static constexpr struct {
    int value;
    const char* symbols;
  } kPairs[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::u16string out;
  for (const auto& p : kPairs) {
    while (n >= p.value) {
      // Every symbol is an ASCII capital, so shifting by 'a' - 'A' always lands on the matching
      // lower-case letter.
      for (const char* s = p.symbols; *s; ++s) out.push_back(static_cast<char16_t>(upper ? *s : *s - 'A' + 'a'));
      n -= p.value;
    }
  }
  return out;
}

std::u16string SeqNumberText(TQKSeqType type, int64_t n) {
  switch (type) {
    case qkseqDecimal:
      return QKDecimalText(n);
    case qkseqLowerAlpha:
      return LetterNumeralText(n, false);
    case qkseqUpperAlpha:
      return LetterNumeralText(n, true);
    case qkseqLowerRoman:
      return RomanNumeralText(n, false);
    case qkseqUpperRoman:
      return RomanNumeralText(n, true);
  }
  // An enum value with no case falls out of the switch and yields an empty text.
  return {};
}

std::u16string PageNumberText(TQKPageNumberType type, int64_t n) {
  switch (type) {
    case qkpntDefault:
    case qkpntDecimal:
      return QKDecimalText(n);
    case qkpntDecimalDash:
      return u"- " + QKDecimalText(n) + u" -";
    case qkpntLowerAlpha:
      return LetterNumeralText(n, false);
    case qkpntUpperAlpha:
      return LetterNumeralText(n, true);
    case qkpntLowerRoman:
      return RomanNumeralText(n, false);
    case qkpntUpperRoman:
      return RomanNumeralText(n, true);
  }
  return {};
}

namespace {

// True when the template holds a numeric directive ("%d" or "%N:d").
bool AsksForNumber(std::u16string_view t) {
  // The bound i + 1 < size never looks at a final lone '%'; that character is left for the
  // formatter to show as written.
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != u'%') continue;
    // "%%" is skipped as a literal percent sign, so "%%d" does not count as a number directive.
    if (t[i + 1] == u'%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < t.size() && t[j] >= u'0' && t[j] <= u'9') ++j;
    // The check accepts "%d" right after the percent sign, or digits followed by ':' and 'd' such
    // as "%2:d". Digits with no colon, as in "%2d", fail because t[j - 1] is then a digit.
    if (j > i + 1 && j < t.size() && t[j] == u':') ++j;
    if (j < t.size() && t[j] == u'd' && (j == i + 1 || t[j - 1] == u':')) return true;
  }
  return false;
}

}  // namespace

std::u16string QKApplyNumberFormat(std::u16string_view format, const std::u16string& number) {
  // An empty template shows the bare number rather than an empty text.
  if (format.empty()) return number;
  return QKFormatWithTexts(format, {number});
}

std::u16string QKFormatWithTexts(std::u16string_view format, const std::vector<std::u16string>& texts) {
  // Text arguments cannot fill a numeric directive, so the template is returned as it stands
  // rather than formatted.
  if (AsksForNumber(format)) return std::u16string(format);
  std::vector<plat::FormatArg> args;
  args.reserve(texts.size());
  for (const auto& t : texts) args.emplace_back(t);
  return plat::FormatTemplate(format, args);
}

bool SameSeqName(std::u16string_view a, std::u16string_view b) { return SameFaceName(a, b); }
