// Style units, document units, and the screen/device resolution pair.
//
// Style lengths (`TQKStyleLength`) are integers in the style sheet's units: pixels at
// the reference screen resolution, or twips. Document lengths (`TQKLength`) are
// floating-point numbers in inches, centimetres, millimetres, picas, pixels or points.
#pragma once

#include <cstdint>

#include "platform/Geometry.h"

using TQKStyleLength = int32_t;
using TQKLength = long double;
using TQKOpacity = int32_t;  // 100000 = fully opaque; never converted

enum TQKStyleUnits : int32_t { qkstuPixels = 0, qkstuTwips = 1 };

enum TQKUnits : int32_t {
  qkuInches = 0,
  qkuCentimeters = 1,
  qkuMillimeters = 2,
  qkuPicas = 3,
  qkuPixels = 4,
  qkuPoints = 5,
};
inline constexpr int32_t kQKUnitsLast = qkuPoints;

// The reference screen resolution when nothing else is set.
inline constexpr int32_t kQKReferencePixelsPerInch = 96;

// Process-wide override of the reference screen resolution; 0 means "the screen's",
// which on this platform is the 96 ppi reference. Nothing in the converter sets it.
extern int32_t QKPixelsPerInch;

int32_t GetScreenPixelsPerInch();

long double QKUnitsPerInch(TQKUnits units);
int32_t QKUnitsToTwips(TQKUnits units, long double value);
long double TwipsToQKUnits(int32_t twips, TQKUnits units);
long double QKUnitsToQKUnits(TQKUnits fromUnits, TQKUnits toUnits, long double value);

struct TQKScreenAndDevice {
  int32_t ppixScreen = kQKReferencePixelsPerInch;
  int32_t ppiyScreen = kQKReferencePixelsPerInch;
  int32_t ppixDevice = kQKReferencePixelsPerInch;
  int32_t ppiyDevice = kQKReferencePixelsPerInch;
  int32_t LeftMargin = 0;
  int32_t RightMargin = 0;
};

int32_t XScreenToDevice(int32_t v, const TQKScreenAndDevice& sad);
int32_t YScreenToDevice(int32_t v, const TQKScreenAndDevice& sad);
int32_t XDeviceToScreen(int32_t v, const TQKScreenAndDevice& sad);
int32_t YDeviceToScreen(int32_t v, const TQKScreenAndDevice& sad);

void RectDeviceToScreen(TRect& r, const TQKScreenAndDevice& sad);

// Fills the pair from the resolutions a device canvas and a screen canvas report.
// A resolution of 0 or below (a failed query) is replaced by the 96 ppi reference,
// so no later conversion divides by zero.
void InitScreenAndDevice(TQKScreenAndDevice& sad, int32_t devicePpiX, int32_t devicePpiY, int32_t screenPpiX,
                         int32_t screenPpiY);

// The length conversions of a style sheet. `TQKStyle` derives from this class; the
// class methods ("Ex" forms and the pixel/twip helpers) are static.
class TQKStyleLengths {
 public:
  TQKStyleUnits Units = qkstuPixels;

  TQKStyleLength GetAsPixels(TQKStyleLength v) const { return GetAsPixelsEx(v, Units); }
  static TQKStyleLength GetAsPixelsEx(TQKStyleLength v, TQKStyleUnits units);
  TQKStyleLength GetAsDevicePixelsX(TQKStyleLength v, const TQKScreenAndDevice* sad) const;
  TQKStyleLength GetAsDevicePixelsY(TQKStyleLength v, const TQKScreenAndDevice* sad) const;
  TQKStyleLength GetAsTwips(TQKStyleLength v) const { return GetAsTwipsEx(v, Units); }
  static TQKStyleLength GetAsTwipsEx(TQKStyleLength v, TQKStyleUnits units);
  int64_t GetAsEMU(TQKStyleLength v) const { return static_cast<int64_t>(GetAsTwips(v)) * 635; }
  long double GetAsPoints(TQKStyleLength v) const;
  TQKStyleLength TwipsToUnits(int32_t twips) const { return TwipsToUnitsEx(twips, Units); }
  static TQKStyleLength TwipsToUnitsEx(int32_t twips, TQKStyleUnits units);
  TQKStyleLength PixelsToUnits(int32_t pixels) const { return PixelsToUnitsEx(pixels, Units); }
  static TQKStyleLength PixelsToUnitsEx(int32_t pixels, TQKStyleUnits units);
  static int32_t PixelsToTwips(int32_t pixels);
  static int32_t TwipsToPixels(int32_t twips);
  TQKStyleLength GetAsDifferentUnits(TQKStyleLength v, TQKStyleUnits newUnits) const;
  // GetAsDifferentUnits called without a style: the value is in the other unit.
  static TQKStyleLength GetAsDifferentUnitsNoStyle(TQKStyleLength v, TQKStyleUnits newUnits);
  TQKStyleLength DifferentUnitsToUnits(TQKStyleLength v, TQKStyleUnits valueUnits) const;
  long double GetAsQKUnits(TQKStyleLength v, TQKUnits units) const { return GetAsQKUnitsEx(v, Units, units); }
  static long double GetAsQKUnitsEx(TQKStyleLength v, TQKStyleUnits styleUnits, TQKUnits units);
  TQKStyleLength QKUnitsToUnits(TQKUnits units, long double value) const {
    return QKUnitsToUnitsEx(units, Units, value);
  }
  static TQKStyleLength QKUnitsToUnitsEx(TQKUnits units, TQKStyleUnits styleUnits, long double value);
  static int32_t QKUnitsToPixels(TQKUnits units, long double value);
  static long double PixelsToQKUnits(int32_t pixels, TQKUnits units);
};
