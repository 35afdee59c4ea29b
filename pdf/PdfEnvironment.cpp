/*
 * Reads SOURCE_DATE_EPOCH and builds the clock and random source of TPdfEnvironment; Default uses
 * that value when it is valid and otherwise the system clock and a random device.
 */
#include "pdf/PdfEnvironment.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>

std::optional<int64_t> PdfSourceDateEpoch() {
  const char* v = std::getenv("SOURCE_DATE_EPOCH");
  if (!v || !*v) return std::nullopt;
  int64_t t = 0;
  auto res = std::from_chars(v, v + std::strlen(v), t);
  // Rejects overflow, trailing characters (as in "12x") and negative values.
  if (res.ec != std::errc() || *res.ptr != '\0' || t < 0) return std::nullopt;
  return t;
}

TPdfEnvironment TPdfEnvironment::Fixed(int64_t unixSeconds, uint32_t seed) {
  // The lambda copies share one generator, so every copy of the environment advances the same
  // sequence.
  auto gen = std::make_shared<std::mt19937>(seed);
  return TPdfEnvironment{[unixSeconds] { return unixSeconds; }, [gen] { return static_cast<uint32_t>((*gen)()); }};
}

TPdfEnvironment TPdfEnvironment::Default() {
  // The seed folds the 64-bit epoch into 32 bits by XORing its high and low halves.
  if (auto epoch = PdfSourceDateEpoch()) return Fixed(*epoch, static_cast<uint32_t>(*epoch ^ (*epoch >> 32)));
  auto dev = std::make_shared<std::random_device>();
  return TPdfEnvironment{[] { return static_cast<int64_t>(std::time(nullptr)); },
                         [dev] { return static_cast<uint32_t>((*dev)()); }};
}
