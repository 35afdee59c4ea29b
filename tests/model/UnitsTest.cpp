/*
 * Tests conversions between twips, screen and device pixels, EMU, points and the document units,
 * checked against worked values. Most tests run at the 96 ppi reference; one runs at 120 ppi to
 * show how ties are rounded. Out-of-range input saturates instead of wrapping. PpiGuard changes
 * the global QKPixelsPerInch for the length of one test and restores it in its destructor, so
 * tests that depend on resolution do not leak into each other.
 */
#include <gtest/gtest.h>

#include "platform/Numbers.h"
#include "suite/model/QKUnits.h"

namespace {

// A style whose only setting is its unit. The conversions below depend on that unit alone.
TQKStyleLengths Style(TQKStyleUnits u) {
  TQKStyleLengths s;
  s.Units = u;
  return s;
}

// Sets the reference resolution for one test and restores it afterwards.
class PpiGuard {
 public:
  // Saves the global on entry. A value of 0 selects the 96 ppi reference, as WorkedValues checks.
  explicit PpiGuard(int ppi) : saved_(QKPixelsPerInch) { QKPixelsPerInch = ppi; }
  ~PpiGuard() { QKPixelsPerInch = saved_; }

 private:
  int saved_;
};

TEST(Units, WorkedValues) {
  PpiGuard ppi(0);  // the 96 ppi reference
  EXPECT_EQ(GetScreenPixelsPerInch(), 96);
  // 210 mm = 210/25.4 in ≈ 8.2677 in. At 1440 twips per inch that is 11905.5, rounded to 11906; at
  // 96 px per inch it is 793.7, rounded to 794.
  EXPECT_EQ(QKUnitsToTwips(qkuMillimeters, 210), 11906);
  EXPECT_EQ(TQKStyleLengths::QKUnitsToPixels(qkuMillimeters, 210), 794);
  EXPECT_EQ(TQKStyleLengths::QKUnitsToPixels(qkuMillimeters, 100), 378);
  // 2.5 px is a tie and goes to the even 2, while 100 mm is 377.95 px and rounds to 378.
  EXPECT_EQ(TQKStyleLengths::QKUnitsToPixels(qkuPixels, 2.5L), 2);
  EXPECT_EQ(TQKStyleLengths::TwipsToPixels(1440), 96);
  EXPECT_EQ(TQKStyleLengths::PixelsToTwips(96), 1440);
  // At 96 ppi one pixel is 1440/96 = 15 twips.
  EXPECT_EQ(TQKStyleLengths::PixelsToTwips(1), 15);
  // 1.25 in × 25.4 = 31.75 mm, and 1440 twips is one inch, or 72 points.
  EXPECT_NEAR(static_cast<double>(QKUnitsToQKUnits(qkuInches, qkuMillimeters, 1.25L)), 31.75, 1e-12);
  EXPECT_NEAR(static_cast<double>(TwipsToQKUnits(1440, qkuPoints)), 72.0, 1e-12);
}

TEST(Units, StyleConversionsKeepSign) {
  PpiGuard ppi(0);
  const TQKStyleLengths tw = Style(qkstuTwips), px = Style(qkstuPixels);
  struct Case {
    const char* what;
    int32_t got, want;
  } cases[] = {
      {"twips 7 -> 1 px", tw.GetAsPixels(7), 1},
      {"twips -7 -> -1 px", tw.GetAsPixels(-7), -1},
      {"twips 0 -> 0 px", tw.GetAsPixels(0), 0},
      {"pixels unchanged", px.GetAsPixels(7), 7},
      {"twips unchanged", tw.GetAsTwips(7), 7},
      {"pixel 1 at 96 -> 15 twips", px.GetAsTwips(1), 15},
      {"TwipsToUnits twips", tw.TwipsToUnits(30), 30},
      {"TwipsToUnits pixels keeps sign", px.TwipsToUnits(-3), -1},
      {"PixelsToUnits twips", tw.PixelsToUnits(2), 30},
      {"different units to twips", px.GetAsDifferentUnits(20, qkstuTwips), 300},
      {"different units, no style", TQKStyleLengths::GetAsDifferentUnitsNoStyle(300, qkstuPixels), 20},
      {"DifferentUnitsToUnits", px.DifferentUnitsToUnits(300, qkstuTwips), 20},
      {"QKUnitsToUnits pixels", px.QKUnitsToUnits(qkuPixels, 3.5L), 4},
      {"QKUnitsToUnits mm -> twips", tw.QKUnitsToUnits(qkuMillimeters, 210), 11906},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // 635 EMU per twip: 1440 × 635 = 914400.
  EXPECT_EQ(tw.GetAsEMU(1440), 914400);
  // INT32_MAX × 635 does not fit in 32 bits, so the EMU result must be 64-bit.
  EXPECT_EQ(Style(qkstuTwips).GetAsEMU(INT32_MAX), int64_t{INT32_MAX} * 635);  // 64-bit EMU
  // 20 twips per point, so 30 twips is 1.5 pt. At 96 ppi, 96 px is one inch, which is 72 pt.
  EXPECT_DOUBLE_EQ(static_cast<double>(tw.GetAsPoints(30)), 1.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(px.GetAsPoints(96)), 72.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(px.GetAsQKUnits(96, qkuInches)), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(px.GetAsQKUnits(5, qkuPixels)), 5.0);
}

TEST(Units, TiesAt120PpiGoToEven) {
  PpiGuard ppi(120);
  // twips * 120 / 1440 = twips / 12: 6 -> 0.5, 18 -> 1.5, 30 -> 2.5, 42 -> 3.5
  struct Case {
    int32_t twips, pixels;
  } cases[] = {{6, 1 /* 0, sign kept */}, {18, 2}, {30, 2}, {42, 4}, {-30, -2}};
  for (const auto& c : cases) EXPECT_EQ(TQKStyleLengths::TwipsToPixels(c.twips), c.pixels) << c.twips;
  // pixels * 1440 / 120 is exact; a pixel value is never a tie here.
  EXPECT_EQ(TQKStyleLengths::PixelsToTwips(1), 12);
  EXPECT_DOUBLE_EQ(static_cast<double>(QKUnitsPerInch(qkuPixels)), 120.0);
}

TEST(Units, DevicePixels) {
  PpiGuard ppi(0);
  TQKScreenAndDevice sad{96, 96, 600, 600, 0, 0};
  const TQKStyleLengths px = Style(qkstuPixels), tw = Style(qkstuTwips);
  // With 600 device and 96 screen pixels per inch, 1 screen pixel is 600/96 = 6.25 device pixels,
  // rounded to 6.
  EXPECT_EQ(px.GetAsDevicePixelsX(1, &sad), 6);  // 6.25
  EXPECT_EQ(px.GetAsDevicePixelsX(0, &sad), 0);
  EXPECT_EQ(tw.GetAsDevicePixelsY(1, &sad), 1);  // 0.4167, sign kept
  EXPECT_EQ(px.GetAsDevicePixelsX(3, nullptr), 3);
  EXPECT_EQ(XScreenToDevice(10, sad), 63);  // 62.5 -> 63 (MulDiv rounds halves away)
  // 600 × 96 / 600 = 96. The rectangle below scales each coordinate the same way: 1200 → 192, 1800
  // → 288, 2400 → 384.
  EXPECT_EQ(YDeviceToScreen(600, sad), 96);
  TRect r{600, 1200, 1800, 2400};
  RectDeviceToScreen(r, sad);
  EXPECT_EQ(r, (TRect{96, 192, 288, 384}));
  TQKScreenAndDevice zero{0, 0, 0, 0, 0, 0};
  EXPECT_EQ(XScreenToDevice(10, zero), -1);  // the MulDiv error value, no exception
}

TEST(Units, InitScreenAndDeviceReplacesZeroResolution) {
  TQKScreenAndDevice sad;
  // Arguments are device x, device y, screen x and screen y. Both the 0 and the -5 are replaced by
  // 96; 300 and 120 are kept.
  InitScreenAndDevice(sad, 300, 0, -5, 120);
  EXPECT_EQ(sad.ppixDevice, 300);
  EXPECT_EQ(sad.ppiyDevice, 96);
  EXPECT_EQ(sad.ppixScreen, 96);
  EXPECT_EQ(sad.ppiyScreen, 120);
}

TEST(Units, OutOfRangeValuesSaturate) {
  PpiGuard ppi(0);
  // 1e300 inches is far beyond the 32-bit range and clamps to INT32_MAX, or to INT32_MIN when
  // negative. A unit value outside the enumeration counts as one unit per inch.
  EXPECT_EQ(QKUnitsToTwips(qkuInches, 1e300L), INT32_MAX);
  EXPECT_EQ(QKUnitsToTwips(qkuInches, -1e300L), INT32_MIN);
  EXPECT_EQ(TQKStyleLengths::PixelsToTwips(INT32_MAX), INT32_MAX);
  EXPECT_DOUBLE_EQ(static_cast<double>(QKUnitsPerInch(static_cast<TQKUnits>(99))), 1.0);
}

}  // namespace
