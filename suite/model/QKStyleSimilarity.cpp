#include "suite/model/QKStyleSimilarity.h"

#include <cstdlib>

#include "platform/Numbers.h"

int64_t Near(int32_t a, int32_t b, int32_t w) {
  int64_t sum = static_cast<int64_t>(a) + b;
  int64_t diff = std::llabs(static_cast<int64_t>(a) - b);
  if (sum == 0) return a == b ? w : 0;
  long double ratio = 1.0L - 2.0L * static_cast<long double>(diff) / static_cast<long double>(std::llabs(sum));
  return plat::Round64(static_cast<double>(ratio * w));
}

int64_t ColorNear(TColor c1, TColor c2, int32_t w, int32_t bonus) {
  bool none1 = c1 == clNone, none2 = c2 == clNone;
  if (none1 || none2) return none1 != none2 ? 0 : static_cast<int64_t>(bonus) + 3 * static_cast<int64_t>(w);
  auto u1 = static_cast<uint32_t>(c1), u2 = static_cast<uint32_t>(c2);
  int64_t score = 0;
  uint8_t ch1[3] = {GetRValue(u1), GetGValue(u1), GetBValue(u1)};
  uint8_t ch2[3] = {GetRValue(u2), GetGValue(u2), GetBValue(u2)};
  bool bright1 = false, bright2 = false;
  for (int k = 0; k < 3; ++k) {
    score -= std::llabs(static_cast<int64_t>(ch1[k]) - ch2[k]) * w / 255;
    bright1 = bright1 || ch1[k] > 64;
    bright2 = bright2 || ch2[k] > 64;
  }
  if (bright1 == bright2) score += bonus;
  return score;
}
