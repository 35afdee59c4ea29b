/*
 * Converts lengths between document units, twips, style-sheet pixels and device pixels, always by
 * way of inches. Twips are 1/1440 inch, and pixels follow GetScreenPixelsPerInch or a
 * TQKScreenAndDevice pair. Integer results go through RoundL, which rounds halves to even and
 * saturates. Twip-to-pixel results also go through KeepSign, so a nonzero length never collapses
 * to 0. Style-sheet methods choose twips or pixels by the sheet's Units or a units argument, and
 * cross to document units through twips.
 */
#include "suite/model/QKUnits.h"

#include <cmath>

#include "platform/Numbers.h"

int32_t QKPixelsPerInch = 0;

// A nonpositive override falls back to the 96 ppi reference, so divisions by this value never see
// zero.
int32_t GetScreenPixelsPerInch() { return QKPixelsPerInch > 0 ? QKPixelsPerInch : kQKReferencePixelsPerInch; }

long double QKUnitsPerInch(TQKUnits units) {
  switch (units) {
    case qkuInches:
      return 1.0L;
    case qkuCentimeters:
      return 2.54L;
    case qkuMillimeters:
      return 25.4L;
    case qkuPicas:
      return 6.0L;
    case qkuPixels:
      return GetScreenPixelsPerInch();
    case qkuPoints:
      return 72.0L;
  }
  // Reached only for a value outside the enum, which is treated as inches.
  return 1.0L;
}

namespace {

// Rounds a long double to a 32-bit integer: halves to even, saturating, NaN -> 0.
int32_t RoundL(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0L) return INT32_MAX;
  if (v <= -2147483648.0L) return INT32_MIN;
  long double fl = std::floor(v);
  long double diff = v - fl;
  auto r = static_cast<int64_t>(fl);
  // Ties go to even. For example, 2.5 floors to 2, which is even, so the result is 2, while 3.5
  // floors to 3, which is odd, so the result is 4. Likewise -2.5 floors to -3, which is odd, and
  // is incremented to -2.
  if (diff > 0.5L || (diff == 0.5L && (r % 2 != 0))) ++r;
  return plat::SaturateToInt32(r);
}

// a * mul / div with the product formed first, so ties stay exact ties; a divisor of
// 0 or below counts as the reference resolution.
int32_t ScaleRound(int32_t a, int32_t mul, int32_t div) {
  if (div <= 0) div = kQKReferencePixelsPerInch;
  // Multiplying before dividing keeps exact ties: 720 twips at 96 ppi is 69120/1440 = 48 exactly.
  return RoundL(static_cast<long double>(a) * mul / div);
}

int32_t KeepSign(int32_t result, int32_t input) {
  // Example: 7 twips at 96 ppi is 7*96/1440 = 0.47, which rounds to 0, so KeepSign returns 1
  // instead.
  if (result == 0 && input != 0) return input > 0 ? 1 : -1;
  return result;
}

}  // namespace

// Example: 1 cm is 1440/2.54 = 566.9 twips, which rounds to 567.
int32_t QKUnitsToTwips(TQKUnits units, long double value) { return RoundL(value * 1440.0L / QKUnitsPerInch(units)); }

long double TwipsToQKUnits(int32_t twips, TQKUnits units) { return QKUnitsPerInch(units) * twips / 1440.0L; }

long double QKUnitsToQKUnits(TQKUnits fromUnits, TQKUnits toUnits, long double value) {
  return value * QKUnitsPerInch(toUnits) / QKUnitsPerInch(fromUnits);
}

int32_t XScreenToDevice(int32_t v, const TQKScreenAndDevice& sad) {
  // Scales by device over screen resolution. InitScreenAndDevice and the field defaults keep both
  // resolutions positive.
  return plat::MulDiv(v, sad.ppixDevice, sad.ppixScreen);
}
int32_t YScreenToDevice(int32_t v, const TQKScreenAndDevice& sad) {
  return plat::MulDiv(v, sad.ppiyDevice, sad.ppiyScreen);
}
int32_t XDeviceToScreen(int32_t v, const TQKScreenAndDevice& sad) {
  return plat::MulDiv(v, sad.ppixScreen, sad.ppixDevice);
}
int32_t YDeviceToScreen(int32_t v, const TQKScreenAndDevice& sad) {
  return plat::MulDiv(v, sad.ppiyScreen, sad.ppiyDevice);
}

void RectDeviceToScreen(TRect& r, const TQKScreenAndDevice& sad) {
  r.Left = XDeviceToScreen(r.Left, sad);
  r.Right = XDeviceToScreen(r.Right, sad);
  r.Top = YDeviceToScreen(r.Top, sad);
  r.Bottom = YDeviceToScreen(r.Bottom, sad);
}

void InitScreenAndDevice(TQKScreenAndDevice& sad, int32_t devicePpiX, int32_t devicePpiY, int32_t screenPpiX,
                         int32_t screenPpiY) {
  auto valid = [](int32_t v) { return v > 0 ? v : kQKReferencePixelsPerInch; };
  sad.ppixDevice = valid(devicePpiX);
  sad.ppiyDevice = valid(devicePpiY);
  sad.ppixScreen = valid(screenPpiX);
  sad.ppiyScreen = valid(screenPpiY);
}

TQKStyleLength TQKStyleLengths::GetAsPixelsEx(TQKStyleLength v, TQKStyleUnits units) {
  if (units == qkstuPixels) return v;
  // 1440 twips at the 96 ppi reference give 96 pixels.
  return KeepSign(ScaleRound(v, GetScreenPixelsPerInch(), 1440), v);
}

TQKStyleLength TQKStyleLengths::GetAsDevicePixelsX(TQKStyleLength v, const TQKScreenAndDevice* sad) const {
  if (!sad) return GetAsPixels(v);
  // Twips scale straight to the device resolution. Pixel values are rescaled from the screen
  // resolution stored in sad, not from GetScreenPixelsPerInch, and do not go through KeepSign.
  // Example: 10 pixels from 96 to 600 ppi is 62.5, which rounds to 62.
  if (Units == qkstuTwips) return KeepSign(ScaleRound(v, sad->ppixDevice, 1440), v);
  return ScaleRound(v, sad->ppixDevice, sad->ppixScreen);
}

TQKStyleLength TQKStyleLengths::GetAsDevicePixelsY(TQKStyleLength v, const TQKScreenAndDevice* sad) const {
  if (!sad) return GetAsPixels(v);
  if (Units == qkstuTwips) return KeepSign(ScaleRound(v, sad->ppiyDevice, 1440), v);
  return ScaleRound(v, sad->ppiyDevice, sad->ppiyScreen);
}

TQKStyleLength TQKStyleLengths::GetAsTwipsEx(TQKStyleLength v, TQKStyleUnits units) {
  if (units == qkstuTwips) return v;
  return ScaleRound(v, 1440, GetScreenPixelsPerInch());
}

long double TQKStyleLengths::GetAsPoints(TQKStyleLength v) const {
  // There are 20 twips per point, so 240 twips is 12 pt. Pixels are converted through 72 points
  // per inch.
  if (Units == qkstuTwips) return v / 20.0L;
  return static_cast<long double>(v) * 72.0L / GetScreenPixelsPerInch();
}

TQKStyleLength TQKStyleLengths::TwipsToUnitsEx(int32_t twips, TQKStyleUnits units) {
  if (units == qkstuTwips) return twips;
  return TwipsToPixels(twips);
}

TQKStyleLength TQKStyleLengths::PixelsToUnitsEx(int32_t pixels, TQKStyleUnits units) {
  if (units == qkstuPixels) return pixels;
  return PixelsToTwips(pixels);
}

int32_t TQKStyleLengths::PixelsToTwips(int32_t pixels) { return ScaleRound(pixels, 1440, GetScreenPixelsPerInch()); }

int32_t TQKStyleLengths::TwipsToPixels(int32_t twips) {
  return KeepSign(ScaleRound(twips, GetScreenPixelsPerInch(), 1440), twips);
}

TQKStyleLength TQKStyleLengths::GetAsDifferentUnits(TQKStyleLength v, TQKStyleUnits newUnits) const {
  return newUnits == qkstuTwips ? GetAsTwips(v) : GetAsPixels(v);
}

TQKStyleLength TQKStyleLengths::GetAsDifferentUnitsNoStyle(TQKStyleLength v, TQKStyleUnits newUnits) {
  return newUnits == qkstuTwips ? PixelsToTwips(v) : TwipsToPixels(v);
}

TQKStyleLength TQKStyleLengths::DifferentUnitsToUnits(TQKStyleLength v, TQKStyleUnits valueUnits) const {
  return valueUnits == qkstuTwips ? TwipsToUnits(v) : PixelsToUnits(v);
}

long double TQKStyleLengths::GetAsQKUnitsEx(TQKStyleLength v, TQKStyleUnits styleUnits, TQKUnits units) {
  // Pixels to pixels skips twips to avoid rounding twice. Every other case first rounds to whole
  // twips.
  if (styleUnits == qkstuPixels && units == qkuPixels) return v;
  return TwipsToQKUnits(GetAsTwipsEx(v, styleUnits), units);
}

TQKStyleLength TQKStyleLengths::QKUnitsToUnitsEx(TQKUnits units, TQKStyleUnits styleUnits, long double value) {
  // Pixels from pixels are only rounded, again avoiding a pass through whole twips.
  if (styleUnits == qkstuPixels && units == qkuPixels) return RoundL(value);
  return TwipsToUnitsEx(QKUnitsToTwips(units, value), styleUnits);
}

int32_t TQKStyleLengths::QKUnitsToPixels(TQKUnits units, long double value) {
  if (units == qkuPixels) return RoundL(value);
  return TwipsToPixels(QKUnitsToTwips(units, value));
}

long double TQKStyleLengths::PixelsToQKUnits(int32_t pixels, TQKUnits units) {
  if (units == qkuPixels) return pixels;
  return TwipsToQKUnits(PixelsToTwips(pixels), units);
}
