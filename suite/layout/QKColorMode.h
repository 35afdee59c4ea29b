// How document colours are mapped when a document is drawn.
//
// Every colour page drawing takes from the document passes through one of these maps
// (rectangle item frames, picture backgrounds and the fill behind composed bitmaps
// excepted). clNone stays clNone in every mode.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/Color.h"
#include "platform/Numbers.h"
#include "platform/SystemColors.h"
#include "suite/model/QKUnits.h"

enum TQKColorMode : int32_t {
  qkcmColor = 0,
  qkcmPrinterColor = 1,
  qkcmGrayScale = 2,
  qkcmBlackAndWhite = 3,
  qkcmBlackOnWhite = 4,
};

// True for the two modes that print in black and white only.
inline constexpr bool QKIsBlackAndWhiteMode(TQKColorMode mode) {
  return mode == qkcmBlackAndWhite || mode == qkcmBlackOnWhite;
}

// Six screen-element colours have fixed printer values; every other value is kept.
inline TColor QKPrinterColor(TColor c) {
  if (!IsSystemColor(c)) return c;
  switch (static_cast<uint32_t>(c) & 0xFFu) {
    case 0:   // scroll bar
    case 15:  // button face
      return 0xC0C0C0;
    case 5:   // window
    case 20:  // button highlight
      return 0xFFFFFF;
    case 8:  // window text
      return 0x000000;
    case 16:  // button shadow
      return 0x808080;
    default:
      return c;
  }
}

// The grey level (0 ... 255) of a colour's printer value.
inline int32_t QKGrayLevel(TColor c) {
  uint32_t rgb = plat::ColorToRGB(QKPrinterColor(c));
  double g = 0.3 * GetRValue(rgb) + 0.59 * GetGValue(rgb) + 0.11 * GetBValue(rgb);
  return std::min<int32_t>(255, static_cast<int32_t>(plat::Round(g)));
}

inline TColor QKGrayColor(TColor c) {
  if (c == clNone) return clNone;
  return QKGrayLevel(c) * 0x010101;
}

// True when the colour prints as pure white.
inline bool QKIsWhite(TColor c) { return c != clNone && plat::ColorToRGB(QKPrinterColor(c)) == 0xFFFFFF; }

// Lines, borders, backgrounds and markers.
inline TColor QKMapColor(TColor c, TQKColorMode mode) {
  if (c == clNone) return clNone;
  switch (mode) {
    case qkcmPrinterColor:
      return QKPrinterColor(c);
    case qkcmGrayScale:
      return QKGrayColor(c);
    case qkcmBlackAndWhite:
    case qkcmBlackOnWhite:
      return QKIsWhite(c) ? clWhite : clBlack;
    default:
      return c;
  }
}

// The page background: white in the black-and-white modes.
inline TColor QKMapPageColor(TColor c, TQKColorMode mode) {
  if (c == clNone) return clNone;
  return QKIsBlackAndWhiteMode(mode) ? clWhite : QKMapColor(c, mode);
}

// A text colour and its background together: in qkcmBlackAndWhite the pair decides
// which of the two becomes black; qkcmBlackOnWhite drops the background.
struct TQKTextColors {
  TColor Text = clNone;
  TColor Back = clNone;
};
inline TQKTextColors QKMapTextColors(TColor text, TColor back, TQKColorMode mode) {
  switch (mode) {
    case qkcmBlackAndWhite:
      if (back == clNone) return {text == clNone ? clNone : (QKIsWhite(text) ? clWhite : clBlack), clNone};
      if (text != clNone && QKGrayLevel(text) >= QKGrayLevel(back)) return {clWhite, clBlack};
      return {text == clNone ? clNone : clBlack, clWhite};
    case qkcmBlackOnWhite:
      return {text == clNone ? clNone : clBlack, clNone};
    default:
      return {QKMapColor(text, mode), QKMapColor(back, mode)};
  }
}

// The alpha byte of a stored opacity (0 ... 100000).
inline uint8_t QKOpacityToAlpha(TQKOpacity opacity) {
  if (opacity <= 0) return 0;
  if (opacity >= 100000) return 255;
  return static_cast<uint8_t>(plat::Round(opacity * 255.0 / 100000.0));
}
