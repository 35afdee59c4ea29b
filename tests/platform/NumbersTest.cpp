/*
 * Checks the number helpers: Round and Round64 send halves to the even neighbour and clamp or zero
 * what does not fit, MulDiv rounds halves away from zero and gives -1 on overflow or a zero
 * divisor, and FormatFloat, ParseFloat and ParseInt use fixed text rules that no C locale changes.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/Numbers.h"

namespace {

TEST(Round, HalvesGoToEven) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {2.5, 2},       {3.5, 4},  {-2.5, -2},         {-3.5, -4},          {0.5, 0},          {1.5, 2}, {0.4999999, 0},
      {2.5000001, 3}, {-0.5, 0}, {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {std::nan(""), 0},
  };
  // The cases show the halfway rule: 0.5 goes to 0 and 1.5 to 2, while 2.5000001 is past half and
  // goes to 3; NaN gives 0, and the huge values clamp to the int32 limits.
  for (const auto& c : cases) EXPECT_EQ(plat::Round(c.in), c.out) << c.in;
  // 1e12 is even, so the half goes down, past any int32.
  EXPECT_EQ(plat::Round64(1e12 + 0.5), 1000000000000);
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndReportsFailure) {
  struct Case {
    int32_t a, b, c, out;
  } cases[] = {
      {5, 1, 2, 3},    // 2.5 -> 3
      {-5, 1, 2, -3},  // -2.5 -> -3
      {5, -1, 2, -3},
      {7, 1, 3, 2},                      // 2.333 -> 2
      {8, 1, 3, 3},                      // 2.667 -> 3
      {1, 600, 96, 6},                   // 6.25 -> 6
      {100000, 100000, 100000, 100000},  // 64-bit intermediate product
      {INT32_MAX, 2, 1, -1},             // does not fit
      {INT32_MIN, 1, 1, INT32_MIN},      // fits exactly
      {INT32_MIN, -1, 1, -1},            // 2^31 does not fit
      {1, 1, 0, -1},                     // zero divisor
      {0, 5, 7, 0},
  };
  // The product is formed in 64 bits before dividing, so 100000 * 100000 / 100000 gives 100000.
  for (const auto& c : cases) EXPECT_EQ(plat::MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}

// 0.1 + 0.2 is not exactly 0.3 as a double, but at fifteen significant digits it prints as 0.3;
// 1/3 shows the cut after fifteen digits.
TEST(NumberText, GeneralFormWithFifteenDigits) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {210, "210"},
      {31.75, "31.75"},
      {8.2677165354, "8.2677165354"},
      {0.1 + 0.2, "0.3"},
      {-1.25, "-1.25"},
      {0, "0"},
      {-0.0, "0"},
      {1.0 / 3.0, "0.333333333333333"},
      {1e20, "1e+20"},
      {std::numeric_limits<double>::infinity(), "0"},
      {std::nan(""), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::FormatFloat(c.in), c.out);
}

TEST(NumberText, ParsingRejectsWhatIsNotANumber) {
  EXPECT_EQ(plat::ParseFloat("31.75"), 31.75);
  EXPECT_EQ(plat::ParseFloat(" -2.5e1 "), -25.0);
  for (const char* bad : {"", "abc", "1,5", "nan", "inf", "1e400", "1.5x", "--1"})
    EXPECT_FALSE(plat::ParseFloat(bad).has_value()) << bad;
  EXPECT_EQ(plat::ParseInt("007"), 7);
  EXPECT_EQ(plat::ParseInt("-12"), -12);
  // 2147483648 is one more than INT32_MAX and is refused, as is any fraction.
  for (const char* bad : {"", "x", "2147483648", "1.0"}) EXPECT_FALSE(plat::ParseInt(bad).has_value()) << bad;
}

TEST(NumberText, CommaDecimalLocaleChangesNothing) {
  // The current locale name is copied, because a later setlocale call may overwrite the returned
  // string.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  // German and French locales both use a comma as the decimal separator; the test is skipped when
  // neither is installed.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(plat::FormatFloat(31.75), "31.75");
  EXPECT_EQ(plat::ParseFloat("31.75"), 31.75);
  // The saved locale is restored so later tests run under the locale they started with.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
