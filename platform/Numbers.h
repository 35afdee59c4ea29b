// Integer rounding and locale-free number text shared by every layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Rounds to the nearest integer, halves to even (Round(2.5) == 2, Round(3.5) == 4).
// NaN gives 0; values outside the 32-bit range saturate.
int32_t Round(double v);
// The same with a 64-bit result (EMU values and other large products).
int64_t Round64(double v);

// Clamps a 64-bit value to the 32-bit range.
constexpr int32_t SaturateToInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// a * b / c with a 64-bit intermediate product, rounded to nearest with halves away
// from zero. Gives -1 when c is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Shortest general form with at most `precision` significant digits, "." as decimal
// separator, no trailing zeros, no exponent for ordinary magnitudes. NaN and
// infinities never reach the text: they are written as "0".
std::string FormatFloat(double v, int precision = 15);

// Parses a whole string as a decimal number ("." separator, optional sign and
// exponent). Leading and trailing blanks are allowed. Gives nothing for malformed
// text, NaN, infinities and values outside the double range.
std::optional<double> ParseFloat(std::string_view text);
// Parses a whole string as a decimal 32-bit integer (optional sign, blanks around).
std::optional<int32_t> ParseInt(std::string_view text);

}  // namespace plat
