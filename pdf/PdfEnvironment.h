// The clock and the random source of a PDF document, injectable so that tests and
// reproducible builds get the same bytes from the same input.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

struct TPdfEnvironment {
  // Seconds since the Unix epoch, UTC.
  std::function<int64_t()> Now;
  // Any 32-bit value; the file identifier is made from four of them.
  std::function<uint32_t()> Random;

  // The system clock and a random device; when SOURCE_DATE_EPOCH holds a valid
  // number of seconds, that time and a random sequence seeded from it instead.
  static TPdfEnvironment Default();
  // A fixed time and a sequence seeded from `seed` (tests).
  static TPdfEnvironment Fixed(int64_t unixSeconds, uint32_t seed = 1);
};

// The value of SOURCE_DATE_EPOCH when set to a non-negative integer.
std::optional<int64_t> PdfSourceDateEpoch();
