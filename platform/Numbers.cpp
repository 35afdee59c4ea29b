#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace plat {

int64_t Round64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return INT64_MAX;
  if (v <= -9.2233720368547758e18) return INT64_MIN;
  // nearbyint follows the current rounding mode, which is to-nearest-even unless
  // someone changed it; do the tie rule by hand so nothing else matters.
  double fl = std::floor(v);
  double diff = v - fl;
  int64_t r = static_cast<int64_t>(fl);
  if (diff > 0.5) return r + 1;
  if (diff < 0.5) return r;
  return (r % 2 == 0) ? r : r + 1;
}

int32_t Round(double v) { return SaturateToInt32(Round64(v)); }

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  // Both |p| and |c| fit in 64 bits; round |p| / |c| half away from zero.
  bool neg = (p < 0) != (c < 0);
  uint64_t up = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
  uint64_t uc = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
  uint64_t q = up / uc;
  uint64_t rem = up % uc;
  if (rem * 2 >= uc) ++q;
  if (q > static_cast<uint64_t>(INT32_MAX) + (neg ? 1u : 0u)) return -1;
  int64_t r = neg ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
  return static_cast<int32_t>(r);
}

std::string FormatFloat(double v, int precision) {
  if (!std::isfinite(v)) return "0";
  if (v == 0) return "0";  // also turns -0 into "0"
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  char buf[64];
  // Round to the requested significant digits first, then print that value in its
  // shortest form, so 0.1 + 0.2 gives "0.3" and no stray digits appear.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
  double rounded = 0;
  std::from_chars(buf, res.ptr, rounded);
  double mag = std::fabs(rounded);
  std::chars_format fmt = (mag >= 1e-5 && mag < 1e15) ? std::chars_format::fixed : std::chars_format::scientific;
  res = std::to_chars(buf, buf + sizeof buf, rounded, fmt);
  std::string s(buf, res.ptr);
  if (s == "-0") s = "0";
  return s;
}

static std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
    t.remove_suffix(1);
  return t;
}

std::optional<double> ParseFloat(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars accepts "inf" and "nan"; a document never means those.
  for (char ch : text) {
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == 'e' || ch == 'E' || ch == '+'))
      return std::nullopt;
  }
  double v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace plat
